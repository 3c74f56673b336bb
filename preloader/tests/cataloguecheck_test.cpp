/*
 * Runs catalogueFault over files of many shapes, each made by its case in a fresh temporary folder
 * as dbqelmcd.swd. A good catalogue must give an empty reason, and any other a reason holding the
 * case's fragment. Each check must also leave no journal beside the file and the system password
 * file, a link's target, unchanged.
 */
#include <testsupport/files.h>
#include <testsupport/tempdir.h>

#include <preloader/cataloguecheck.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using qelm::preloader::catalogueFault;

// The five tables a catalogue must hold; only their names matter to the check, as the one-column
// tables of other cases show.
constexpr const char* kFiveTables = "CREATE TABLE diretorios (ID INTEGER, codigo TEXT, descricao TEXT);"
                                    "CREATE TABLE subdiretorios (ID INTEGER, ID_DIR INTEGER, codigo TEXT);"
                                    "CREATE TABLE arquivos (ID INTEGER, ID_SUB INTEGER, nome TEXT);"
                                    "CREATE TABLE tabela_precos (codigo TEXT, servicos TEXT);"
                                    "CREATE TABLE tabela_materiais (codigo TEXT, material TEXT);";

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// ASSERT_EQ here returns only from this helper, not the test, so a failed open leaves the case to
// fail later on its reason.
void makeDatabase(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// make receives the catalogue's path and its folder, so a case can build helper files beside it; a
// case that makes nothing leaves the file missing.
struct CatalogueCase {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& folder)> make;
    const char* fault; // part of the reason, or nullptr for a good catalogue
};

const CatalogueCase kCases[] = {
    {"FiveTables", [](const fs::path& file, const fs::path&) { makeDatabase(file, kFiveTables); }, nullptr},
    {"NamesInAnotherCase",
     [](const fs::path& file, const fs::path&) {
         // Table names are matched regardless of letter case.
         makeDatabase(file, "CREATE TABLE Diretorios (a); CREATE TABLE SUBDIRETORIOS (a); CREATE TABLE Arquivos (a);"
                            "CREATE TABLE Tabela_Precos (a); CREATE TABLE TABELA_MATERIAIS (a);");
     },
     nullptr},
    // A link is refused whatever it points to: the installed file would be what it names.
    {"LinkToTheSystemPasswords", [](const fs::path& file, const fs::path&) { fs::create_symlink("/etc/passwd", file); },
     "link simbólico"},
    {"LinkToAGoodCatalogue",
     [](const fs::path& file, const fs::path& folder) {
         // The link points to a good catalogue, so only the link itself can cause the refusal.
         makeDatabase(folder / "elsewhere.swd", kFiveTables);
         fs::create_symlink(folder / "elsewhere.swd", file);
     },
     "link simbólico"},
    {"Empty", [](const fs::path& file, const fs::path&) { writeFile(file, ""); }, "vazio"},
    {"Folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }, "arquivo comum"},
    {"Fifo", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
     "arquivo comum"},
    {"Missing", [](const fs::path&, const fs::path&) {}, "não pode ser lido"},
    {"Text", [](const fs::path& file, const fs::path&) { writeFile(file, "root:x:0:0:root:/root:/bin/sh\n"); },
     "não é um banco de dados"},
    {"TruncatedDatabase",
     [](const fs::path& file, const fs::path& folder) {
         makeDatabase(folder / "whole.swd", kFiveTables);
         // The first 100 bytes keep SQLite's file header but none of the schema, so the file looks
         // like a database at first yet is refused as one.
         writeFile(file, qelm::testing::readFile(folder / "whole.swd").substr(0, 100));
     },
     "não é um banco de dados"},
    {"FourTables",
     [](const fs::path& file, const fs::path&) {
         // Only the last required table is absent, and the reason names it.
         makeDatabase(file, "CREATE TABLE diretorios (a); CREATE TABLE subdiretorios (a); CREATE TABLE arquivos (a);"
                            "CREATE TABLE tabela_precos (a);");
     },
     "não tem a tabela tabela_materiais"},
    {"AViewInPlaceOfATable",
     [](const fs::path& file, const fs::path&) {
         // A view with the right name does not count: the check wants a table.
         makeDatabase(file, "CREATE TABLE diretorios (a); CREATE TABLE subdiretorios (a); CREATE TABLE arquivos (a);"
                            "CREATE TABLE tabela_precos (a); CREATE VIEW tabela_materiais AS SELECT 1;");
     },
     "não tem a tabela tabela_materiais"},
};

class CatalogueCheck : public ::testing::TestWithParam<CatalogueCase> {
protected:
    qelm::testing::TempDir m_temporary;
    // Initialised from m_temporary, which must stay declared first so it exists before this
    // initialiser runs.
    fs::path m_folder = m_temporary.path();
};

TEST_P(CatalogueCheck, OnlyARegularSqliteFileWithTheFiveTablesPasses) {
    const CatalogueCase& c = GetParam();
    const fs::path file = m_folder / "dbqelmcd.swd";
    c.make(file, m_folder);
    // Read before the check so any change to the link's target shows in the comparison below.
    const std::string passwords = qelm::testing::readFile("/etc/passwd");
    const std::string fault = catalogueFault(file.string());
    if (c.fault)
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    else
        EXPECT_EQ(fault, "");
    // Only read: nothing is created beside it, and what a link names is untouched.
    EXPECT_FALSE(fs::exists(m_folder / "dbqelmcd.swd-journal"));
    EXPECT_EQ(qelm::testing::readFile("/etc/passwd"), passwords);
}

// Each case's name becomes its test's suffix, so the names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Files, CatalogueCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
