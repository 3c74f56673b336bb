#pragma once

// The errors of a conversion and a batch run by their automation numbers, as
// the run's error traps tell them apart (462 a lost office application, 5216
// the PDF printer missing, anything else).

#include <stdexcept>
#include <string>

namespace qelm::kestrin {

inline constexpr int kInvalidProcedureCall = 5;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kServerUnavailable = 462;
inline constexpr int kPrinterNotInstalled = 5216;

// An error the converter raises itself.
class ConverterError final : public std::runtime_error {
public:
    ConverterError(int number, const std::string& text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number = 0;
};

struct ErrorDescription {
    int number = 0;
    std::string text;
};

// The number and text of the exception being handled: the office's, the
// authoring database's, the component runtime's and the converter's errors
// keep their numbers. Call only inside a catch block.
ErrorDescription currentError();

// Raises the error again as the component runtime knows it, so that a class
// method's guard hands its number on to the caller. Call only inside a catch block.
[[noreturn]] void rethrowAsComError();

} // namespace qelm::kestrin
