// The assembled CD folder holds what goes on the disc and nothing else, and its
// programs and libraries carry no debug information.
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The assembled folder, and the source folder whose imagens and flash files it must match, both
// come from build macros.
const fs::path kCdFolder(QELM_CD_FOLDER);
const fs::path kCdSources(QELM_CD_SOURCES);

// The files at the top of the disc and in its fixed folders; "arvore/" holds
// the catalogue's documents, whatever their names.
const std::set<std::string> kTopFiles = {"qelmview",   "setup",       "halvik.so",  "rgsvr.swd", "dbqelmcd.swd",
                                         "index.html", "orvetvb.swf", "qelmupdate", "edicao.pub"};
const std::set<std::string> kTopFolders = {"arvore", "imagens", "flash", "includes", "utils"};
// Each of these must be a 64-bit ELF file with a .text section.
const std::set<std::string> kBinaries = {"qelmview", "setup", "halvik.so", "rgsvr.swd", "utils/ar500ptb", "qelmupdate"};

// symlink_status does not follow links, so a link counts as neither a file nor a folder and fails
// the exact set comparisons.
std::set<std::string> namesIn(const fs::path& folder, fs::file_type type) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.symlink_status().type() == type)
            names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> filesIn(const fs::path& folder) {
    return namesIn(folder, fs::file_type::regular);
}

// Reads the whole file, checks the ELF magic and the 64-bit class, and names each section from the
// string table at e_shstrndx. A short file, a non-ELF or 32-bit file, or a header table past the
// end of the file gives an empty list.
std::vector<std::string> sectionNames(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Elf64_Ehdr header{};
    if (bytes.size() < sizeof header)
        return {};
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        std::memcpy(&s, bytes.data() + header.e_shoff + index * sizeof s, sizeof s);
        return s;
    };
    if (header.e_shoff + std::size_t(header.e_shnum) * sizeof(Elf64_Shdr) > bytes.size())
        return {};
    const Elf64_Shdr names = section(header.e_shstrndx);
    std::vector<std::string> result;
    for (std::size_t i = 0; i < header.e_shnum; ++i)
        result.emplace_back(bytes.data() + names.sh_offset + section(i).sh_name);
    return result;
}

TEST(CdFolder, HoldsOnlyTheDiscLayout) {
    ASSERT_TRUE(fs::is_directory(kCdFolder)) << kCdFolder;
    // Equality rather than inclusion, so a stray file fails the test just as a missing one does.
    EXPECT_EQ(filesIn(kCdFolder), kTopFiles);
    EXPECT_EQ(namesIn(kCdFolder, fs::file_type::directory), kTopFolders);
    EXPECT_EQ(filesIn(kCdFolder / "utils"), std::set<std::string>{"ar500ptb"});
    EXPECT_TRUE(namesIn(kCdFolder / "utils", fs::file_type::directory).empty());
    for (const char* folder : {"imagens", "flash"}) {
        // Must match the sources name for name.
        EXPECT_EQ(filesIn(kCdFolder / folder), filesIn(kCdSources / folder)) << folder;
        EXPECT_TRUE(namesIn(kCdFolder / folder, fs::file_type::directory).empty()) << folder;
    }
    EXPECT_FALSE(fs::is_empty(kCdFolder / "arvore"));
}

TEST(CdFolder, ProgramsAndLibrariesCarryNoDebugInformation) {
    for (const std::string& name : kBinaries) {
        const std::vector<std::string> sections = sectionNames(kCdFolder / name);
        ASSERT_FALSE(sections.empty()) << name << " is not an ELF file";
        EXPECT_TRUE(std::find(sections.begin(), sections.end(), ".text") != sections.end()) << name;
        for (const std::string& section : sections)
            EXPECT_NE(section.rfind(".debug", 0), 0u) << name << " keeps " << section;
    }
}

} // namespace
