#pragma once

// Percent-encoding of addresses: file paths written as URLs, query values,
// tree keys, key names of a registry export.

#include <optional>
#include <string>
#include <string_view>

namespace qelm::text {

// Which bytes an encoded address keeps as they are: always the unreserved
// characters (letters, digits, "-._~"); "/" too for a path, whose folders it
// separates, and not for one piece of an address (a query value, a key).
enum class PercentKeeps { Unreserved, UnreservedAndSlash };

// Every other byte written as "%XX", upper-case hexadecimal.
std::string percentEncoded(std::string_view bytes, PercentKeeps keeps);

struct PercentDecoding {
    // "+" is a blank only in the values of a form; elsewhere it stays "+".
    bool plusIsBlank = false;
    // A "%" without two hexadecimal digits after it: kept as written, or the
    // whole text refused.
    bool keepBrokenEscapes = false;
};

// Every "%XX" replaced by its byte (NUL included: the caller says what a NUL
// means to it); nullopt for a broken escape unless the rule keeps them.
std::optional<std::string> percentDecoded(std::string_view text, PercentDecoding rule = {});

} // namespace qelm::text
