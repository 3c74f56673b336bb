#include <server/gzip.h>

#include "headerfield.h"

#include <text/lettercase.h>

#include <zlib.h>

#include <stdexcept>

namespace qelm::server {

namespace {

// The weight of one "coding;q=..." entry: 0 when refused, otherwise above 0.
bool weighted(std::string_view parameters) {
    while (!parameters.empty()) {
        std::size_t semicolon = parameters.find(';');
        std::string_view parameter = trimmedFieldValue(parameters.substr(0, semicolon));
        parameters = semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
            continue;
        std::string_view value = trimmedFieldValue(parameter.substr(2));
        // "0", "0.", "0.0", "0.00", "0.000" refuse; any other digit accepts.
        return value.find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
}

} // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
    bool star = false;
    while (!acceptEncoding.empty()) {
        std::size_t comma = acceptEncoding.find(',');
        std::string_view entry = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        std::size_t semicolon = entry.find(';');
        std::string coding = text::asciiLowerCase(trimmedFieldValue(entry.substr(0, semicolon)));
        std::string_view parameters =
            semicolon == std::string_view::npos ? std::string_view() : entry.substr(semicolon + 1);
        if (coding == "gzip" || coding == "x-gzip")
            return weighted(parameters);
        if (coding == "*")
            star = weighted(parameters);
    }
    return star;
}

std::string gzipCompress(std::string_view bytes) {
    // One compressor per thread, reset between pages: making a new one costs far more than a
    // page of a few KB (its quarter of a megabyte of tables is allocated and faulted in each time).
    struct Deflater {
        z_stream stream{};
        bool ready = false;
        ~Deflater() {
            if (ready)
                deflateEnd(&stream);
        }
    };
    thread_local Deflater deflater;
    z_stream& stream = deflater.stream;
    if (!deflater.ready) {
        // 15 window bits + 16: the gzip wrapper; level 5 keeps the cost low.
        if (deflateInit2(&stream, 5, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib cannot start compressing");
        deflater.ready = true;
    } else if (deflateReset(&stream) != Z_OK) {
        throw std::runtime_error("zlib cannot start compressing");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib could not compress the page");
    out.resize(out.size() - stream.avail_out);
    return out;
}

} // namespace qelm::server
