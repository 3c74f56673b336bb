#pragma once

#include <server/accesslog.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelm::server {

// qelmserve [--listen ADDR:PORT] [--threads N] [--per-ip N] [--log FILE] [--log-format F] [--cors ORIGIN] CD_DIR
struct ServerOptions {
    std::string address = "127.0.0.1"; // numeric IPv4 or IPv6 (without brackets)
    std::uint16_t port = 8080;         // 0: any free port
    unsigned threads = 0;              // 0: one per processor, at least two
    unsigned perIp = 8;                // connections at once from one client address
    std::string log;                   // empty: no access log; "-": standard error
    LogFormat logFormat = LogFormat::Combined;
    std::string cors; // the one origin whose pages may read the JSON interface; empty: none
    std::string cdDir;

    bool isIpv6() const { return address.find(':') != std::string::npos; }
    // "127.0.0.1:8080", "[::1]:8080"
    std::string hostPort(std::uint16_t actualPort) const;
};

class UsageError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: qelmserve [--listen ADDR:PORT] [--threads N] [--per-ip N] [--log FILE] [--log-format F] [--cors ORIGIN] "
    "CD_DIR\n"
    "  --listen ADDR:PORT  address to serve on (default 127.0.0.1:8080; 0.0.0.0:8080 opens it to\n"
    "                      the network; [::1]:8080 for IPv6; port 0 picks a free port)\n"
    "  --threads N         threads answering requests, and as many generating pages (default: one\n"
    "                      per processor, at least 2)\n"
    "  --per-ip N          connections at once from one client address (default 8)\n"
    "  --log FILE          access log, one line per request ('-' for standard error; default off)\n"
    "  --log-format F      combinado (the combined log format, default), comum (the common one) or json\n"
    "  --cors ORIGIN       lets pages of ORIGIN (https://intranet.example) read /api/v1/ (default: no origin)\n";

// The options of the words after the program's name; throws UsageError.
ServerOptions parseOptions(const std::vector<std::string>& args);

} // namespace qelm::server
