#include <server/requesttarget.h>

#include <text/hexdigit.h>

namespace qelm::server {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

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

std::string_view targetQuery(std::string_view target) {
    std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = qelm::text::hexDigitValue(text[i + 1]);
            int low = qelm::text::hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return std::nullopt;
        out += c;
    }
    return out;
}

namespace {

std::string percentEncode(std::string_view text, bool keepSlash) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

} // namespace

std::string percentEncodePath(std::string_view path) {
    return percentEncode(path, true);
}

std::string percentEncodeComponent(std::string_view text) {
    return percentEncode(text, false);
}

} // namespace qelm::server
