#pragma once

#include <server/accesslog.h>

#include <cli/usageerror.h>

#include <cstdint>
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

// A command line qelmserve cannot take; the text says why.
using UsageError = cli::UsageError;

// The options of the words after the program's name; throws UsageError.
ServerOptions parseOptions(const std::vector<std::string>& args);

} // namespace qelm::server
