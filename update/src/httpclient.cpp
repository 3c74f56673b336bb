/*
 * Downloads over HTTP(S) with libcurl into either a string in memory or a partial file on disk,
 * and follows redirects by hand so that they stay on the same server. HttpClient keeps a base URL.
 * fetch and download each fill a Transfer with the sink, the byte limit and the cancel flag, then
 * hand it to perform, which loops over redirect hops on one easy handle. The header, body and
 * progress callbacks all receive that Transfer: onHeader records the Content-Range start, onBody
 * checks the first body bytes with startBody and enforces the limit, and onProgress polls for
 * cancellation. When curl fails, raise turns the flags the callbacks set, then the curl code, into
 * a Refusal, Failure or Cancelled exception.
 */
#include <update/httpclient.h>

#include <update/failure.h>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::update {

namespace {

// perform throws when a redirect arrives on hop 5, so at most five redirects are followed, which
// is six requests in all.
constexpr int kMaxRedirects = 5;

void initCurl() {
    static std::once_flag once;
    // curl_global_init runs once per process however many clients are built, and call_once also
    // covers constructors that run at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Two URLs count as the same server only when scheme, lowercased host and port all match, so http
// and https on one host differ.
struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

// Returns an owned copy of the part, or an empty string when curl has no such part or fails;
// curl's buffer is released with curl_free.
std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}

// nullopt-like: an empty scheme when address is no http(s) URL.
Origin originOf(const std::string& address) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return {};
    Origin origin{urlPart(url.get(), CURLUPART_SCHEME), urlPart(url.get(), CURLUPART_HOST),
                  urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    for (char& c : origin.host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any other scheme yields the empty Origin, which the constructor rejects and which never
    // equals a real start origin.
    if (origin.scheme != "http" && origin.scheme != "https")
        return {};
    return origin;
}

// What one transfer writes to, and what it saw.
struct Transfer {
    // Set by perform; onBody reads the response status through it.
    CURL* curl = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Memory sink, or a file when fd >= 0.
    std::string* memory = nullptr;
    // -1 selects the memory sink.
    int fd = -1;
    // For downloads this starts at the partial file's size and is also where the Range request
    // begins.
    std::uint64_t offset = 0; // bytes in the sink
    // No body may push offset past this: maxBytes for fetch, the expected file size for download.
    std::uint64_t limit = 0;
    // Called with the new offset after each stored chunk; may be null or hold an empty function.
    const std::function<void(std::uint64_t)>* received = nullptr;
    // The current response.
    long long rangeStart = -1;
    // Cleared at each status line, so startBody runs once for each response.
    bool bodyStarted = false;
    // Why the transfer was stopped from our side.
    bool overflow = false;
    bool rangeMismatch = false;
    // errno of a failed write, seek or truncate, or ENOSPC when write stored nothing.
    int diskError = 0;
};

// curl calls this once per header line, including the status line. A line starting with "HTTP/"
// begins a new response, so the range state from an earlier response is cleared. Content-Range is
// matched case-insensitively, and the number after "bytes " is the first offset: "Content-Range:
// bytes 1000-1999/2000" sets rangeStart to 1000.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->rangeStart = -1;
        transfer->bodyStarted = false;
    } else if (line.size() > 14 && strncasecmp(line.c_str(), "content-range:", 14) == 0) {
        const std::size_t bytes = line.find("bytes ");
        if (bytes != std::string::npos)
            transfer->rangeStart = std::strtoll(line.c_str() + bytes + 6, nullptr, 10);
    }
    // Returning the full length tells curl the line was consumed; any other value aborts the
    // transfer.
    return size * count;
}

// The first bytes of a file response: a range that starts where the partial
// file ends goes on; a whole file (200) starts the file over.
bool startBody(Transfer& transfer, long code) {
    transfer.bodyStarted = true;
    // A memory sink takes any body as it comes.
    if (transfer.fd < 0)
        return true;
    if (code == 206) {
        // A 206 is accepted only when it starts exactly at the bytes already on disk. For example,
        // with a 1000-byte partial file a reply of "bytes 0-..." sets rangeMismatch, and the zero
        // return aborts the transfer.
        if (transfer.rangeStart != static_cast<long long>(transfer.offset)) {
            transfer.rangeMismatch = true;
            return false;
        }
        return true;
    }
    // Any other status is the whole file from byte 0, so existing partial bytes are dropped and
    // the write position is rewound before the new body is stored.
    if (transfer.offset > 0) {
        if (::ftruncate(transfer.fd, 0) != 0 || ::lseek(transfer.fd, 0, SEEK_SET) != 0) {
            transfer.diskError = errno;
            return false;
        }
        transfer.offset = 0;
    }
    return true;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    long code = 0;
    // The status is read for each chunk so that redirect bodies can be skipped; FAILONERROR keeps
    // 4xx and 5xx bodies from ever arriving here.
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 300 && code < 400)
        return bytes; // the body of a redirect is not the file
    // Returning 0 makes curl stop with a write error, and raise then reports the reason from the
    // Transfer flags.
    if (!transfer->bodyStarted && !startBody(*transfer, code))
        return 0;
    // Nothing from an oversized chunk is stored. For example, with limit 2000, offset 1500 and a
    // 600-byte chunk, 2100 > 2000 sets overflow.
    if (transfer->offset + bytes > transfer->limit) {
        transfer->overflow = true;
        return 0;
    }
    if (transfer->memory) {
        transfer->memory->append(data, bytes);
    } else {
        // Short writes are continued and EINTR is retried; a write that stores zero bytes is
        // treated as a full disk.
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t written = ::write(transfer->fd, data + done, bytes - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                transfer->diskError = written < 0 ? errno : ENOSPC;
                return 0;
            }
            done += static_cast<std::size_t>(written);
        }
    }
    // offset advances only after the whole chunk is stored, so it always equals the bytes in the
    // sink.
    transfer->offset += bytes;
    if (transfer->received && *transfer->received)
        (*transfer->received)(transfer->offset);
    return bytes;
}

// A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK. Because NOPROGRESS is off,
// this is polled even while no data flows.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

// Our own stop reasons are checked first because curl reports all of them only as a write or abort
// error; after that the curl code chooses the message. An abort without the cancel flag set falls
// through to the generic Failure.
[[noreturn]] void raise(const Transfer& transfer, CURLcode code, const std::string& url, long stallSeconds,
                        const char* errorText) {
    if (transfer.overflow)
        throw Refusal(url + " manda mais bytes do que o manifesto diz (um arquivo maior ou sem fim)");
    if (transfer.rangeMismatch)
        throw Failure(url + ": o servidor mandou outra parte do arquivo que a pedida");
    if (transfer.diskError != 0)
        failSystem("o arquivo baixado não pôde ser gravado", transfer.diskError);
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.cancel && transfer.cancel->load())
        throw Cancelled();
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw Failure(url + ": o servidor parou de mandar dados (" + std::to_string(stallSeconds) +
                      " s sem nada); a próxima execução continua de onde parou");
    if (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
        throw Failure(url + ": a conexão caiu no meio do arquivo; a próxima execução continua de onde parou");
    // Certificate and TLS failures become a Refusal rather than a retryable Failure.
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CONNECT_ERROR)
        throw Refusal(url + ": o certificado do servidor não foi aceito (" + errorText + ")");
    if (code == CURLE_FILESIZE_EXCEEDED)
        throw Refusal(url + " é maior do que o manifesto diz");
    // curl's detailed error buffer is used when it was filled, and the generic text for the code
    // otherwise.
    throw Failure(url + ": " + (errorText[0] ? errorText : curl_easy_strerror(code)));
}

} // namespace

HttpClient::HttpClient(const std::string& baseUrl, HttpSettings settings, const std::atomic<bool>* cancel)
    : m_base(baseUrl), m_settings(settings), m_cancel(cancel) {
    initCurl();
    if (originOf(m_base).scheme.empty())
        throw Refusal("o endereço \"" + baseUrl + "\" não é um endereço http:// ou https://");
    if (m_base.back() != '/')
        m_base += '/';
}

namespace {

// One easy handle serves every hop. curl_easy_reset clears the previous hop's options, so each
// request is set up from scratch. Every redirect target must have the same origin as the start
// URL.
void perform(Transfer& transfer, const std::string& start, const HttpSettings& settings, const std::string& range) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw Failure("a biblioteca de rede não pôde ser iniciada");
    transfer.curl = curl.get();
    const Origin origin = originOf(start);
    std::string url = start;
    char errorText[CURL_ERROR_SIZE] = "";
    for (int hop = 0;; ++hop) {
        CURL* c = curl.get();
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here rather than by curl, so that each hop is checked for same
        // origin and gets the Range header again.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Statuses of 400 and above become curl errors, so their bodies never reach the sink.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.connectSeconds);
        // The transfer is aborted after stallSeconds at under 1 byte per second, which surfaces as
        // CURLE_OPERATION_TIMEDOUT.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "qelmupdate/1");
        // A null encoding sends no Accept-Encoding and turns off decoding, so the bytes counted
        // are the raw body.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        // Only downloads with bytes already on disk ask for a range; for example, offset 1000
        // sends "Range: bytes=1000-".
        if (!range.empty() && transfer.offset > 0)
            curl_easy_setopt(c, CURLOPT_RANGE, (std::to_string(transfer.offset) + "-").c_str());
        // Cleared for each hop so that an earlier hop's message is never reported.
        errorText[0] = '\0';
        const CURLcode code = curl_easy_perform(c);
        if (code != CURLE_OK)
            raise(transfer, code, url, settings.stallSeconds, errorText);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // Anything other than a 3xx has already gone through the body callbacks, so the transfer
        // is finished.
        if (status < 300 || status >= 400)
            return;
        char* location = nullptr;
        // curl fills REDIRECT_URL with the resolved Location even though it is not following it.
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (!location)
            throw Failure(url + ": o servidor respondeu " + std::to_string(status) + " sem dizer para onde");
        if (!(originOf(location) == origin))
            throw Refusal(url + " redireciona para outro servidor (" + location +
                          "); só se aceita o mesmo servidor do endereço da atualização");
        if (hop >= kMaxRedirects)
            throw Failure(url + ": redirecionamentos demais");
        url = location;
    }
}

} // namespace

std::string HttpClient::fetch(const std::string& relative, std::size_t maxBytes) const {
    std::string body;
    Transfer transfer;
    transfer.cancel = m_cancel;
    transfer.memory = &body;
    transfer.limit = maxBytes;
    // An empty range argument means no Range header is ever sent.
    perform(transfer, m_base + relative, m_settings, {});
    return body;
}

void HttpClient::download(const std::string& relative, const std::filesystem::path& partial, std::uint64_t size,
                          const std::function<void(std::uint64_t)>& received) const {
    // O_NOFOLLOW refuses a symlink at the partial path. An existing file is opened without
    // truncation, so its bytes can be resumed.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        failSystem("o arquivo " + partial.string() + " não pôde ser criado", errno);
    struct stat status {};
    ::fstat(fd, &status);
    Transfer transfer;
    transfer.cancel = m_cancel;
    transfer.fd = fd;
    transfer.limit = size;
    transfer.received = &received;
    transfer.offset = static_cast<std::uint64_t>(status.st_size);
    // A partial file larger than the expected size cannot be a prefix of it. When truncating it
    // succeeds, the download starts from byte 0.
    if (transfer.offset > size && ::ftruncate(fd, 0) == 0)
        transfer.offset = 0; // more than the file can hold: not a part of it
    ::lseek(fd, static_cast<off_t>(transfer.offset), SEEK_SET);
    try {
        // A complete partial file needs no request. Size 0 is still fetched, so that any body byte
        // at all overflows the limit of 0.
        if (transfer.offset < size || size == 0)
            perform(transfer, m_base + relative, m_settings, "range");
    } catch (...) {
        ::close(fd);
        throw;
    }
    // The data is flushed before close so it survives a crash, and errno is saved before close can
    // change it.
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!flushed)
        failSystem("o arquivo " + partial.string() + " não pôde ser gravado", error);
    // A response that ends short without any curl error still fails; for example, 1500 of 2000
    // bytes stay on disk to resume from.
    if (transfer.offset < size)
        throw Failure(m_base + relative + ": o servidor mandou " + std::to_string(transfer.offset) + " de " +
                      std::to_string(size) + " bytes; a próxima execução continua de onde parou");
}

} // namespace qelm::update
