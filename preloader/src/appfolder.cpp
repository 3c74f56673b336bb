#include <preloader/appfolder.h>

#include <shell/folders.h>

#include <filesystem>
#include <system_error>

namespace qelm::preloader {

namespace {

constexpr char kSep = shell::kDirSep;

// The folders the program was built in, whose CD tree lies one level down.
const std::string kDevelopmentFolders[] = {
    "C:/Documents and Settings/admin/Meus documentos/ORVET Projet/Fontes da ORVET/QELMCD-ROM/",
    "D:/Fontes/QELMCD-ROM/",
};
constexpr const char* kDevelopmentCdFolder = "ORVET";

// Every doubled separator made single, in one pass from the left.
std::string singleSeparators(const std::string& text) {
    const std::string doubled{kSep, kSep};
    std::string result;
    std::string::size_type from = 0;
    for (std::string::size_type at = text.find(doubled); at != std::string::npos; at = text.find(doubled, from)) {
        result.append(text, from, at - from).push_back(kSep);
        from = at + doubled.size();
    }
    return result.append(text, from, std::string::npos);
}

// "//host/share/": the doubled separator in front is part of the name.
bool isNetworkPath(const std::string& text) {
    return text.size() > 2 && text[0] == kSep && text[1] == kSep && text[2] != kSep;
}

} // namespace

std::string programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path().string();
}

std::string applicationFolder(const std::string& folder) {
    std::string result = folder + kSep;
    for (const std::string& development : kDevelopmentFolders) {
        if (result == development)
            result += std::string(kDevelopmentCdFolder) + kSep;
    }
    if (result.find(std::string{kSep, kSep}) != std::string::npos && !isNetworkPath(result))
        result = singleSeparators(result);
    return result;
}

} // namespace qelm::preloader
