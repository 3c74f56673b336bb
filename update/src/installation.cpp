/*
 * Switches the installed edition folder and its catalogue in steps that can resume after a crash.
 * switchEdition first writes a journal holding the new folder, the previous folder, the catalogue
 * path and the catalogue's SHA-256. completeSwitch then replaces the catalogue, records the
 * current and previous folders, moves the menu entry and deletes the journal. finishPendingSwitch
 * replays completeSwitch from a journal left behind, so each step is built to run again safely:
 * the catalogue swap is skipped when the installed catalogue already has the journal's hash, and a
 * staged copy is reused. stopPoint kills the process at named steps to exercise these resumptions.
 */
#include <update/installation.h>

#include "fileops.h"

#include <update/failure.h>
#include <update/hash.h>

#include <preloader/menuentry.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qelm::update {

namespace {

namespace fs = std::filesystem;

// Returns the first line without its newline, or an empty string when readWholeFile fails for the
// file or its 64 KiB limit.
std::string readLine(const fs::path& file) {
    std::string text;
    if (!readWholeFile(file, text, 64 * 1024))
        return {};
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
        text.resize(end);
    return text;
}

// An empty name is never a folder, and filesystem errors count as not a folder.
bool isFolder(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

// Each of the four lines is a key, a tab and a value. switchEdition rejects tabs and newlines in
// folder names, so each folder line splits back at its first tab.
std::string journalText(const Switch& change, const std::string& hash) {
    return "pasta-nova\t" + change.newFolder + "\npasta-anterior\t" + change.previousFolder + "\ncatalogo\t" +
           change.catalogue.string() + "\nhash\t" + hash + "\n";
}

// Every line must end in '\n' and contain a tab, and any unknown key fails. The result is true
// only when exactly four known lines were read, so a truncated journal is rejected.
bool parseJournal(const std::string& text, Switch& change, std::string& hash) {
    std::size_t from = 0;
    int seen = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (key == "pasta-nova")
            change.newFolder = value;
        else if (key == "pasta-anterior")
            change.previousFolder = value;
        else if (key == "catalogo")
            change.catalogue = value;
        else if (key == "hash")
            hash = value;
        else
            return false;
        ++seen;
    }
    return seen == 4;
}

// Whether the installed catalogue is already the one switched to, by content.
bool catalogueIs(const fs::path& catalogue, const std::string& hash) {
    try {
        return sha256File(catalogue) == hash;
    } catch (const Failure&) {
        return false;
    }
}

void renameOrFail(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        failSystem("o arquivo " + from.string() + " não pôde ser renomeado para " + to.string(), errno);
}

// The catalogue: staged beside the installed one, the installed one kept as
// the previous, then the staged one renamed over it.
void replaceCatalogue(const Installation& installation, const Switch& change) {
    // The staged copy "<catalogue>.nova" is reused when an interrupted run left one. It is copied
    // to a .tmp name first and then renamed, so the staged name only ever holds a complete copy.
    const fs::path staged = installation.system() / (std::string(kCatalogueFile) + ".nova");
    std::error_code error;
    if (!fs::exists(staged, error)) {
        copyFileKeepingTimes(change.catalogue, staged.string() + ".tmp");
        renameOrFail(staged.string() + ".tmp", staged);
    }
    stopPoint("catalogo-preparado");
    // A hard link followed by a rename fills the previous-catalogue slot while the installed
    // catalogue stays in place. The stale .tmp is unlinked first because link fails on an existing
    // target.
    if (fs::exists(installation.catalogue(), error)) {
        const fs::path kept = installation.previousCatalogue().string() + ".tmp";
        ::unlink(kept.c_str());
        if (::link(installation.catalogue().c_str(), kept.c_str()) != 0)
            failSystem("o catálogo instalado não pôde ser guardado", errno);
        renameOrFail(kept, installation.previousCatalogue());
    }
    stopPoint("catalogo-guardado");
    // This rename is the single step at which the installed catalogue changes.
    renameOrFail(staged, installation.catalogue());
    syncFileSystem(installation.system());
}

// Menu failures are only printed, so the switch still completes. The old entry is removed only
// when the folder actually changed.
void moveMenuEntry(const Switch& change) {
    try {
        const fs::path applications = preloader::applicationsFolder();
        preloader::updateMenuEntries(change.newFolder, applications);
        if (change.previousFolder != change.newFolder) {
            std::error_code ignored;
            fs::remove(applications / preloader::menuEntryName(change.previousFolder), ignored);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelmupdate: a entrada do menu não foi atualizada: %s\n", error.what());
    }
}

// The journal is deleted last, so a crash at any earlier step leaves it behind for
// finishPendingSwitch to replay. "anterior" is written before "atual", and an already missing
// journal is accepted.
void completeSwitch(const Installation& installation, const Switch& change, const std::string& hash) {
    if (!catalogueIs(installation.catalogue(), hash))
        replaceCatalogue(installation, change);
    stopPoint("catalogo-trocado");
    writeFileAtomically(installation.editions() / "anterior", change.previousFolder + "\n");
    writeFileAtomically(installation.editions() / "atual", change.newFolder + "\n");
    stopPoint("pastas-gravadas");
    moveMenuEntry(change);
    syncFileSystem(installation.root);
    if (::unlink(installation.journal().c_str()) != 0 && errno != ENOENT)
        failSystem("o diário da troca não pôde ser apagado", errno);
}

} // namespace

// The recorded folder is used only while it still exists as a directory; otherwise the caller's
// fallback is returned.
std::string Installation::currentFolder(const std::string& fallback) const {
    const std::string recorded = readLine(editions() / "atual");
    return isFolder(recorded) ? recorded : fallback;
}

std::string Installation::previousFolder() const {
    const std::string recorded = readLine(editions() / "anterior");
    return isFolder(recorded) ? recorded : std::string();
}

void switchEdition(const Installation& installation, const Switch& change) {
    // The journal format cannot carry these characters, so such names are refused before anything
    // is written.
    for (const std::string& folder : {change.newFolder, change.previousFolder})
        if (folder.find('\n') != std::string::npos || folder.find('\t') != std::string::npos)
            throw Failure("a pasta \"" + folder + "\" tem um nome que o diário da troca não pode levar");
    makeFolders(installation.work());
    makeFolders(installation.editions());
    const fs::path staged = installation.system() / (std::string(kCatalogueFile) + ".nova");
    ::unlink(staged.c_str()); // left by a switch that never got its journal written
    // The hash is taken before the journal is written, so the journal names the exact catalogue
    // contents that the replay compares against.
    const std::string hash = sha256File(change.catalogue);
    writeFileAtomically(installation.journal(), journalText(change, hash));
    stopPoint("diario-gravado");
    completeSwitch(installation, change, hash);
}

bool finishPendingSwitch(const Installation& installation) {
    std::string text;
    // No readable journal means that no switch is pending.
    if (!readWholeFile(installation.journal(), text, 64 * 1024))
        return false;
    Switch change;
    std::string hash;
    if (!parseJournal(text, change, hash)) {
        // Written whole by rename, so unreadable means damaged: the switch it
        // began never reached the catalogue's rename without it, so drop it.
        ::unlink(installation.journal().c_str());
        return false;
    }
    // Returns true once a pending switch has been replayed to the end.
    completeSwitch(installation, change, hash);
    return true;
}

// Test hook: SIGKILL cannot be caught, so a named step ends the process as abruptly as a crash
// would.
void stopPoint(const char* point) {
    const char* wanted = std::getenv("QELM_TESTE_PARAR");
    if (wanted && std::strcmp(wanted, point) == 0)
        ::kill(::getpid(), SIGKILL);
}

} // namespace qelm::update
