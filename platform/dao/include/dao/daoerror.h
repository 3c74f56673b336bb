#pragma once

#include <stdexcept>
#include <string>

namespace qelm::dao {

// Numbers of the engine errors this layer raises; the texts are the engine's own.
namespace err {
constexpr int ReservedError = 3000; // an engine failure without a number of its own
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010; // Table 'X' already exists.
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateValues = 3022;
constexpr int FileNotFound = 3024; // Could not find file 'X'.
constexpr int DiskFull = 3026;
constexpr int ReadOnly = 3027;
constexpr int ResourceExceeded = 3035;
constexpr int DiskError = 3043;
constexpr int InvalidPath = 3044;
constexpr int FileInUse = 3045;    // opening a file another session holds exclusively
constexpr int CouldNotLock = 3050; // reading while another session holds the file
constexpr int CannotOpen = 3051;
constexpr int Corrupt = 3049;
constexpr int TooFewParameters = 3061; // also an unknown column, which the engine takes for a parameter
constexpr int SyntaxError = 3075;
constexpr int MissingTable = 3078;
constexpr int UndefinedFunction = 3085;
constexpr int InvalidName = 3125;
constexpr int FieldTooSmall = 3163;
constexpr int DuplicateField = 3191;
constexpr int DatabaseExists = 3204;
constexpr int InvalidOperation = 3219;
constexpr int InvalidFieldType = 3259;
constexpr int Locked = 3260; // writing while another session holds the file
constexpr int NoFieldDefined = 3264;
constexpr int ItemNotFound = 3265;
constexpr int PrimaryKeyExists = 3283;
constexpr int IndexExists = 3284;
constexpr int ValueRequired = 3314;
constexpr int ZeroLength = 3315;
constexpr int UnrecognizedFormat = 3343; // not a database file (random bytes, another format)
constexpr int NameExists = 3367;
constexpr int ObjectInvalid = 3420; // using an object after Close
constexpr int TypeMismatch = 3464;
} // namespace err

// An engine error: its number and its text, as the engine reports them.
class DaoError final : public std::runtime_error {
public:
    DaoError(int number, const std::string& text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number = 0;
};

} // namespace qelm::dao
