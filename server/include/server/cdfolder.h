#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::server {

// A file of the CD folder opened for reading, with what its answer needs.
// Owns the descriptor until release() hands it on.
class OpenedFile final {
public:
    OpenedFile() = default;
    OpenedFile(int fd, const struct stat& info) : m_fd(fd), m_info(info) {}
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    ~OpenedFile();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release();
    const struct stat& info() const { return m_info; }

private:
    int m_fd = -1;
    struct stat m_info {};
};

// How a decoded address path fared in the CD folder.
enum class FileLookup {
    Found,
    NotFound, // no such file, a folder (there are no listings), a hidden name, or a link leading out
    BadPath,  // "." or ".." segments, a backslash: never a file of the CD whatever the folder holds
};

// The CD folder as the server hands out its files: read-only, nothing
// outside it, no folder listings.
class CdFolder final {
public:
    // Throws std::runtime_error when the folder does not exist.
    explicit CdFolder(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_root; }

    // Opens the file of a decoded address path ("/arvore/01/010100/et010101.pdf").
    FileLookup open(std::string_view decodedPath, OpenedFile& file) const;

private:
    std::filesystem::path m_root; // without links, as the kernel resolves it
};

} // namespace qelm::server
