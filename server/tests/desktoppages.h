#pragma once

// For the tests that hold the server's pages against the desktop viewer's: the
// viewer's page file with the server's paths in place of its two folders, and
// a snapshot of the CD folder, which the server only ever reads.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qelm::server::test {

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The desktop page as served: its system folder and CD folder (each ending in "/") are the site's root.
inline std::string asServed(const std::string& page, const std::string& systemPath, const std::string& cdPath) {
    return replaceAll(replaceAll(page, systemPath, "/"), cdPath, "/");
}

// A generated page as served, with the server's three additions taken out again: lang in the <html>
// tag, the viewport line after <head> and the link to its style sheet before </head>. A missing
// addition leaves a mark, so the page never equals the viewer's.
inline std::string withoutServerAdditions(std::string page) {
    for (const std::string addition :
         {" lang=\"pt-BR\"", "\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
          "<link rel=\"stylesheet\" href=\"/_qelm/paginas.css\">\n"}) {
        const std::size_t at = page.find(addition);
        if (at == std::string::npos)
            return "(missing: " + addition + ") " + page;
        page.erase(at, addition.size());
    }
    return page;
}

// Every file below a folder with its size, mode and modification time.
inline std::vector<std::string> snapshot(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        entries.push_back(entry.path().string() + " " + std::to_string(info.st_size) + " " +
                          std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                          std::to_string(info.st_mtim.tv_nsec));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace qelm::server::test
