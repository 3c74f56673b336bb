#pragma once

// Fetching a package's files over HTTP or HTTPS (libcurl): the system's
// certificates, redirects followed only to the same scheme, host and port,
// a bound on connecting and on a transfer that stalls, and a bound on the
// bytes taken, so that a server can neither send a file larger than its
// manifest says nor send without end.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qelm::update {

struct HttpSettings {
    long connectSeconds = 30;
    // A transfer that receives nothing for this long is given up.
    long stallSeconds = 60;
};

class HttpClient final {
public:
    // Throws Refusal for an address that is not http:// or https://.
    HttpClient(const std::string& baseUrl, HttpSettings settings, const std::atomic<bool>* cancel = nullptr);

    const std::string& baseUrl() const { return m_base; }

    // The resource at baseUrl + relative, at most maxBytes. Throws Failure
    // (network), Refusal (larger than maxBytes, redirect elsewhere, bad
    // certificate) or Cancelled.
    std::string fetch(const std::string& relative, std::size_t maxBytes) const;

    // Brings the file at baseUrl + relative into partial, going on from the
    // bytes partial holds already (a range request); a server that answers a
    // range with the whole file starts the file over. Stops with Refusal when
    // more than size bytes come, with Failure when the transfer ends short
    // (partial keeps what came, for the next run). received is told the
    // bytes written so far.
    void download(const std::string& relative, const std::filesystem::path& partial, std::uint64_t size,
                  const std::function<void(std::uint64_t)>& received) const;

private:
    std::string m_base;
    HttpSettings m_settings;
    const std::atomic<bool>* m_cancel;
};

} // namespace qelm::update
