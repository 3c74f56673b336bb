// The path strings of the class. The separator is this platform's one
// (shell::kDirSep) wherever the original routines looked for "\".

#include "clsdboleclass.h"
#include "text.h"

#include <com/errorinfo.h>
#include <shell/folders.h>
#include <text/utf8.h>

namespace qelm::halvik {

namespace {

constexpr char kDirSep = shell::kDirSep;

std::string withoutTrailingBlanks(const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool endsWithSeparator(const std::string& text) {
    return !text.empty() && text.back() == kDirSep;
}

// Where the walk from the end stops: the byte offset of the last separator,
// or npos when there is none. The walk's position is an Integer: on a text
// too long for it the walk never starts and stops where none was found.
std::size_t lastSeparator(const std::string& text) {
    if (text::characterCount(text) > kIntegerMax)
        return std::string::npos;
    return text.rfind(kDirSep);
}

} // namespace

HRESULT Clsdbole::StripTerminator(std::string strString, std::string* result) {
    return com::guard([&] {
        std::size_t nul = strString.find('\0');
        if (nul == std::string::npos) {
            *result = std::move(strString);
            return;
        }
        checkIntegerLength(text::characterCount(std::string_view(strString).substr(0, nul)) + 1);
        *result = strString.substr(0, nul);
    });
}

HRESULT Clsdbole::AddDirSep(std::string* strPathName, std::string* result) {
    return com::guard([&] {
        std::string trimmed = withoutTrailingBlanks(*strPathName);
        if (!endsWithSeparator(trimmed))
            *strPathName = trimmed + kDirSep;
        *result = *strPathName;
    });
}

HRESULT Clsdbole::StripDirSep(std::string* strPathName, std::string* result) {
    return com::guard([&] {
        if (endsWithSeparator(withoutTrailingBlanks(*strPathName))) {
            // One character off the untrimmed text: a separator or a blank, so one byte.
            checkIntegerLength(text::characterCount(*strPathName));
            strPathName->pop_back();
        }
        *result = *strPathName;
    });
}

HRESULT Clsdbole::StripFileName(std::string* rsFileName, std::string* result) {
    return com::guard([&] {
        std::size_t stop = lastSeparator(*rsFileName);
        *result = stop == std::string::npos ? std::string() : rsFileName->substr(0, stop + 1);
    });
}

HRESULT Clsdbole::StripPathFile(std::string* rsFileName, std::string* result) {
    return com::guard([&] {
        std::size_t stop = lastSeparator(*rsFileName);
        *result = stop == std::string::npos ? *rsFileName : rsFileName->substr(stop + 1);
    });
}

} // namespace qelm::halvik
