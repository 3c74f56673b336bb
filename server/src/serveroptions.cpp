/*
 * Turns the command line into ServerOptions: exactly one CD folder operand, plus an optional
 * listen address, thread and per-address limits, log file and format, and a CORS origin. Each
 * option given overrides the default held in ServerOptions. Any bad value throws UsageError with a
 * message that names the option.
 */
#include <server/serveroptions.h>

#include <cli/options.h>

#include <arpa/inet.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace qelm::server {

namespace {

unsigned positiveNumber(std::string_view option, const std::string& text, unsigned maximum) {
    // The accepted range is 1 to maximum, as passed to cli::wholeNumber.
    return static_cast<unsigned>(cli::wholeNumber(option, text, 1, maximum));
}

void parseListen(const std::string& text, ServerOptions& options) {
    std::string host;
    std::string port;
    // A bracketed host must be followed by ']:' and the port, so '[::1]:8080' gives host '::1' and
    // port '8080'.
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw UsageError("--listen quer [IPV6]:PORTA, não '" + text + "'");
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        if (colon == std::string::npos)
            throw UsageError("--listen quer ENDEREÇO:PORTA, não '" + text + "'");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host == "localhost")
        host = "127.0.0.1";
    unsigned char buffer[16];
    // A colon in the host picks IPv6. The 16-byte buffer fits either address, and only numeric
    // addresses pass, with 'localhost' mapped above.
    bool ipv6 = host.find(':') != std::string::npos;
    if (::inet_pton(ipv6 ? AF_INET6 : AF_INET, host.c_str(), buffer) != 1)
        throw UsageError("--listen quer um endereço numérico (127.0.0.1, 0.0.0.0, [::1]), não '" + host + "'");
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Port 0 passes, for a free port. '+80', '80x', an empty port or anything above 65535 is
    // refused.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535)
        throw UsageError("--listen quer uma porta de 0 a 65535, não '" + port + "'");
    options.address = host;
    options.port = static_cast<std::uint16_t>(value);
}

LogFormat logFormat(const std::string& name) {
    if (name == "combinado")
        return LogFormat::Combined;
    if (name == "comum")
        return LogFormat::Common;
    if (name == "json")
        return LogFormat::Json;
    throw UsageError("--log-format quer combinado, comum ou json, não '" + name + "'");
}

// One origin, as browsers compare it: a scheme, a host and maybe a port; no "*", no path.
std::string corsOrigin(const std::string& origin) {
    const bool web = origin.starts_with("http://") || origin.starts_with("https://");
    if (!web || origin.find_first_of("/", origin.find("//") + 2) != std::string::npos ||
        origin.find_first_of(" \t\r\n*,") != std::string::npos)
        throw UsageError("--cors quer uma origem como https://intranet.example, não '" + origin + "'");
    return origin;
}

} // namespace

std::string ServerOptions::hostPort(std::uint16_t actualPort) const {
    // IPv6 addresses get brackets, so '::1' with port 8080 gives '[::1]:8080'.
    return (isIpv6() ? "[" + address + "]" : address) + ":" + std::to_string(actualPort);
}

ServerOptions parseOptions(const std::vector<std::string>& args) {
    const cli::ParsedOptions given = cli::parseOptions(
        args, 0, {{"--listen"}, {"--threads"}, {"--per-ip"}, {"--log"}, {"--log-format"}, {"--cors"}});
    // A second operand is named in the error; a missing or empty operand gives 'falta a pasta do
    // CD'.
    if (given.operands().size() > 1)
        throw UsageError("uma só pasta do CD, não também '" + given.operands()[1] + "'");
    if (given.operands().empty() || given.operands()[0].empty())
        throw UsageError("falta a pasta do CD");
    ServerOptions options;
    options.cdDir = given.operands()[0];
    if (std::optional<std::string> listen = given.value("--listen"))
        parseListen(*listen, options);
    if (std::optional<std::string> threads = given.value("--threads"))
        options.threads = positiveNumber("--threads", *threads, 256);
    if (std::optional<std::string> perIp = given.value("--per-ip"))
        options.perIp = positiveNumber("--per-ip", *perIp, 10000);
    if (std::optional<std::string> log = given.value("--log")) {
        if (log->empty())
            throw UsageError("--log quer um arquivo, ou '-' para a saída de erros");
        options.log = *log;
    }
    if (std::optional<std::string> format = given.value("--log-format"))
        options.logFormat = logFormat(*format);
    if (std::optional<std::string> origin = given.value("--cors"))
        options.cors = corsOrigin(*origin);
    return options;
}

} // namespace qelm::server
