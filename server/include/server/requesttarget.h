#pragma once

#include <text/percent.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::server {

// The longest request target (path and query, as the client sent it) the server reads.
inline constexpr std::size_t kMaxTargetLength = 8192;

// What is wrong with a request target, checked before anything else reads it.
enum class TargetProblem {
    None,
    TooLong,      // over kMaxTargetLength: 414
    NotAPath,     // does not start with "/" (an absolute URL, "*", nothing): 400
    BrokenEscape, // a "%" not followed by two hexadecimal digits: 400
    NulByte,      // "%00" anywhere: 400
};

TargetProblem checkTarget(std::string_view target);

// The path part (before the first "?") and the query part (after it, empty when there is none).
std::string_view targetPath(std::string_view target);
std::string_view targetQuery(std::string_view target);

// Every "%XX" replaced by its byte ("+" stays unless the rule makes it a blank);
// nullopt for a broken escape or a NUL byte.
std::optional<std::string> percentDecode(std::string_view text, qelm::text::PercentDecoding rule = {});

// A path with every byte outside the unreserved characters and "/" written as "%XX":
// a file path of the catalogue (blanks, accented letters) as an address.
std::string percentEncodePath(std::string_view path);

// One piece of an address (a query value, a tree key): every byte outside the
// unreserved characters written as "%XX", "/" included.
std::string percentEncodeComponent(std::string_view text);

} // namespace qelm::server
