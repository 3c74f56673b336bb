#include "fileurl.h"

#include <text/percent.h>

namespace qelm::office {

std::string fileUrl(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string written = (error ? path : absolute).lexically_normal().string();
    return "file://" + text::percentEncoded(written, text::PercentKeeps::UnreservedAndSlash);
}

std::optional<std::filesystem::path> filePathOfUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (!url.starts_with(kScheme))
        return std::nullopt;
    url.remove_prefix(kScheme.size());
    return std::filesystem::path(*text::percentDecoded(url, {.keepBrokenEscapes = true}));
}

} // namespace qelm::office
