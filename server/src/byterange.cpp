/*
 * Reads an HTTP Range header against a file's size and gives one of three answers: the whole file
 * (a default ByteRange), one part with its first and last byte (both inclusive), or unsatisfiable.
 * Only a single range in the "bytes=" unit is honoured. Several ranges, another unit or a
 * malformed spec fall back to the whole file, not to an error.
 */
#include <server/byterange.h>

#include "headerfield.h"

#include <charconv>
#include <optional>

namespace qelm::server {

namespace {

// Only plain digits are read: from_chars into an unsigned type refuses a sign, the whole text must
// be used, and a value too big for uint64 is refused.
std::optional<std::uint64_t> number(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

ByteRange parseRange(std::string_view header, std::uint64_t fileSize) {
    const ByteRange whole;
    header = trimmedFieldValue(header);
    constexpr std::string_view unit = "bytes=";
    // The unit is matched exactly and case-sensitively, and it must have a spec after it.
    if (header.size() <= unit.size() || header.substr(0, unit.size()) != unit)
        return whole;
    std::string_view spec = trimmedFieldValue(header.substr(unit.size()));
    // A request for several ranges is answered with the whole file.
    if (spec.find(',') != std::string_view::npos)
        return whole;
    std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return whole;
    std::string_view from = trimmedFieldValue(spec.substr(0, dash));
    std::string_view to = trimmedFieldValue(spec.substr(dash + 1));

    // The suffix form "bytes=-N" asks for the last N bytes.
    if (from.empty()) {
        // The last N bytes.
        std::optional<std::uint64_t> suffix = number(to);
        if (!suffix)
            return whole;
        // Zero bytes, or any suffix of an empty file, cannot be served.
        if (*suffix == 0 || fileSize == 0)
            return {ByteRange::Kind::Unsatisfiable};
        // A suffix longer than the file is clipped to it: with 1000 bytes, "-300" gives 700..999
        // and "-5000" gives 0..999.
        std::uint64_t size = *suffix < fileSize ? *suffix : fileSize;
        return {ByteRange::Kind::Part, fileSize - size, fileSize - 1};
    }
    std::optional<std::uint64_t> first = number(from);
    if (!first)
        return whole;
    // An open end ("bytes=500-") runs to the last byte; for an empty file this is 0, but the check
    // on first below refuses it anyway.
    std::uint64_t last = fileSize == 0 ? 0 : fileSize - 1;
    if (!to.empty()) {
        std::optional<std::uint64_t> end = number(to);
        // An end before the start makes the spec malformed, so the whole file is served.
        if (!end || *end < *first)
            return whole;
        // An end past the file is clipped: with 1000 bytes, "bytes=500-5000" gives 500..999.
        if (*end < last)
            last = *end;
    }
    // A start at or past the end is unsatisfiable: "bytes=1000-" on a file of 1000 bytes.
    if (*first >= fileSize)
        return {ByteRange::Kind::Unsatisfiable};
    return {ByteRange::Kind::Part, *first, last};
}

} // namespace qelm::server
