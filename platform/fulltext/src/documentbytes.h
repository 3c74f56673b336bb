#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace qelm::fulltext {

// A document file's bytes, or why it cannot be read. The file is opened below the
// arvore folder without leaving it: a symbolic link (or a ".." part) that leads out of
// it is refused, so a CD whose folder holds a link to a file elsewhere on the machine
// never puts that file's text into its index. Only a regular file is read (a FIFO, a
// device or a folder is refused without being opened for reading, so none can hang the
// run), and only up to maxBytes.
struct DocumentBytes {
    std::optional<std::string> bytes;
    std::string failure; // when there are no bytes
};

DocumentBytes readDocumentBytes(const std::filesystem::path& arvore, const std::string& relative, std::size_t maxBytes);

// The size of the regular file below arvore, 0 when there is none: what reading it will
// hold in memory, known before it is read.
std::size_t documentSize(const std::filesystem::path& arvore, const std::string& relative);

// Where openat2 is missing (kernels before 5.6, some sandboxes), files are opened by this
// instead: the path resolved in full and checked to stay below the folder (EXDEV when it
// does not), then opened without following a link at its end. -1 and errno on failure.
int openResolvedBeneath(int folder, const std::string& relative, int flags);

} // namespace qelm::fulltext
