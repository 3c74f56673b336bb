// setup puts the catalogue in the desktop's menu: an XDG desktop entry in the
// user's applications folder that starts the viewer from the CD folder, valid
// for desktop-file-validate; entries whose folder no longer holds the
// catalogue are taken out, other entries are left alone.

#include "cdfolder.h"
#include "setuprun.h"

#include <registry/key.h>
#include <testsupport/missingtool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace setuptest;
using namespace qelm::registry;

// The keys of a desktop entry's main group, as written.
std::map<std::string, std::string> entryKeys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream text(readFile(file));
    for (std::string line; std::getline(text, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    return keys;
}

std::vector<fs::path> entriesIn(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    return entries;
}

// desktop-file-validate's verdict: empty when the entry is valid.
std::string validationErrors(const fs::path& file) {
    const fs::path output = file.parent_path().parent_path() / "validate.txt";
    const std::string command = "desktop-file-validate '" + file.string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = readFile(output);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.find("error:") == std::string::npos
               ? std::string()
               : "status " + std::to_string(status) + ": " + said;
}

class SetupMenuEntry : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v desktop-file-validate > /dev/null 2>&1") != 0)
            QELM_MISSING_TOOL("desktop-file-validate", "desktop-file-utils");
        std::string pattern = (fs::temp_directory_path() / "qelm-setup-menu-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_base = fs::canonical(pattern);
        m_root = m_base / "root";
        m_data = m_base / "data";
        m_applications = m_data / "applications";
        fs::create_directories(m_root);
        saveAndSet("QELM_ROOT", m_root.string());
        saveAndSet("XDG_DATA_HOME", m_data.string());
        ASSERT_EQ(
            Key::create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe")
                .setText("Path", "/opt/reader"),
            ERROR_SUCCESS);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    void saveAndSet(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    // setup run from the CD folder cd, ending as it does after a good install.
    void install(const fs::path& cd) {
        const SetupRun result = runUnattended(cd / "setup", m_root, "yes");
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
    }

    // The one entry in the applications folder that names folder as its own.
    fs::path entryFor(const fs::path& folder) const {
        fs::path found;
        for (const fs::path& entry : entriesIn(m_applications))
            if (entryKeys(entry)["X-Talvora-Pasta"] == folder.string() + "/")
                found = entry;
        return found;
    }

    fs::path m_base;
    fs::path m_root;
    fs::path m_data;
    fs::path m_applications;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Folder names as users give them: blanks, accents, and the characters a
// launcher reads as quoting or expansion.
class SetupMenuEntryFolders : public SetupMenuEntry, public ::testing::WithParamInterface<std::string> {};

TEST_P(SetupMenuEntryFolders, ValidEntryStartsTheViewerFromTheCdFolder) {
    const fs::path cd = m_base / GetParam();
    assembleCd(cd);
    install(cd);
    const fs::path entry = entryFor(cd);
    ASSERT_FALSE(entry.empty()) << "no menu entry for " << cd;
    EXPECT_EQ(entry.extension(), ".desktop");
    EXPECT_EQ(validationErrors(entry), "");
    std::map<std::string, std::string> keys = entryKeys(entry);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Talvora");
    EXPECT_EQ(keys["Icon"], (cd / "imagens/emblema.png").string());
    EXPECT_EQ(keys["Path"], cd.string() + "/");
    // The Exec line, read as the launcher reads it: the escapes of a string
    // value undone, then the quoting of the one argument, is the CD's viewer.
    std::string value;
    const std::string& exec = keys["Exec"];
    for (std::size_t i = 0; i < exec.size(); ++i)
        value += exec[i] == '\\' && i + 1 < exec.size() ? exec[++i] : exec[i];
    ASSERT_TRUE(value.size() > 2 && value.front() == '"' && value.back() == '"') << exec;
    std::string program;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' || (value[i] == '%' && value[i + 1] == '%'))
            ++i;
        program += value[i];
    }
    EXPECT_EQ(program, (cd / "qelmview").string()) << exec;
    // A second run keeps the one entry.
    install(cd);
    EXPECT_EQ(entriesIn(m_applications).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, SetupMenuEntryFolders,
                         ::testing::Values("cd", "Catálogo de Obras 2001", "cd \"$HOME\" `x` 100% a;b"));

TEST_F(SetupMenuEntry, EntryWhoseCatalogueIsGoneIsRemovedOthersStay) {
    const fs::path moved = m_base / "moved";
    const fs::path kept = m_base / "kept";
    const fs::path cd = m_base / "cd";
    assembleCd(moved);
    assembleCd(kept);
    assembleCd(cd);
    install(moved);
    install(kept);
    const fs::path stale = entryFor(moved);
    const fs::path other = entryFor(kept);
    ASSERT_FALSE(stale.empty());
    ASSERT_FALSE(other.empty());
    // Another program's entry, and the folder of one of ours emptied of its catalogue.
    writeFile(m_applications / "outro-programa.desktop",
              "[Desktop Entry]\nType=Application\nName=Outro\nExec=/bin/true\nX-Talvora-Pasta=" + moved.string() +
                  "/\n");
    fs::remove_all(moved);

    install(cd);
    EXPECT_FALSE(fs::exists(stale)) << "the entry of a folder without the catalogue stays";
    EXPECT_TRUE(fs::exists(other)) << "the entry of a folder that still holds the catalogue was removed";
    EXPECT_TRUE(fs::exists(m_applications / "outro-programa.desktop"));
    EXPECT_FALSE(entryFor(cd).empty());
    EXPECT_EQ(entriesIn(m_applications).size(), 3u);
}

} // namespace
