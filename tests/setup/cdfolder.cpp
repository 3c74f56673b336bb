#include "cdfolder.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace setuptest {

namespace fs = std::filesystem;

namespace {

constexpr const char* kViewerScript =
    "#!/bin/sh\n"
    "printf '%s hidden=%s\\n' \"$0\" \"${QELM_HIDDEN:-}\" >> \"$QELM_ROOT/viewer-starts\"\n";

void copyProgram(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

} // namespace

void assembleCd(const fs::path& folder, const CdContent& content) {
    fs::create_directories(folder);
    copyProgram(QELM_SETUP, folder / "setup");
    copyProgram(QELM_AR500PTB, folder / "utils" / "ar500ptb");
    if (content.registrationTool)
        copyProgram(QELM_REGSVR32, folder / "rgsvr.swd");
    if (content.library)
        copyProgram(QELM_SUPPORT_LIBRARY, folder / "halvik.so");
    if (content.catalogue) {
        const fs::path catalogue = folder / "dbqelmcd.swd";
        writeFile(catalogue, catalogueBytes('C'));
        setModifiedTime(catalogue, kCatalogueTime);
        // Files on a CD are read-only.
        fs::permissions(catalogue, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const fs::path viewer = folder / "qelmview";
    writeFile(viewer, kViewerScript);
    fs::permissions(viewer, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string catalogueBytes(char seed) {
    std::string bytes(kCatalogueSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

std::string readFile(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output << bytes;
    if (!output.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::time_t modifiedTime(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return -1;
    return status.st_mtim.tv_sec;
}

void setModifiedTime(const fs::path& file, std::time_t time) {
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot date " + file.string());
}

unsigned long long inode(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace setuptest
