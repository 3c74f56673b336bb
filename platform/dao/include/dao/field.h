#pragma once

#include <com/variant.h>
#include <dao/detail.h>

#include <memory>
#include <string>

namespace qelm::dao {

// A column: of a recordset (its Value on the current row), of a table
// definition (name, type, size, zero-length rule) or of an index (its name).
// A field made by CreateField can be changed until it is appended.
class Field final {
public:
    Field() = default;
    explicit Field(std::shared_ptr<detail::FieldState> definition);
    Field(std::shared_ptr<detail::RecordsetState> recordset, int column);

    std::string Name() const;
    // A DataTypeEnum code.
    int Type() const;
    // Characters for text, bytes for the fixed types, 0 for Memo and LongBinary.
    long Size() const;
    bool AllowZeroLength() const;

    void SetName(const std::string& name);
    void SetType(int type);
    void SetSize(long size);
    void SetAllowZeroLength(bool allow);

    // The value on the current row: text (UTF-8), a number or Null; a Yes/No
    // column gives a Boolean. Only for a recordset's field (else error 3219).
    com::Variant Value() const;

    const std::shared_ptr<detail::FieldState>& definition() const { return m_definition; }

private:
    std::shared_ptr<detail::FieldState> m_definition;
    std::shared_ptr<detail::RecordsetState> m_recordset;
    int m_column = -1;
};

} // namespace qelm::dao
