/*
 * Turns the percent escapes of accented letters in a query, such as "%E7", into the UTF-8 letters
 * the table pairs them with.
 */
#include <viewer/acentdecoder.h>
#include <viewer/text.h>

#include <array>
#include <utility>

namespace qelm::viewer {

namespace {

// In the order they are replaced.
constexpr std::array<std::pair<const char*, const char*>, 30> kEscapes = {{
    {"%E1", "á"}, {"%E9", "é"}, {"%ED", "í"}, {"%F3", "ó"}, {"%FA", "ú"}, {"%E2", "â"}, {"%EA", "ê"}, {"%EE", "î"},
    {"%F4", "ô"}, {"%FB", "û"}, {"%E0", "à"}, {"%E8", "è"}, {"%EC", "ì"}, {"%F2", "ò"}, {"%F9", "ù"}, {"%E4", "ä"},
    {"%EB", "ë"}, {"%EF", "ï"}, {"%F6", "ö"}, {"%FC", "ü"}, {"%E3", "ã"}, {"%F5", "õ"}, {"%E7", "ç"}, {"%C1", "Á"},
    {"%C3", "Ã"}, {"%D5", "Õ"}, {"%C7", "Ç"}, {"%C9", "É"}, {"%CD", "Í"}, {"%C2", "Â"},
}};

} // namespace

// Changes strHex in place and returns a copy of it. Text with no "%" skips the table. An escape
// the table lacks, such as "%20", stays as it is.
std::string ConvertAcentHexToDec(std::string& strHex) {
    if (strHex.find('%') != std::string::npos)
        for (const auto& [escape, letter] : kEscapes)
            strHex = text::replaceAll(strHex, escape, letter);
    return strHex;
}

} // namespace qelm::viewer
