#pragma once

#include <dao/detail.h>
#include <dao/field.h>

#include <memory>
#include <string_view>

namespace qelm::dao::detail {

// What a Fields collection lists: a recordset's columns, a table's fields or
// an index's fields.
class FieldList {
public:
    virtual ~FieldList() = default;
    virtual int count() const = 0;
    virtual Field item(int index) const = 0;
    // By name without regard to case; error 3265 when missing.
    virtual Field item(std::string_view name) const;
    virtual void append(const Field& field) = 0;
};

std::shared_ptr<FieldList> recordsetFields(std::shared_ptr<RecordsetState> recordset);
std::shared_ptr<FieldList> tableFields(std::shared_ptr<TableDefState> table);
std::shared_ptr<FieldList> indexFields(std::shared_ptr<IndexState> index);

} // namespace qelm::dao::detail
