/*
 * Builds the HTTP replies: generated and own pages, the server's own files, CD-folder files with
 * conditional and range requests, error pages and redirects. Bodies held in memory go through
 * setBody, which compresses them for gzip clients. CD files are passed as an open file with an
 * offset and a length for the caller to send. Validation comes before the body: a matching tag or
 * date returns a bare 304 that keeps the ETag and caching headers but has no Content-Type.
 */
#include <server/byterange.h>

#include "headerfield.h"
#include <server/contenttype.h>
#include <server/gzip.h>
#include <server/httpdate.h>
#include <server/reply.h>

#include <array>
#include <cstdio>

namespace qelm::server {

namespace {

constexpr const char* kContentType = "Content-Type";

std::string_view withoutWeakMark(std::string_view tag) {
    return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag;
}

// If-None-Match compares tags weakly: "W/" does not matter.
bool anyTagMatches(std::string_view list, std::string_view tag) {
    // Splits the list at commas and trims each entry; "*" matches any tag. For example, the list
    // 'W/"a-1", "b-2"' matches the tag '"a-1"'.
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view entry = trimmedFieldValue(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (entry == "*" || withoutWeakMark(entry) == withoutWeakMark(tag))
            return true;
    }
    return false;
}

// Bodies in memory: compressed when the client takes gzip, and then kept apart by caches.
void setBody(Reply& reply, std::string bytes, const RequestHeaders& request) {
    // Vary is sent even with the uncompressed body, so a cache never hands a gzip copy to a client
    // that did not ask for one.
    reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (acceptsGzip(request.acceptEncoding)) {
        reply.body = gzipCompress(bytes);
        reply.headers.emplace_back("Content-Encoding", "gzip");
    } else {
        reply.body = std::move(bytes);
    }
}

std::string hex(std::uint64_t value) {
    char text[20];
    // At most 16 hex digits plus the terminator, which fits the 20-byte buffer.
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

struct ErrorText {
    int status;
    const char* title;
    const char* text;
};

// Unknown statuses fall back to the entry at index 1 (404) in errorReply, so that entry must stay
// at index 1.
constexpr std::array<ErrorText, 7> kErrors = {{
    {400, "Pedido inválido", "O endereço pedido não é válido neste catálogo. Volte ao início e siga os links do menu."},
    {404, "Página não encontrada",
     "O endereço pedido não existe neste catálogo. Confira o endereço, ou volte ao início e procure a página pelo menu "
     "ou pela pesquisa."},
    {405, "Pedido não atendido", "Este servidor só atende pedidos de leitura (GET e HEAD)."},
    {414, "Endereço longo demais",
     "O endereço pedido passa do tamanho máximo de 8 KiB. Faça a pesquisa com menos palavras."},
    {416, "Intervalo inválido",
     "O trecho pedido começa depois do fim do arquivo. Abra o documento de novo desde o início."},
    {500, "Erro no catálogo",
     "O catálogo não pôde ser lido para montar esta página. Tente de novo em instantes; se o erro continuar, avise o "
     "responsável pelo servidor do catálogo."},
    {503, "Servidor ocupado", "O servidor não pôde atender o pedido agora. Tente de novo em instantes."},
}};

} // namespace

// Returns the first header whose name is byte-for-byte equal. The view points into this reply and
// is valid only while its headers are unchanged.
std::optional<std::string_view> Reply::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return std::nullopt;
}

// Size and modification time in hex, joined by a dash: 255 bytes modified at 16 ns give "ff-10" in
// quotes.
std::string entityTag(std::uint64_t size, std::int64_t modifiedNanoseconds) {
    return "\"" + hex(size) + "-" + hex(static_cast<std::uint64_t>(modifiedNanoseconds)) + "\"";
}

Reply generatedPageReply(std::string pageBytes, const RequestHeaders& request) {
    Reply reply;
    reply.headers.emplace_back(kContentType, "text/html; charset=iso-8859-1");
    // Generated from the catalogue for this request; the browser asks again rather than keep it.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    setBody(reply, std::move(pageBytes), request);
    return reply;
}

Reply ownPageReply(std::string html, const RequestHeaders& request, std::string_view gzipped) {
    Reply reply;
    reply.headers.emplace_back(kContentType, "text/html; charset=utf-8");
    reply.headers.emplace_back("Cache-Control", "no-cache");
    // A ready-made compressed copy is used as is when the client takes gzip; without one, setBody
    // compresses the html itself.
    if (!gzipped.empty() && acceptsGzip(request.acceptEncoding)) {
        reply.headers.emplace_back("Vary", "Accept-Encoding");
        reply.headers.emplace_back("Content-Encoding", "gzip");
        reply.body = std::string(gzipped);
        return reply;
    }
    setBody(reply, std::move(html), request);
    return reply;
}

Reply ownFileReply(std::string_view name, std::string_view bytes, const RequestHeaders& request) {
    // FNV-1a over the bytes: the tag changes with every new build of the file.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    std::string tag = "\"" + hex(hash) + "\"";
    Reply reply;
    reply.headers.emplace_back("ETag", tag);
    // Own files may be reused for five minutes without asking; after that, the ETag lets the
    // browser get a 304.
    reply.headers.emplace_back("Cache-Control", "max-age=300");
    if (!request.ifNoneMatch.empty() && anyTagMatches(request.ifNoneMatch, tag)) {
        reply.status = 304;
        return reply;
    }
    reply.headers.emplace_back(kContentType, std::string(contentTypeOf(name)));
    setBody(reply, std::string(bytes), request);
    return reply;
}

Reply cdFileReply(OpenedFile file, std::string_view path, const RequestHeaders& request) {
    const struct stat& info = file.info();
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // The modification time is taken in nanoseconds, so two versions written within the same
    // second still get different tags.
    const std::int64_t nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const std::string tag = entityTag(size, nanoseconds);
    const std::time_t modified = info.st_mtim.tv_sec;

    Reply reply;
    reply.headers.emplace_back("ETag", tag);
    reply.headers.emplace_back("Last-Modified", formatHttpDate(modified));
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    // The disc does not change while it is served, but a folder can be updated: ask before reusing.
    reply.headers.emplace_back("Cache-Control", "no-cache");

    bool current = false;
    // If-None-Match wins over If-Modified-Since when both are sent, as HTTP requires.
    if (!request.ifNoneMatch.empty()) {
        current = anyTagMatches(request.ifNoneMatch, tag);
    } else if (!request.ifModifiedSince.empty()) {
        // The comparison is in whole seconds: modified is st_mtim.tv_sec, as coarse as an HTTP
        // date.
        std::optional<std::time_t> since = parseHttpDate(request.ifModifiedSince);
        // A date still to come is no date the client saw the file at (a wrong clock, a forged
        // header): ignored, or the file would look unchanged until then.
        current = since && *since <= std::time(nullptr) && modified <= *since;
    }
    if (current) {
        reply.status = 304;
        return reply;
    }

    reply.headers.emplace_back(kContentType, std::string(contentTypeOf(path)));
    ByteRange range;
    if (!request.range.empty()) {
        bool sameVersion = true;
        // For If-Range, a strong tag must equal this one exactly and a date must equal the
        // modification second. Otherwise, and also for an empty value, Range is ignored and the
        // whole file goes out with status 200.
        if (!request.ifRange.empty()) {
            std::string_view condition = trimmedFieldValue(request.ifRange);
            if (condition.empty()) {
                sameVersion = false;
            } else if (condition.front() == '"' || condition.substr(0, 2) == "W/") {
                sameVersion = condition == tag; // a weak tag never matches here
            } else {
                std::optional<std::time_t> date = parseHttpDate(condition);
                sameVersion = date && *date == modified;
            }
        }
        if (sameVersion)
            range = parseRange(request.range, size);
    }
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        Reply refused = errorReply(416);
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    reply.file = std::move(file);
    // For a part, bytes=0-99 of a 1000-byte file gives 206, offset 0 and Content-Range 'bytes
    // 0-99/1000'. Otherwise the length is the full size.
    if (range.kind == ByteRange::Kind::Part) {
        reply.status = 206;
        reply.offset = range.first;
        reply.length = range.length();
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                        std::to_string(range.last) + "/" + std::to_string(size));
    } else {
        reply.length = size;
    }
    return reply;
}

Reply errorReply(int status) {
    // Statuses not in the table keep the 404 title and text, but the reply still carries the
    // status that was asked for.
    const ErrorText* text = &kErrors[1];
    for (const ErrorText& known : kErrors)
        if (known.status == status)
            text = &known;
    Reply reply;
    reply.status = status;
    reply.headers.emplace_back(kContentType, "text/html; charset=utf-8");
    // no-store keeps an error page out of every cache.
    reply.headers.emplace_back("Cache-Control", "no-store");
    reply.body = std::string("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n") +
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                 std::to_string(status) + " " + text->title + "</title>\n</head>\n" +
                 "<body style=\"font: 14px Verdana, Arial, sans-serif; margin: 24px; color: #1E2A3A\">\n<h1 "
                 "style=\"font-size: 18px; color: #0B2350\">" +
                 text->title + "</h1>\n<p>" + text->text + "</p>\n<p><a href=\"/\" target=\"_top\">Voltar ao " +
                 "início do catálogo</a></p>\n</body>\n</html>\n";
    return reply;
}

// A 302 with the target both in Location and in a link, for clients that do not follow redirects.
Reply redirectReply(const std::string& location) {
    Reply reply;
    reply.status = 302;
    reply.headers.emplace_back("Location", location);
    reply.headers.emplace_back(kContentType, "text/html; charset=utf-8");
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.body = "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Documento</title></head>"
                 "<body><p><a href=\"" +
                 location + "\">Abrir o documento</a></p></body></html>\n";
    return reply;
}

} // namespace qelm::server
