/*
 * Connects to a PostgreSQL server through libpq and runs statements on it. The constructor splits
 * the server name and logs on to a maintenance database to prove name and credentials.
 * selectDatabase then swaps in a new session opened on the named database, since a libpq session
 * serves one database. execute works only after that: it binds values as text and turns the result
 * into a fully fetched Recordset. Failures become AuthoringError numbers chosen by SQLSTATE or by
 * the wording of libpq's message.
 */
#include "postgresbackend.h"

#include "statementtext.h"

#include <authoring/authoringerror.h>

#include <libpq-fe.h>

#include <charconv>
#include <climits>
#include <memory>

namespace qelm::authoring {
namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Type numbers of the built-in types read as numbers and Booleans.
constexpr Oid boolOid = 16, int8Oid = 20, int2Oid = 21, int4Oid = 23, oidOid = 26;
constexpr Oid float4Oid = 700, float8Oid = 701, numericOid = 1700;

// Installed as the notice processor so server notices are dropped instead of printed to standard
// error.
void ignoreNotice(void*, const char*) {}

// libpq's message on one line: its line breaks and tabs become single blanks.
std::string trimmed(const std::string& text) {
    std::string line;
    // Runs of blanks collapse to one and leading ones are dropped: "could not connect\n\tis it
    // running?\n" ends as "could not connect is it running?".
    for (char c : text) {
        bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// Accepts "host", "host:port" and "[host]:port", whose bracketed host may hold colons:
// "[::1]:5433" gives "::1" and "5433". "db:" and "db:x" fail, and port is left as it was when none
// is given.
void splitServer(const std::string& server, std::string& host, std::string& port) {
    std::string rest;
    if (!server.empty() && server.front() == '[') {
        std::size_t close = server.find(']');
        if (close == std::string::npos)
            throw AuthoringError(err::ServerNotFound, "The server name \"" + server + "\" is not host[:port]");
        host = server.substr(1, close - 1);
        rest = server.substr(close + 1);
    } else {
        std::size_t colon = server.find(':');
        host = server.substr(0, colon);
        rest = colon == std::string::npos ? "" : server.substr(colon);
    }
    if (!rest.empty()) {
        port = rest.substr(1);
        int number = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (rest[0] != ':' || ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
            throw AuthoringError(err::ServerNotFound, "The server name \"" + server + "\" is not host[:port]");
    }
    if (host.empty())
        throw AuthoringError(err::ServerNotFound, "No authoring database server is named");
}

com::Variant fieldValue(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column))
        return com::Variant::null();
    std::string text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    switch (PQftype(result, column)) {
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case oidOid: {
        // Whole numbers that fit 32 bits become Long; wider ones such as 3000000000 become Double,
        // as Field promises no other number types.
        long long number = std::stoll(text);
        if (number >= INT32_MIN && number <= INT32_MAX)
            return com::Variant(static_cast<std::int32_t>(number));
        return com::Variant(static_cast<double>(number));
    }
    case float4Oid:
    case float8Oid:
    case numericOid:
        return com::Variant(std::stod(text));
    case boolOid:
        return com::Variant(text == "t");
    default:
        // Every other type, dates included, stays the server's text, UTF-8 because open asks for
        // that client encoding.
        return com::Variant(std::move(text));
    }
}

// Copies every row out now, so the PGresult can be freed as soon as execute returns.
Recordset rowsOf(const PGresult* result) {
    int columns = PQnfields(result);
    int count = PQntuples(result);
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c)
        names.emplace_back(PQfname(result, c));
    std::vector<std::vector<com::Variant>> rows(count);
    for (int r = 0; r < count; ++r) {
        rows[r].reserve(columns);
        for (int c = 0; c < columns; ++c)
            rows[r].push_back(fieldValue(result, r, c));
    }
    return Recordset(std::move(names), std::move(rows));
}

[[noreturn]] void throwStatementError(const PGresult* result, pg_conn* session) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // The primary message comes from the result; with no result or none in it, the session's own
    // message is used.
    std::string message = primary ? primary : trimmed(PQerrorMessage(session));
    if (state && std::string_view(state) == "42P01")
        throw AuthoringError(err::UnknownTable, "Unknown table in statement: " + message);
    throw AuthoringError(err::CommandFailed, "SQL error: " + message);
}

} // namespace

PostgresBackend::PostgresBackend(const std::string& server, const std::string& user, const std::string& password)
    : m_server(server), m_user(user), m_password(password) {
    // Splitting first makes a malformed name fail with ServerNotFound before any network attempt.
    splitServer(server, m_host, m_port);
    // The constructor succeeds only after a real log-on, so Connect reports an unreachable server
    // or a wrong password at once.
    try {
        m_session = open("postgres");
    } catch (const AuthoringError& error) {
        // A server without the usual maintenance database still has its template.
        if (error.number() != err::CannotOpenDatabase)
            throw;
        m_session = open("template1");
    }
}

PostgresBackend::~PostgresBackend() {
    close();
}

// Calling it again does nothing more, and it clears the selection so execute refuses until the
// next selectDatabase.
void PostgresBackend::close() {
    if (m_session)
        PQfinish(m_session);
    m_session = nullptr;
    m_databaseSelected = false;
}

pg_conn* PostgresBackend::open(const std::string& database) const {
    // Every value goes in as its own keyword: nothing from outside is parsed as a connection string.
    std::vector<const char*> keys{
        "host", "user", "password", "dbname", "client_encoding", "connect_timeout", "application_name"};
    // Values pair with keys by position; connect_timeout is in seconds, and the pointers need only
    // live until PQconnectdbParams returns.
    std::vector<const char*> values{m_host.c_str(), m_user.c_str(), m_password.c_str(), database.c_str(),
                                    "UTF8",         "30",           "qelm-authoring"};
    if (!m_port.empty()) {
        keys.push_back("port");
        values.push_back(m_port.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* session = PQconnectdbParams(keys.data(), values.data(), 0);
    if (session && PQstatus(session) == CONNECTION_OK) {
        PQsetNoticeProcessor(session, ignoreNotice, nullptr);
        return session;
    }
    std::string reason = session ? trimmed(PQerrorMessage(session)) : "out of memory";
    PQfinish(session);
    // The reason passes through withoutSecret with the password before it goes into any error
    // text.
    reason = withoutSecret(reason, m_password);
    // The missing-database test comes first so its wording is not taken for a log-on failure; the
    // constructor relies on this number to fall back to template1.
    if (reason.find("database \"" + database + "\" does not exist") != std::string::npos)
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"" + database + "\": " + reason);
    if (reason.find("authentication failed") != std::string::npos || reason.find("password") != std::string::npos ||
        reason.find("role \"") != std::string::npos)
        throw AuthoringError(err::LogOnFailed, "Log-on to the authoring database server \"" + m_server +
                                                   "\" failed for user \"" + m_user + "\": " + reason);
    throw AuthoringError(err::ServerNotFound,
                         "Cannot connect to the authoring database server \"" + m_server + "\": " + reason);
}

void PostgresBackend::selectDatabase(const std::string& name) {
    // An empty name would be taken for the user's own database.
    if (name.empty())
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"\": not a database name");
    // Opening before closing means a failed open throws with the current session and selection
    // left as they were.
    pg_conn* session = open(name);
    close();
    m_session = session;
    m_databaseSelected = true;
}

Recordset PostgresBackend::execute(const std::string& sql, const std::vector<com::Variant>& params) {
    if (!m_databaseSelected)
        throw AuthoringError(err::NotConnected, "No authoring database is selected");
    int expected = 0;
    // numberedPlaceholders returns the statement to send and sets expected to its count of
    // placeholders.
    std::string statement = numberedPlaceholders(sql, expected);
    if (expected != static_cast<int>(params.size()))
        throw AuthoringError(err::InvalidArgument, "The statement has " + std::to_string(expected) +
                                                       " parameters but " + std::to_string(params.size()) +
                                                       " values were given");
    std::vector<std::optional<std::string>> texts;
    texts.reserve(params.size());
    // texts is filled before any pointer is taken into it; a value with no text goes as a null
    // pointer, which libpq sends as SQL NULL.
    for (const com::Variant& value : params)
        texts.push_back(parameterText(value));
    std::vector<const char*> values;
    for (const auto& text : texts)
        values.push_back(text ? text->c_str() : nullptr);

    // With no type numbers the server infers each parameter's type from the statement; parameters
    // and results both travel as text, which fieldValue parses.
    Result result(PQexecParams(m_session, statement.c_str(), expected, nullptr, values.data(), nullptr, nullptr, 0));
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK)
        return rowsOf(result.get());
    if (status == PGRES_COMMAND_OK) {
        const char* affected = PQcmdTuples(result.get());
        // PQcmdTuples gives the affected count as text, empty for commands that report none, such
        // as CREATE, which then count 0.
        return Recordset::withoutRows(*affected ? std::stol(affected) : 0);
    }
    if (status == PGRES_EMPTY_QUERY)
        throw AuthoringError(err::CommandFailed, "SQL error: the statement is empty");
    throwStatementError(result.get(), m_session);
}

} // namespace qelm::authoring
