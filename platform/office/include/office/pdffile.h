#pragma once

#include <filesystem>

namespace qelm::office {

// A PDF counts only when it is whole: it starts with "%PDF" and ends with
// "%%EOF", possibly followed by white space. A file still being written, or cut
// short by a crash, fails this.
bool isCompletePdf(const std::filesystem::path& file);

} // namespace qelm::office
