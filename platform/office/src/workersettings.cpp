/*
 * Reads the worker's settings from environment variables with fixed defaults, and finds the worker
 * program by trying an override, then the folder of the loaded code, the running executable's
 * folder and an optional build-time path.
 */
#include <office/workersettings.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace qelm::office {

namespace {

constexpr const char* kWorkerName = "qelmofficeworker";

bool isProgram(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// The address of a static object inside this code lets dladdr name the shared object or executable
// that holds it; an empty path when that fails.
std::filesystem::path folderOfThisCode() {
    Dl_info info{};
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || !info.dli_fname)
        return {};
    std::error_code error;
    return std::filesystem::canonical(info.dli_fname, error).parent_path();
}

// Seconds from the environment variable name, else 120 seconds.
std::chrono::milliseconds secondsFrom(const char* name) {
    if (const char* text = std::getenv(name); text && *text) {
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        // The whole text must parse and lie strictly between 0 and a million seconds: "2.5" gives
        // 2500 ms, while "2.5s", "0" or "-1" fall back to 120 seconds.
        if (end && *end == '\0' && seconds > 0 && seconds < 1e6)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return std::chrono::seconds(120);
}

} // namespace

std::chrono::milliseconds WorkerSettings::defaultCallTimeout() {
    return secondsFrom("QELM_OFFICE_TIMEOUT");
}

std::chrono::milliseconds WorkerSettings::defaultStartTimeout() {
    return secondsFrom("QELM_OFFICE_START_TIMEOUT");
}

std::string WorkerSettings::defaultInstallPath() {
    if (const char* path = std::getenv("QELM_LIBREOFFICE_PATH"); path && *path)
        return path;
    return "/usr/lib/libreoffice/program";
}

std::string locateWorker() {
    if (const char* program = std::getenv("QELM_OFFICE_WORKER"); program && *program)
        return program;
    std::error_code error;
    const std::filesystem::path candidates[] = {
        folderOfThisCode() / kWorkerName,
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / kWorkerName,
#ifdef QELM_OFFICE_WORKER_BUILD_PATH
        QELM_OFFICE_WORKER_BUILD_PATH,
#endif
    };
    for (const std::filesystem::path& candidate : candidates)
        if (isProgram(candidate))
            return candidate.string();
    // When no candidate is an executable regular file, the bare name is returned as it is.
    return kWorkerName;
}

} // namespace qelm::office
