#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::office {

// The file: URL of a path (made absolute), every byte outside the unreserved
// set and "/" percent-encoded, so blanks, "#", "%" and accents survive.
std::string fileUrl(const std::filesystem::path& path);

// The path of a file:// URL, percent-escapes decoded; none for another URL.
std::optional<std::filesystem::path> filePathOfUrl(std::string_view url);

} // namespace qelm::office
