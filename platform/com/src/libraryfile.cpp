/*
 * Inspects a library file before it is loaded and returns a text describing what is wrong, or an
 * empty text when no problem is found. libraryFileProblem opens the path without blocking,
 * requires a regular file starting with the ELF magic, and picks the 32- or 64-bit layout.
 * checkHeaders then reads the program header table and checks that it and each loadable segment
 * lie inside the file.
 */
#include <com/libraryfile.h>

#include <shell/filedescriptor.h>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qelm::com {

using shell::FileDescriptor;

namespace {

// Reads exactly size bytes at offset, looping over short reads and retrying on EINTR; end of file
// or any other error gives false.
bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Whether [offset, offset + length) lies inside a file of size bytes, without overflow.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    // Subtracting instead of adding avoids wraparound: offset 10, length 2^64-1, size 100 fails
    // because 2^64-1 exceeds 90, whereas offset + length would wrap to 9 and pass.
    return offset <= size && length <= size - offset;
}

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

template <class Header, class ProgramHeader> std::string checkHeaders(int fd, std::uint64_t size) {
    Header header{};
    if (size < sizeof header || !readAt(fd, &header, sizeof header, 0))
        return "is truncated: its ELF header is incomplete";
    if (header.e_phnum == 0)
        return "has no program headers";
    if (header.e_phentsize != sizeof(ProgramHeader))
        return "has program headers of an unknown size";
    // PN_XNUM means the real count is stored elsewhere, and only the header's count is read here.
    if (header.e_phnum == PN_XNUM)
        return "has more program headers than the loader reads";
    // Widened to 64 bits before multiplying, so the two header fields cannot overflow their
    // product.
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * header.e_phentsize;
    if (!inside(header.e_phoff, tableSize, size))
        return "is truncated: its program headers end past the end of the file";
    std::vector<ProgramHeader> programs(header.e_phnum);
    if (!readAt(fd, programs.data(), tableSize, header.e_phoff))
        return "cannot be read whole";
    // Only PT_LOAD segments are checked; their file bytes must all be present for the mapping to
    // be backed by the file.
    for (const ProgramHeader& program : programs)
        if (program.p_type == PT_LOAD && !inside(program.p_offset, program.p_filesz, size))
            return "is truncated: a loadable segment ends past the end of the file (" + std::to_string(size) +
                   " bytes)";
    return {};
}

} // namespace

std::string libraryFileProblem(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of
    // waiting for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // errno is read before anything else can overwrite it.
    if (fd.get() < 0)
        return "cannot be opened: " + std::string(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return "cannot be examined: " + std::string(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return std::string("is not a regular file (") + kindOf(info.st_mode) + ")";
    const auto size = static_cast<std::uint64_t>(info.st_size);
    unsigned char ident[EI_NIDENT] = {};
    if (size < EI_NIDENT || !readAt(fd.get(), ident, EI_NIDENT, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return "is not an ELF library";
    if (ident[EI_CLASS] == ELFCLASS64)
        return checkHeaders<Elf64_Ehdr, Elf64_Phdr>(fd.get(), size);
    if (ident[EI_CLASS] == ELFCLASS32)
        return checkHeaders<Elf32_Ehdr, Elf32_Phdr>(fd.get(), size);
    return "is an ELF file of an unknown class";
}

} // namespace qelm::com
