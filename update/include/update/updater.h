#pragma once

// The reader's update, without Qt: qelmupdate runs it on the terminal, the
// viewer's "Verificar atualização" runs the same on a worker thread with its
// own progress dialog and cancel button.
//
// An update fetches the manifest and its signature, checks the signature with
// the installed key, refuses an edition that is not newer than the installed
// one, brings only the files whose content is not at hand yet (resuming cut
// downloads), checks each file's size and hash, builds the new edition's folder
// complete, and only then switches (installation.h). Anything short of the end
// leaves the installed edition as it was.

#include <update/edition.h>
#include <update/failure.h>
#include <update/httpclient.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qelm::update {

struct Progress {
    enum class Step { Checking, Downloading, Building, Switching };
    Step step = Step::Checking;
    std::uint64_t bytes = 0;      // downloaded so far in this run
    std::uint64_t totalBytes = 0; // to download in this run
    std::size_t files = 0;        // files done
    std::size_t totalFiles = 0;
    std::string file; // the file being brought in, when downloading
};

struct UpdateOptions {
    // The address of the published folder; empty: system/atualizacao.url.
    std::string url;
    // QELM_ROOT.
    std::filesystem::path root;
    // The installed programs' folder ("/" at the end), used until an update has
    // recorded its own (the CD folder setup ran from).
    std::string appFolder;
    HttpSettings http;
    std::function<void(const Progress&)> progress;
    // Lines for the reader: what is happening, in Portuguese.
    std::function<void(const std::string&)> notice;
    const std::atomic<bool>* cancel = nullptr;
};

struct UpdateResult {
    Outcome outcome = Outcome::Failed;
    std::string message;
    std::optional<Edition> installed; // the edition installed when it ended
};

// Never throws: every failure is in the result.
UpdateResult runUpdate(const UpdateOptions& options);

// Returns to the previous edition kept by the last update (qelmupdate --voltar).
UpdateResult goBack(const UpdateOptions& options);

// The address in system/atualizacao.url; empty when there is none.
std::string configuredUrl(const std::filesystem::path& root);

} // namespace qelm::update
