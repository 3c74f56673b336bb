#include <server/serveroptions.h>

#include <arpa/inet.h>

#include <charconv>

namespace qelm::server {

namespace {

unsigned positiveNumber(const std::string& option, const std::string& text, unsigned maximum) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > maximum)
        throw UsageError(option + " wants a whole number from 1 to " + std::to_string(maximum) + ", not '" + text +
                         "'");
    return value;
}

void parseListen(const std::string& text, ServerOptions& options) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw UsageError("--listen wants [IPV6]:PORT, not '" + text + "'");
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        if (colon == std::string::npos)
            throw UsageError("--listen wants ADDR:PORT, not '" + text + "'");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host == "localhost")
        host = "127.0.0.1";
    unsigned char buffer[16];
    bool ipv6 = host.find(':') != std::string::npos;
    if (::inet_pton(ipv6 ? AF_INET6 : AF_INET, host.c_str(), buffer) != 1)
        throw UsageError("--listen wants a numeric address (127.0.0.1, 0.0.0.0, [::1]), not '" + host + "'");
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535)
        throw UsageError("--listen wants a port from 0 to 65535, not '" + port + "'");
    options.address = host;
    options.port = static_cast<std::uint16_t>(value);
}

} // namespace

std::string ServerOptions::hostPort(std::uint16_t actualPort) const {
    return (isIpv6() ? "[" + address + "]" : address) + ":" + std::to_string(actualPort);
}

ServerOptions parseOptions(const std::vector<std::string>& args) {
    ServerOptions options;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(word + " wants a value");
            return args[++i];
        };
        if (word == "--listen") {
            parseListen(value(), options);
        } else if (word == "--threads") {
            options.threads = positiveNumber(word, value(), 256);
        } else if (word == "--per-ip") {
            options.perIp = positiveNumber(word, value(), 10000);
        } else if (word == "--log") {
            options.log = value();
            if (options.log.empty())
                throw UsageError("--log wants a file, or '-' for standard error");
        } else if (word == "--log-format") {
            const std::string& format = value();
            if (format == "combinado")
                options.logFormat = LogFormat::Combined;
            else if (format == "comum")
                options.logFormat = LogFormat::Common;
            else if (format == "json")
                options.logFormat = LogFormat::Json;
            else
                throw UsageError("--log-format wants combinado, comum or json, not '" + format + "'");
        } else if (word == "--cors") {
            options.cors = value();
            // One origin, as browsers compare it: a scheme, a host and maybe a port; no "*", no path.
            const bool web = options.cors.rfind("http://", 0) == 0 || options.cors.rfind("https://", 0) == 0;
            if (!web || options.cors.find_first_of("/", options.cors.find("//") + 2) != std::string::npos ||
                options.cors.find_first_of(" \t\r\n*,") != std::string::npos)
                throw UsageError("--cors wants one origin such as https://intranet.example, not '" + options.cors +
                                 "'");
        } else if (word.size() > 1 && word.front() == '-') {
            throw UsageError("unknown option " + word);
        } else if (haveFolder) {
            throw UsageError("one CD folder only, not also '" + word + "'");
        } else {
            options.cdDir = word;
            haveFolder = true;
        }
    }
    if (!haveFolder || options.cdDir.empty())
        throw UsageError("no CD folder given");
    return options;
}

} // namespace qelm::server
