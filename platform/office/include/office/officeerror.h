#pragma once

#include <stdexcept>
#include <string>

namespace qelm::office {

// Error numbers the office applications raise, as automation clients know them.
inline constexpr int kInvalidArgument = 5;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kServerUnavailable = 462;
inline constexpr int kApplicationError = 1004;
inline constexpr int kNoDocumentOpen = 4248;
inline constexpr int kObjectDeleted = 5825;

inline constexpr const char* kInvalidArgumentText = "Invalid procedure call or argument";
inline constexpr const char* kCannotCreateObjectText = "ActiveX component can't create object";
inline constexpr const char* kServerUnavailableText = "The remote server machine does not exist or is unavailable";
inline constexpr const char* kNoDocumentOpenText = "This command is not available because no document is open.";
inline constexpr const char* kObjectDeletedText = "Object has been deleted.";

// An error raised by an office application object: its number and text, and
// for people reading a report, what lay behind it (empty when nothing more is known).
class OfficeError final : public std::runtime_error {
public:
    OfficeError(int number, const std::string& text, std::string detail = {})
        : std::runtime_error(text), m_number(number), m_detail(std::move(detail)) {}

    int number() const { return m_number; }
    std::string text() const { return what(); }
    const std::string& detail() const { return m_detail; }

private:
    int m_number = 0;
    std::string m_detail;
};

} // namespace qelm::office
