#pragma once

#include <server/cdfolder.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelm::server {

// An answer as the server decides it, before the HTTP library sends it: the
// status, the headers and either bytes in memory or a part of an open file.
struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    OpenedFile file; // when open, the body is file bytes offset..offset+length
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    std::uint64_t bodySize() const { return file.isOpen() ? length : body.size(); }
    // The value of a header, if set.
    std::optional<std::string_view> header(std::string_view name) const;
};

// The request headers the answers depend on (absent: empty).
struct RequestHeaders {
    std::string acceptEncoding;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    std::string range;
    std::string ifRange;
};

// A generated page of the catalogue: its bytes as the page file would hold
// them, declared ISO-8859-1, compressed when the client takes gzip.
Reply generatedPageReply(std::string pageBytes, const RequestHeaders& request);

// A page of the server's own (the tree and the home page side by side, a tree folder's entries), in UTF-8.
// gzipped: the same page compressed beforehand, sent instead to clients that take gzip.
Reply ownPageReply(std::string html, const RequestHeaders& request, std::string_view gzipped = {});

// An answer of the JSON interface: UTF-8 JSON, compressed when the client takes gzip; with
// Access-Control-Allow-Origin when corsOrigin names the one origin allowed to read it.
Reply jsonReply(int status, std::string json, const RequestHeaders& request, const std::string& corsOrigin = {});

// A built-in file (style sheet, script, picture), with a validator so browsers keep it.
Reply ownFileReply(std::string_view name, std::string_view bytes, const RequestHeaders& request);

// A CD file: 304 when the client's copy is current (If-None-Match, else
// If-Modified-Since), 206 for a single byte range (unless If-Range names
// another version), 416 for a range past the end, otherwise the whole file.
Reply cdFileReply(OpenedFile file, std::string_view path, const RequestHeaders& request);

// The page sent with an error status: what went wrong, in the catalogue's language.
Reply errorReply(int status);

// 302 to an address of this server (a document a tree click opens).
Reply redirectReply(const std::string& location);

// The validator of a CD file: its size and modification time.
std::string entityTag(std::uint64_t size, std::int64_t modifiedNanoseconds);

} // namespace qelm::server
