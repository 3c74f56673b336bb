/*
 * Hands out prepared statements for one SQL text: an idle one when there is one, otherwise a newly
 * prepared one, which must be a single statement. The first preparation also records the column
 * names, field types and sizes that columns() serves afterwards. giveBack resets a statement and
 * keeps at most four idle ones.
 */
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

sqlite::Statement StatementPool::take(sqlite::Connection& db, std::string_view subject) {
    if (!m_idle.empty()) {
        sqlite::Statement statement = std::move(m_idle.back());
        m_idle.pop_back();
        return statement;
    }
    sqlite::Statement statement;
    std::string_view rest;
    // Prepared as persistent, since it is expected to be reused.
    int rc = db.prepare(m_sql, statement, SQLITE_PREPARE_PERSISTENT, &rest);
    if (rc != SQLITE_OK)
        throw sqliteError(db.handle(), rc, subject);
    if (!statement)
        throw engineError(err::SyntaxError, subject); // nothing but blanks
    // SQLite reads no further than a zero byte, and neither does this check.
    rest = rest.substr(0, rest.find('\0'));
    // Only spaces and semicolons may follow: "SELECT 1; " passes, "SELECT 1; SELECT 2" is a syntax
    // error.
    if (rest.find_first_not_of(" ;") != std::string_view::npos)
        throw engineError(err::SyntaxError, subject); // a second statement
    // The description comes from the first statement prepared and is not read again.
    if (!m_described) {
        int count = statement.columnCount();
        for (int i = 0; i < count; ++i) {
            const std::string declared = statement.declaredType(i);
            // A column without a declared type gets a default FieldType, the expression case.
            FieldType type = !declared.empty() ? parseDeclaredType(declared) : FieldType{};
            m_columns.names.push_back(statement.columnName(i));
            m_columns.types.push_back(type.type);
            m_columns.sizes.push_back(type.size);
        }
        m_described = true;
    }
    return statement;
}

void StatementPool::giveBack(sqlite::Statement statement) {
    // Reset before it is kept, so the next caller gets a statement ready to run; past four idle
    // ones it is not kept.
    statement.reset();
    if (m_idle.size() < 4)
        m_idle.push_back(std::move(statement));
}

} // namespace qelm::dao::detail
