#pragma once

#include <cstdint>
#include <string_view>

namespace qelm::server {

// What a Range header asks of a file of a given size. Only a single range of
// bytes is answered with part of the file; anything else (several ranges,
// another unit, a header that does not parse) is answered with the whole file.
struct ByteRange {
    enum class Kind {
        Whole,         // 200 with the whole file
        Part,          // 206 with bytes first..last
        Unsatisfiable, // 416: the range starts past the end
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0; // inclusive

    std::uint64_t length() const { return last - first + 1; }
};

ByteRange parseRange(std::string_view header, std::uint64_t fileSize);

} // namespace qelm::server
