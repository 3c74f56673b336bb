/*
 * Turns command-line text into typed Variants, and turns Variants back into output lines.
 * parseArgument first matches the exact words null and missing. It then tries the int:, long:,
 * double: and bool: prefixes, each parsed strictly, so a malformed value becomes a
 * cli::UsageError. Anything else stays text. formatValue goes the other way for printing and
 * recurses into array elements.
 */
#include "argument.h"

#include <cli/usageerror.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qelm::tools {

using com::Variant;
using com::VarType;

namespace {

// Allows a leading '+', which from_chars rejects on its own, and requires the whole text to be
// consumed. For example, "int:+7" gives 7, while "int:7x" and "int:" fail, and "int:40000" fails
// because it is out of range for int16_t.
template <class Number> std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, status] = std::from_chars(first, last, value);
    if (status != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

} // namespace

Variant parseArgument(const std::string& text) {
    std::string_view view(text);
    // Declared to return Variant so it can sit beside a Variant in the conditional expressions
    // below; it always throws.
    auto invalid = [&](const char* kind) -> Variant {
        throw cli::UsageError("o argumento \"" + text + "\" não é " + kind);
    };
    // Only the exact words count: "Null" or "null " are passed as text.
    if (text == "null")
        return Variant::null();
    if (text == "missing")
        return Variant::missing();
    if (view.starts_with("int:")) {
        auto value = parseNumber<std::int16_t>(view.substr(4));
        return value ? Variant(*value) : invalid("um Integer válido (-32768 a 32767)");
    }
    if (view.starts_with("long:")) {
        auto value = parseNumber<std::int32_t>(view.substr(5));
        return value ? Variant(*value) : invalid("um Long válido");
    }
    if (view.starts_with("double:")) {
        auto value = parseNumber<double>(view.substr(7));
        return value ? Variant(*value) : invalid("um Double válido");
    }
    if (view.starts_with("bool:")) {
        std::string_view flag = view.substr(5);
        if (flag == "true" || flag == "false")
            return Variant(flag == "true");
        return invalid("um Boolean válido (bool:true ou bool:false)");
    }
    // No form matched, so text such as "12" or "str:x" is passed as a string.
    return Variant(text);
}

std::string formatValue(const Variant& value) {
    switch (value.type()) {
    // Both print as an empty line.
    case VarType::Empty:
    case VarType::Missing:
        return {};
    case VarType::Null:
        return "Null";
    case VarType::Object:
        return "Object";
    // Nested arrays flatten through the recursion, and their elements are joined with TAB as well.
    case VarType::Array: {
        std::string line;
        const auto& elements = value.array().elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i > 0)
                line += '\t';
            line += formatValue(elements[i]);
        }
        return line;
    }
    default:
        return value.toString(); // text exactly, numbers in decimal, True/False
    }
}

} // namespace qelm::tools
