/*
 * Maps a file name to the Content-Type sent for it, judged by the last extension of its final
 * segment and matched against a fixed table without regard to ASCII letter case.
 */
#include <server/contenttype.h>

#include <text/lettercase.h>

#include <array>
#include <utility>

namespace qelm::server {

namespace {

// The html, htm and txt types are labelled ISO-8859-1, while swf is served as UTF-8 HTML.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
    {"pdf", "application/pdf"},
    {"html", "text/html; charset=iso-8859-1"},
    {"htm", "text/html; charset=iso-8859-1"},
    {"swf", "text/html; charset=utf-8"},
    {"gif", "image/gif"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"txt", "text/plain; charset=iso-8859-1"},
    {"doc", "application/msword"},
    {"xls", "application/vnd.ms-excel"},
    {"rtf", "application/rtf"},
    {"zip", "application/zip"},
    {"dwg", "image/vnd.dwg"},
    {"dxf", "image/vnd.dxf"},
}};

} // namespace

std::string_view contentTypeOf(std::string_view fileName) {
    std::size_t slash = fileName.rfind('/');
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // Only the part after the last slash is looked at, so a dot in a folder name is ignored:
    // "a.b/c" has no extension, and "x.tar.gz" has "gz", which is not listed.
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot + 1);
        for (const auto& [known, type] : kTypes)
            if (qelm::text::equalsIgnoringAsciiCase(extension, known))
                return type;
    }
    // A name without a dot, or with an unlisted extension, gets the generic binary type.
    return "application/octet-stream";
}

} // namespace qelm::server
