#include "statementpool.h"

#include "errors.h"
#include "fieldtype.h"

#include <text/lettercase.h>

namespace qelm::dao::detail {

int ColumnSet::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text::equalsIgnoringAsciiCase(names[i], name))
            return static_cast<int>(i);
    return -1;
}

StatementPtr StatementPool::take(sqlite3* db, std::string_view subject) {
    if (!m_idle.empty()) {
        StatementPtr statement = std::move(m_idle.back());
        m_idle.pop_back();
        return statement;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, m_sql.c_str(), static_cast<int>(m_sql.size()) + 1, SQLITE_PREPARE_PERSISTENT, &raw,
                                &tail);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, subject);
    if (!statement)
        throw engineError(err::SyntaxError, subject); // nothing but blanks
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != ';')
            throw engineError(err::SyntaxError, subject); // a second statement
    if (!m_described) {
        int count = sqlite3_column_count(raw);
        for (int i = 0; i < count; ++i) {
            const char* declared = sqlite3_column_decltype(raw, i);
            FieldType type = declared ? parseDeclaredType(declared) : FieldType{};
            m_columns.names.emplace_back(sqlite3_column_name(raw, i));
            m_columns.types.push_back(type.type);
            m_columns.sizes.push_back(type.size);
        }
        m_described = true;
    }
    return statement;
}

void StatementPool::giveBack(StatementPtr statement) {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    if (m_idle.size() < 4)
        m_idle.push_back(std::move(statement));
}

} // namespace qelm::dao::detail
