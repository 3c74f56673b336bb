#include "fileurl.h"

namespace qelm::office {

std::string fileUrl(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When absolute() fails, the path is used as given. Either way, lexically_normal removes "."
    // and "name/.." parts.
    const std::string text = (error ? path : absolute).lexically_normal().string();
    std::string url = "file://";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += c;
        } else {
            // Any other byte becomes '%' followed by its high and low nibble in hex, so byte 0x20
            // gives "%20".
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

std::optional<std::filesystem::path> filePathOfUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (!url.starts_with(kScheme))
        return std::nullopt;
    url.remove_prefix(kScheme.size());
    auto hexValue = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // A '%' without two hex digits after it is copied as it stands. The bound i + 2 < size
        // still admits an escape that ends the URL, such as "%41" at its end.
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return std::filesystem::path(path);
}

} // namespace qelm::office
