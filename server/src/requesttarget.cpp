/*
 * Checks and splits a request target and percent-encodes and decodes its text, refusing NUL bytes
 * whether raw or encoded.
 */
#include <server/requesttarget.h>

#include <text/hexdigit.h>

namespace qelm::server {

// The checks run in order: length, leading '/', then each byte. A '%' needs two hex digits after
// it, so '/a%2' is BrokenEscape and '/a%00' is NulByte.
TargetProblem checkTarget(std::string_view target) {
    if (target.size() > kMaxTargetLength)
        return TargetProblem::TooLong;
    if (target.empty() || target.front() != '/')
        return TargetProblem::NotAPath;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '\0')
            return TargetProblem::NulByte;
        if (target[i] != '%')
            continue;
        if (i + 2 >= target.size() || qelm::text::hexDigitValue(target[i + 1]) < 0 ||
            qelm::text::hexDigitValue(target[i + 2]) < 0)
            return TargetProblem::BrokenEscape;
        if (target[i + 1] == '0' && target[i + 2] == '0')
            return TargetProblem::NulByte;
        i += 2;
    }
    return TargetProblem::None;
}

std::string_view targetPath(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// Returns empty when there is no '?', and also for a target that ends in '?'.
std::string_view targetQuery(std::string_view target) {
    std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

std::optional<std::string> percentDecode(std::string_view text, qelm::text::PercentDecoding rule) {
    std::optional<std::string> out = qelm::text::percentDecoded(text, rule);
    // A NUL in the decoded text makes the whole decoding fail, just as a failed decoding does.
    if (out && out->find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

std::string percentEncodePath(std::string_view path) {
    return qelm::text::percentEncoded(path, qelm::text::PercentKeeps::UnreservedAndSlash);
}

std::string percentEncodeComponent(std::string_view text) {
    return qelm::text::percentEncoded(text, qelm::text::PercentKeeps::Unreserved);
}

} // namespace qelm::server
