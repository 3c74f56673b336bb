/*
 * Builds the CD folder that the setup tests run against, plus helpers for checking files.
 * assembleCd copies in the built setup and reader installer, and also the registration tool and
 * support library when CdContent asks for them. It writes a catalogue from catalogueBytes, dates
 * it kCatalogueTime and makes it read-only, then adds a shell-script viewer. catalogueBytes builds
 * an SQLite database in memory and returns its serialized image. modifiedTime, setModifiedTime and
 * inode read or set file metadata through stat and utimensat, in whole seconds.
 */
#include "cdfolder.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>

namespace setuptest {

namespace fs = std::filesystem;

namespace {

// Each start appends "$0 hidden=…" to kViewerRecord under QELM_ROOT. ${QELM_HIDDEN:-} prints
// nothing after "hidden=" whether the variable is unset or empty.
constexpr const char* kViewerScript =
    "#!/bin/sh\n"
    "printf '%s hidden=%s\\n' \"$0\" \"${QELM_HIDDEN:-}\" >> \"$QELM_ROOT/viewer-starts\"\n";

void copyProgram(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    // overwrite_existing lets assembleCd run again over a folder it has already filled.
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
    // Owner rwx and group r-x, so the script can be run as the viewer.
    fs::permissions(viewer, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string catalogueBytes(char seed) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        throw std::runtime_error("cannot open a database in memory");
    const char* schema = "CREATE TABLE diretorios (ID INTEGER PRIMARY KEY, codigo TEXT, descricao TEXT);"
                         "CREATE TABLE subdiretorios (ID INTEGER PRIMARY KEY, ID_DIR INTEGER, codigo TEXT);"
                         "CREATE TABLE arquivos (ID INTEGER PRIMARY KEY, ID_SUB INTEGER, nome TEXT);"
                         "CREATE TABLE tabela_precos (codigo TEXT, servicos TEXT, unidade TEXT, preco REAL);"
                         "CREATE TABLE tabela_materiais (codigo TEXT, material TEXT, unidade TEXT, preco REAL);"
                         "CREATE TABLE filler (data BLOB);";
    std::string filler(kCatalogueSize, '\0');
    for (std::size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<char>(seed + i * 7 % 251);
    sqlite3_stmt* insert = nullptr;
    bool built =
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "INSERT INTO filler VALUES (?)", -1, &insert, nullptr) == SQLITE_OK &&
        sqlite3_bind_blob(insert, 1, filler.data(), static_cast<int>(filler.size()), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    sqlite3_int64 size = 0;
    // With flags 0, sqlite3_serialize returns a copy that the caller frees. If any build step
    // fails, built is false, bytes stays empty and the function throws.
    unsigned char* image = built ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
    std::string bytes = image ? std::string(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size)) : "";
    sqlite3_free(image);
    sqlite3_close(db);
    if (bytes.empty())
        throw std::runtime_error("cannot build a catalogue image");
    return bytes;
}

std::time_t modifiedTime(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return -1;
    // Only the seconds are kept, so tests compare dates to the second.
    return status.st_mtim.tv_sec;
}

void setModifiedTime(const fs::path& file, std::time_t time) {
    // Sets both the access and the modification time. Flag 0 follows a symbolic link to its
    // target.
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot date " + file.string());
}

unsigned long long inode(const fs::path& file) {
    struct stat status {};
    // Returns 0 when stat fails.
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace setuptest
