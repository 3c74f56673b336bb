#pragma once

#include <dao/detail.h>
#include <dao/field.h>

#include <memory>
#include <string_view>

namespace qelm::dao {

// The fields of a recordset, a table definition or an index. Item by name
// ignores letter case; an unknown name or index is error 3265. Appending to an
// existing table adds the column at once.
class Fields final {
public:
    explicit Fields(std::shared_ptr<detail::FieldList> list);

    int Count() const;
    Field Item(int index) const;
    Field Item(std::string_view name) const;
    void Append(const Field& field);

private:
    std::shared_ptr<detail::FieldList> m_list;
};

} // namespace qelm::dao
