/*
 * Places a file under an edition root by walking its relative path one name at a time with
 * descriptors. Each folder is opened relative to the one before it, so none is reached through a
 * symbolic link. The final name is then hard-linked or copied into the last folder.
 */
#include <update/editionfolder.h>

#include "fileops.h"

#include <update/failure.h>
#include <update/manifest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::update {

namespace {

// The folder's descriptor, made when missing; never through a symbolic link.
int openFolder(int parent, const std::string& name, const std::string& shown) {
    // An existing name is accepted here; the open that follows decides whether it really is a
    // folder.
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
        failSystem("a pasta " + shown + " não pôde ser criada", errno);
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A symbolic link fails with ELOOP under O_NOFOLLOW, and a plain file fails with ENOTDIR
        // under O_DIRECTORY. Both would lead outside the edition, so they are refusals, not disk
        // failures.
        if (errno == ELOOP || errno == ENOTDIR)
            throw Refusal(shown + " não é uma pasta (link simbólico ou arquivo): nada é gravado fora da edição");
        failSystem("a pasta " + shown + " não pôde ser aberta", errno);
    }
    return fd;
}

} // namespace

void placeFile(const std::filesystem::path& root, const std::string& relative, const std::filesystem::path& source,
               Placement placement) {
    if (const std::string fault = pathFault(relative); !fault.empty())
        throw Refusal("\"" + relative + "\": " + fault);
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        failSystem("a pasta " + root.string() + " não pôde ser aberta", errno);
    std::size_t from = 0;
    // For "a/b/c" this opens a, then b inside it, and leaves c as the name to place.
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', from)) {
        int next = -1;
        try {
            next = openFolder(folder, relative.substr(from, slash - from), (root / relative.substr(0, slash)).string());
        } catch (...) {
            ::close(folder);
            throw;
        }
        ::close(folder);
        folder = next;
        from = slash + 1;
    }
    const std::string name = relative.substr(from);
    const std::string shown = (root / relative).string();
    ::unlinkat(folder, name.c_str(), 0);
    if (placement == Placement::Link && ::linkat(AT_FDCWD, source.c_str(), folder, name.c_str(), 0) == 0) {
        ::close(folder);
        return;
    }
    // Reached for Copy or when linking failed, for example across file systems. O_EXCL with
    // O_NOFOLLOW creates a fresh file and never writes through a link.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out =
        in < 0 ? -1 : ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = in < 0 || out < 0 ? errno : copyDescriptor(in, out);
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    // Removes a half-written copy so no wrong content stays at the name.
    if (error != 0 && out >= 0)
        ::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
    if (error != 0)
        failSystem("o arquivo " + shown + " não pôde ser gravado", error);
}

} // namespace qelm::update
