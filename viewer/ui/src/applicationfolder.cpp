#include <viewerui/applicationfolder.h>

#include <shell/folders.h>

namespace qelm::viewerui {

namespace {

constexpr char kSep = shell::kDirSep;

// The folders the program was developed in, whose CD content lies in their
// subfolder "ORVET"; compared exactly, case included.
const std::string kDevelopmentFolders[] = {
    "C:/Fontes/Fontes da ORVET/QELMCD-ROM/",
    "D:/Fontes/QELMCD-ROM/",
};

// A folder that already ends in the separator (the root) gets it doubled by
// the first step; a short text with a doubled separator loses its last one.
std::string rootRepair(std::string path) {
    if (path.find(std::string{kSep, kSep}) != std::string::npos && path.size() <= 4)
        path.pop_back();
    return path;
}

} // namespace

std::string applicationFolder(const std::string& programFolder) {
    std::string path = programFolder + kSep;
    for (const std::string& development : kDevelopmentFolders)
        if (path == development)
            path += std::string("ORVET") + kSep;
    return rootRepair(path);
}

std::string restartFolder(const std::string& programFolder) {
    return rootRepair(programFolder + kSep);
}

} // namespace qelm::viewerui
