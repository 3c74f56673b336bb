#pragma once

#include <dao/detail.h>
#include <dao/field.h>
#include <dao/fields.h>

#include <memory>
#include <string>

namespace qelm::dao {

// An index of a table: its name, whether it is the primary key or unique,
// and its fields in key order. Changeable until appended to a table's Indexes.
class Index final {
public:
    explicit Index(std::shared_ptr<detail::IndexState> state);

    std::string Name() const;
    bool Primary() const;
    bool Unique() const;
    void SetName(const std::string& name);
    void SetPrimary(bool primary);
    void SetUnique(bool unique);

    dao::Fields Fields() const;
    // A field to append to this index's Fields.
    Field CreateField(const std::string& name) const;

    const std::shared_ptr<detail::IndexState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::IndexState> m_state;
};

} // namespace qelm::dao
