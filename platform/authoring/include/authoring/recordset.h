#pragma once

#include <com/variant.h>

#include <string>
#include <string_view>
#include <vector>

namespace qelm::authoring {

// One field of the current row: its name as the server gives it and its value
// (text UTF-8, whole numbers Long, others Double, Null for SQL NULL).
class Field final {
public:
    Field(std::string name, com::Variant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const std::string& Name() const { return m_name; }
    const com::Variant& Value() const { return m_value; }

private:
    std::string m_name;
    com::Variant m_value;
};

// The rows of one statement, all fetched, so RecordCount is the true count.
// A statement without rows (UPDATE, CREATE) gives a recordset with no fields
// and no rows, and its affected-row count.
class Recordset final {
public:
    Recordset() = default;
    Recordset(std::vector<std::string> names, std::vector<std::vector<com::Variant>> rows);
    static Recordset withoutRows(long recordsAffected);

    long RecordCount() const;
    long RecordsAffected() const { return m_recordsAffected; }
    // ADO's BOF/EOF; named so because EOF is a macro of the C library.
    bool Eof() const;
    void MoveFirst();
    void MoveNext();
    void Close();

    int FieldCount() const;
    // By 0-based position, or by name without regard to case.
    Field Fields(int position) const;
    Field Fields(std::string_view name) const;

private:
    void requireOpen() const;
    const std::vector<com::Variant>& currentRow() const;

    std::vector<std::string> m_names;
    std::vector<std::vector<com::Variant>> m_rows;
    std::size_t m_position = 0;
    long m_recordsAffected = 0;
    bool m_open = true;
};

} // namespace qelm::authoring
