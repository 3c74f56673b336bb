#pragma once

#include <com/unknown.h>

#include <stdexcept>
#include <string>

namespace qelm::com {

// A failed COM call or a method's raised error: its HRESULT, the automation
// error number when there is one (53, 6, ...; 0 otherwise) and a readable text.
class ComError : public std::runtime_error {
public:
    ComError(HRESULT result, const std::string& text, int number = 0)
        : std::runtime_error(text), m_result(result), m_number(number) {}

    // An error a method raises with an automation error number.
    static ComError raise(int number, const std::string& text) {
        return ComError(errorNumberResult(number), text, number);
    }

    HRESULT result() const { return m_result; }
    int number() const { return m_number; }

private:
    HRESULT m_result;
    int m_number;
};

// The standard text of an HRESULT ("Class not registered", ...); for an
// automation error number the runtime's text ("Overflow", ...).
std::string comErrorText(HRESULT result);
// "0x80040154".
std::string hresultHex(HRESULT result);

// Returns result, leaving text in *error when the caller asked for it.
inline HRESULT failWithText(HRESULT result, std::string text, std::string* error) {
    if (error)
        *error = std::move(text);
    return result;
}

} // namespace qelm::com
