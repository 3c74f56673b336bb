#include <viewer/htmlattribute.h>

namespace qelm::viewer {

namespace {

const char* quotedReference(char c) {
    switch (c) {
    case '\'':
        return "&#39;";
    case '"':
        return "&quot;";
    case '<':
        return "&lt;";
    case '&':
        return "&amp;";
    default:
        return nullptr;
    }
}

const char* unquotedReference(char c) {
    switch (c) {
    case ' ':
        return "&#32;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\f':
        return "&#12;";
    case '\r':
        return "&#13;";
    case '>':
        return "&gt;";
    default:
        return quotedReference(c);
    }
}

template <typename Reference> std::string escaped(std::string_view value, Reference reference) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (const char* replacement = reference(c))
            out += replacement;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string quotedAttribute(std::string_view value) {
    return escaped(value, quotedReference);
}

std::string unquotedAttribute(std::string_view value) {
    return escaped(value, unquotedReference);
}

} // namespace qelm::viewer
