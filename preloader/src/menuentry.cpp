#include <preloader/menuentry.h>

#include <preloader/cdfiles.h>

#include <shell/folders.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qelm::preloader {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryPrefix = "talvora-catalogo-";
// The key that names the folder an entry was written for.
constexpr const char* kFolderKey = "X-Talvora-Pasta=";
constexpr const char* kIcon = "imagens/emblema.png";

// A value of a desktop entry: its escapes for backslash and control characters.
std::string entryValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

// The program as one quoted argument of Exec: the characters the launcher
// would read as quoting or expansion are escaped, and "%" is doubled so that
// no field code is taken from a folder's name.
std::string execArgument(const std::string& program) {
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return entryValue(quoted + "\"");
}

// The folder key's value read back: the escapes of entryValue undone.
std::string unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return text;
}

// The folder an entry of ours was written for; empty for any other file.
std::string entryFolder(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(kFolderKey))
            return unescaped(line.substr(std::string(kFolderKey).size()));
    return {};
}

bool isOurEntry(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with(kEntryPrefix) && file.extension() == ".desktop";
}

void removeStaleEntries(const fs::path& applications) {
    std::error_code error;
    for (fs::directory_iterator it(applications, error), end; !error && it != end; it.increment(error)) {
        if (!isOurEntry(it->path()))
            continue;
        const std::string folder = entryFolder(it->path());
        if (folder.empty() || holdsCatalogue(folder))
            continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

} // namespace

fs::path applicationsFolder() {
    return shell::dataHomeFolder() / "applications";
}

std::string menuEntryName(const std::string& appFolder) {
    // FNV-1a: the same name for the same folder on every run and every build.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : appFolder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kEntryPrefix) + hex + ".desktop";
}

std::string menuEntryText(const std::string& appFolder) {
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Version=1.4\n"
         << "Name=Talvora\n"
         << "GenericName=Catálogo técnico de engenharia\n"
         << "Comment=Especificações técnicas, desenhos padrão e preços de serviços e materiais\n"
         << "Exec=" << execArgument(appFolder + kViewer) << "\n"
         << "Path=" << entryValue(appFolder) << "\n"
         << "Icon=" << entryValue(appFolder + kIcon) << "\n"
         << "Terminal=false\n"
         << "Categories=Office;\n"
         << "Keywords=catálogo;especificações;preços;materiais;engenharia;\n"
         << kFolderKey << entryValue(appFolder) << "\n";
    return text.str();
}

bool holdsCatalogue(const std::string& appFolder) {
    const fs::path folder(appFolder);
    std::error_code error;
    return fs::is_regular_file(folder / kCatalogue, error) && ::access((folder / kViewer).c_str(), X_OK) == 0;
}

void updateMenuEntries(const std::string& appFolder, const fs::path& applications) {
    std::error_code error;
    fs::create_directories(applications, error);
    if (error)
        throw std::runtime_error("a pasta do menu " + applications.string() +
                                 " não pôde ser criada: " + error.message());
    removeStaleEntries(applications);
    // Written beside its place and renamed in, so the menu never reads half an entry.
    const fs::path entry = applications / menuEntryName(appFolder);
    const fs::path partial = entry.string() + ".part";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << menuEntryText(appFolder);
        out.close();
        if (!out)
            throw std::runtime_error("a entrada do menu " + entry.string() + " não pôde ser gravada");
    }
    fs::rename(partial, entry, error);
    if (error) {
        fs::remove(partial, error);
        throw std::runtime_error("a entrada do menu " + entry.string() + " não pôde ser gravada");
    }
}

} // namespace qelm::preloader
