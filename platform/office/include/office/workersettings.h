#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qelm::office {

// How an office worker is started and watched.
struct WorkerSettings {
    // The worker program; empty: locateWorker().
    std::string program;
    // Further arguments for the worker, e.g. {"--fake"} for the stand-in without LibreOffice.
    std::vector<std::string> arguments;
    // The bound on one call; past it the worker counts as hung.
    std::chrono::milliseconds callTimeout = defaultCallTimeout();
    // The bound on the worker's start (LibreOffice's first start in a new profile takes seconds).
    std::chrono::milliseconds startTimeout = defaultStartTimeout();
    // The worker is replaced, between documents, after this many documents.
    int recycleAfter = 100;
    // The LibreOffice program folder the worker loads.
    std::string installPath = defaultInstallPath();

    // $QELM_OFFICE_TIMEOUT (seconds) when set, else 120 seconds.
    static std::chrono::milliseconds defaultCallTimeout();
    // $QELM_OFFICE_START_TIMEOUT (seconds) when set, else 120 seconds.
    static std::chrono::milliseconds defaultStartTimeout();
    // $QELM_LIBREOFFICE_PATH when set, else /usr/lib/libreoffice/program.
    static std::string defaultInstallPath();
};

// The worker program: $QELM_OFFICE_WORKER, else "qelmofficeworker" beside the
// library or program holding this code, else the one of the build tree.
std::string locateWorker();

} // namespace qelm::office
