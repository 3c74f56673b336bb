#pragma once

#include <dao/detail.h>
#include <dao/index.h>

#include <memory>
#include <string_view>

namespace qelm::dao {

// The indexes of a table definition. Appending to an existing table creates
// the index at once; an index name is unique within its table (error 3284).
class Indexes final {
public:
    explicit Indexes(std::shared_ptr<detail::TableDefState> table);

    int Count() const;
    dao::Index Item(int index) const;
    dao::Index Item(std::string_view name) const;
    void Append(const dao::Index& index);

private:
    std::shared_ptr<detail::TableDefState> m_table;
};

} // namespace qelm::dao
