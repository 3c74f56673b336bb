#pragma once

#include <filesystem>
#include <string>

namespace qelm::office {

// The file: URL of a path (made absolute), every byte outside the unreserved
// set and "/" percent-encoded, so blanks, "#", "%" and accents survive.
std::string fileUrl(const std::filesystem::path& path);

} // namespace qelm::office
