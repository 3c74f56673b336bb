#pragma once

#include <string>

namespace qelm::viewer {

// Decodes, in strHex itself, the escapes that a browser sends for the accented
// letters of a form field on an ISO-8859-1 page ("%E1" is "á"), and returns the
// new text. Only upper-case escapes of the letters in its table are decoded;
// "+" and every other escape stay as they are.
std::string ConvertAcentHexToDec(std::string& strHex);

} // namespace qelm::viewer
