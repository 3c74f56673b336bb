#include "plaintext.h"

#include <text/html.h>
#include <text/lettercase.h>
#include <text/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace qelm::fulltext {

namespace {

// Tags that stay inside a line: "con<b>cre</b>to" is one word.
constexpr std::array<std::string_view, 14> kInlineTags = {"a",    "abbr",   "b",   "em",  "font", "i",    "small",
                                                          "span", "strong", "sub", "sup", "u",    "code", "mark"};

std::string tagName(std::string_view tag) {
    std::size_t start = tag.starts_with('/') ? 1 : 0;
    std::size_t end = start;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])))
        ++end;
    return text::asciiLowerCase(tag.substr(start, end - start));
}

// Where the element whose content is not text (script, style) ends: after its closing tag.
std::size_t skipRawContent(std::string_view lowered, std::size_t from, const std::string& name) {
    std::size_t close = lowered.find("</" + name, from);
    if (close == std::string_view::npos)
        return lowered.size();
    std::size_t end = lowered.find('>', close);
    return end == std::string_view::npos ? lowered.size() : end + 1;
}

} // namespace

std::string htmlText(std::string_view bytes) {
    const std::string page = decodeText(bytes);
    const std::string lowered = text::asciiLowerCase(page);
    std::string result;
    result.reserve(page.size());
    std::size_t at = 0;
    while (at < page.size()) {
        char c = page[at];
        if (c == '<' && page.compare(at, 4, "<!--") == 0) {
            std::size_t end = page.find("-->", at + 4);
            at = end == std::string::npos ? page.size() : end + 3;
            result += ' ';
        } else if (c == '<' && at + 1 < page.size() &&
                   (std::isalpha(static_cast<unsigned char>(page[at + 1])) || page[at + 1] == '/' ||
                    page[at + 1] == '!' || page[at + 1] == '?')) {
            std::size_t end = page.find('>', at);
            end = end == std::string::npos ? page.size() : end + 1;
            std::string name = tagName(std::string_view(page).substr(at + 1, end - at - 1));
            bool closing = page[at + 1] == '/';
            at = end;
            if (!closing && (name == "script" || name == "style"))
                at = skipRawContent(lowered, at, name);
            if (std::find(kInlineTags.begin(), kInlineTags.end(), name) == kInlineTags.end())
                result += ' ';
        } else if (c == '&') {
            std::size_t before = at;
            char32_t character = text::characterReference(page, at);
            if (character != 0) {
                text::appendUtf8(result, character);
            } else {
                result += c;
                at = before + 1;
            }
        } else {
            result += c;
            ++at;
        }
    }
    return result;
}

} // namespace qelm::fulltext
