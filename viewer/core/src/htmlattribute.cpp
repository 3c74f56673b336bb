/*
 * Wraps the shared HTML escaper for attribute values, picking the quoted or unquoted attribute
 * context for each caller.
 */
#include <viewer/htmlattribute.h>

#include <text/html.h>

namespace qelm::viewer {

std::string quotedAttribute(std::string_view value) {
    return qelm::text::escapedHtml(value, qelm::text::HtmlPlace::QuotedAttribute);
}

std::string unquotedAttribute(std::string_view value) {
    return qelm::text::escapedHtml(value, qelm::text::HtmlPlace::UnquotedAttribute);
}

} // namespace qelm::viewer
