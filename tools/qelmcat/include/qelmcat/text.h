#pragma once

#include <string>
#include <string_view>

namespace qelm::qelmcat {

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF) without NUL characters.
bool isValidUtf8(std::string_view text);

// UTF-8 to Windows-1252, the encoding of the documents' Helvetica text; characters it lacks become "?".
std::string toWinAnsi(std::string_view utf8);

// UTF-8 to UTF-16BE with its byte order mark, for PDF text strings outside page content.
std::string toUtf16BigEndian(std::string_view utf8);

} // namespace qelm::qelmcat
