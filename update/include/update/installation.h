#pragma once

// The reader's installed editions under QELM_ROOT, and the switch between them.
//
// $QELM_ROOT/system/dbqelmcd.swd           the catalogue every viewer opens
// $QELM_ROOT/system/dbqelmcd.swd.anterior  the previous edition's catalogue
// $QELM_ROOT/system/edicao.pub             the publisher's key (setup installs it)
// $QELM_ROOT/system/atualizacao.url        where the editions are published
// $QELM_ROOT/edicoes/AAAA-MM-N/            each edition's complete CD folder
// $QELM_ROOT/edicoes/atual, anterior       the application folders (text)
// $QELM_ROOT/atualizacao/                  downloads, the lock, the switch's journal
//
// A switch is journaled: the journal is written first, and a run that finds
// one finishes that switch before anything else, so a switch cut off at any
// point ends whole on the next run. Until the catalogue's rename the old
// edition is installed; from it on, the new one.

#include <update/edition.h>

#include <filesystem>
#include <string>

namespace qelm::update {

inline constexpr const char* kCatalogueFile = "dbqelmcd.swd";
inline constexpr const char* kUrlFile = "atualizacao.url";

struct Installation {
    std::filesystem::path root;
    std::filesystem::path system() const { return root / "system"; }
    std::filesystem::path catalogue() const { return system() / kCatalogueFile; }
    std::filesystem::path previousCatalogue() const { return system() / (std::string(kCatalogueFile) + ".anterior"); }
    std::filesystem::path editions() const { return root / "edicoes"; }
    std::filesystem::path work() const { return root / "atualizacao"; }
    std::filesystem::path objects() const { return work() / "objetos"; }
    std::filesystem::path journal() const { return work() / "troca"; }

    // The application folder of the installed edition ("/" at the end):
    // edicoes/atual when it names a folder that is still there, else fallback.
    std::string currentFolder(const std::string& fallback) const;
    // The previous edition's folder; empty when none is kept.
    std::string previousFolder() const;
};

struct Switch {
    std::string newFolder;           // the application folder switched to
    std::string previousFolder;      // the one switched from
    std::filesystem::path catalogue; // the catalogue that becomes the installed one
};

// Runs a switch from its journal on: the catalogue replaced by rename (the
// old one kept as dbqelmcd.swd.anterior), the folders recorded, the menu entry
// moved to the new folder. Throws Failure when the disk refuses; the journal
// then stays for the next run.
void switchEdition(const Installation& installation, const Switch& change);

// Finishes a switch a run left unfinished; false when there was none.
bool finishPendingSwitch(const Installation& installation);

// A test's way to stop the program dead at a named point of the switch
// (QELM_TESTE_PARAR=<point>): kill -9 at exactly that moment.
void stopPoint(const char* point);

} // namespace qelm::update
