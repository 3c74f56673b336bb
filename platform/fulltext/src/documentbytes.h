#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qelm::fulltext {

// A document file's bytes, or why it cannot be read. Only a regular file is read (a
// FIFO, a device or a folder is refused without being opened for reading, so none can
// hang the run), and only up to kMaxDocumentBytes.
struct DocumentBytes {
    std::optional<std::string> bytes;
    std::string failure; // when there are no bytes
};

inline constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 30;

DocumentBytes readDocumentBytes(const std::filesystem::path& file);

} // namespace qelm::fulltext
