#pragma once

#include <stdexcept>
#include <string>

namespace qelm::authoring {

// Numbers of the errors the connection raises. Server-side failures carry the
// numbers an SQL server gives them; misuse of the objects carries ADO's.
namespace err {
constexpr int ServerNotFound = 17; // unreachable server, refused connection, missing folder
constexpr int UnknownTable = 208;
constexpr int CannotOpenDatabase = 4060;   // SelectDatabase of a database that does not exist
constexpr int LogOnFailed = 18456;         // wrong user name or password
constexpr int InvalidArgument = 3001;      // a parameter that cannot be bound, or the wrong number of them
constexpr int NoCurrentRecord = 3021;      // BOF or EOF
constexpr int ItemNotFound = 3265;         // a field name or position that is not there
constexpr int ObjectClosed = 3704;         // a recordset used after Close
constexpr int NotConnected = 3709;         // no connection, or no database selected
constexpr int CommandFailed = -2147217900; // any other failure of a statement (0x80040E14)
} // namespace err

// A failure of the authoring database connection: its number and a text for
// people. No text ever holds the log-on password.
class AuthoringError final : public std::runtime_error {
public:
    AuthoringError(int number, const std::string& text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number = 0;
};

} // namespace qelm::authoring
