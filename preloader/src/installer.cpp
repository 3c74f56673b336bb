#include <preloader/installer.h>

#include <preloader/cdfiles.h>
#include <preloader/routines.h>
#include <preloader/setupfailure.h>

#include <shell/files.h>
#include <shell/process.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qelm::preloader {

namespace {

// The modification time to the second, as the file dates of the CD's
// platform; a copy on a file system with coarser times stays current.
bool modifiedSecond(const std::string& file, long long& seconds, std::string& error) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        error = "cannot read the date of " + file + ": " + std::strerror(errno);
        return false;
    }
    seconds = static_cast<long long>(status.st_mtim.tv_sec);
    return true;
}

} // namespace

void Installer::InstallDependencies() {
    installCatalogue();
    installRegistrationTool();
    installLibrary(kSupportLibrary);
    installLibrary(kMovieControl);
}

void Installer::installCatalogue() {
    const std::string systemCatalogue = systemFolder() + kCatalogue;
    clearReadOnly(systemCatalogue);
    if (!FileExist(systemCatalogue)) {
        copy(m_appFolder + kCatalogue, systemCatalogue);
    } else if (!isCurrent(kCatalogue)) {
        // The copy replaces the old file in one step (no deletion ahead of
        // it), so a failed copy leaves the old catalogue whole.
        copy(m_appFolder + kCatalogue, systemCatalogue);
        m_ignoreFailures = true;
        clearReadOnly(systemCatalogue);
    }
    clearReadOnly(systemCatalogue);
}

void Installer::installRegistrationTool() {
    const std::string tool = systemFolder() + kRegistrationTool;
    if (!FileExist(tool))
        copy(m_appFolder + kRegistrationToolOnCd, tool);
}

void Installer::installLibrary(const std::string& name) {
    if (!FileExist(m_appFolder + name))
        return;
    const std::string library = systemFolder() + name;
    if (!FileExist(library)) {
        copy(m_appFolder + name, library);
        registerLibrary(library, false);
    } else if (!isCurrent(name)) {
        registerLibrary(library, true);
        m_ignoreFailures = true;
        copy(m_appFolder + name, library);
        registerLibrary(library, false);
    }
}

std::string Installer::systemFolder() {
    // Without it every later path would name the current folder instead: a
    // failure even where failures are otherwise ignored.
    std::string folder = GetWindowsSysDir();
    if (folder.empty())
        throw SetupFailure("cannot create the system folder (system/ in the folder QELM_ROOT names)");
    return folder;
}

bool Installer::isCurrent(const std::string& name) {
    long long onCd = 0;
    long long installed = 0;
    std::string error;
    if (!modifiedSecond(m_appFolder + name, onCd, error) || !modifiedSecond(systemFolder() + name, installed, error)) {
        failed(error);
        return false; // ignored: go on as when the dates differ
    }
    return onCd == installed;
}

void Installer::copy(const std::string& source, const std::string& target) {
    if (const shell::FileResult result = shell::copyFile(source, target); !result)
        failed(result.error);
}

void Installer::clearReadOnly(const std::string& file) {
    static_cast<void>(shell::clearReadOnly(file));
}

void Installer::registerLibrary(const std::string& library, bool unregister) {
    std::vector<std::string> arguments{"/s"};
    if (unregister)
        arguments.emplace_back("/u");
    arguments.push_back(library);
    const shell::ProcessResult result =
        shell::startProgram(systemFolder() + kRegistrationTool, arguments, shell::WindowStyle::Hidden, true);
    if (!result.started)
        failed(result.error);
}

void Installer::failed(const std::string& what) {
    if (!m_ignoreFailures)
        throw SetupFailure(what);
    std::fprintf(stderr, "setup: ignored: %s\n", what.c_str());
}

} // namespace qelm::preloader
