#include <preloader/installer.h>

#include <preloader/cataloguecheck.h>
#include <preloader/cdfiles.h>
#include <preloader/routines.h>
#include <preloader/setupfailure.h>

#include <shell/failuretext.h>
#include <shell/files.h>
#include <shell/process.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qelm::preloader {

namespace {

// The modification time to the second, as the file dates of the CD's
// platform; a copy on a file system with coarser times stays current.
bool modifiedSecond(const std::string& file, long long& seconds, std::string& error) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    seconds = static_cast<long long>(status.st_mtim.tv_sec);
    return true;
}

// The installed library, kept under a second name (a hard link) while its
// replacement is tried, so that a replacement the registration tool refuses
// gives way to it again.
class KeptFile final {
public:
    explicit KeptFile(std::string file) : m_file(std::move(file)) {
        const std::string::size_type slash = m_file.rfind('/');
        m_kept = m_file.substr(0, slash + 1) + "." + m_file.substr(slash + 1) + ".kept-" + std::to_string(::getpid());
        ::unlink(m_kept.c_str());
        m_held = ::link(m_file.c_str(), m_kept.c_str()) == 0;
    }
    ~KeptFile() {
        if (m_held)
            ::unlink(m_kept.c_str());
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Puts the kept file back in place; false when there is none to put back.
    bool restore() {
        if (!m_held || ::rename(m_kept.c_str(), m_file.c_str()) != 0)
            return false;
        m_held = false;
        return true;
    }

private:
    std::string m_file;
    std::string m_kept;
    bool m_held = false;
};

constexpr const char* kToolNotStarted = "a ferramenta de registro não pôde ser iniciada";

// Never ignored: the viewer cannot start without its registered library.
SetupFailure registrationFailure(const std::string& name, const Installer::Registration& registration) {
    if (!registration.started)
        return SetupFailure(kToolNotStarted, registration.why);
    return SetupFailure("a biblioteca " + name + " não pôde ser registrada", registration.why);
}

} // namespace

void Installer::InstallDependencies() {
    installCatalogue();
    installUpdateSettings();
    installRegistrationTool();
    installLibrary(kSupportLibrary);
    installLibrary(kMovieControl);
}

void Installer::installCatalogue() {
    const std::string systemCatalogue = systemFolder() + kCatalogue;
    clearReadOnly(systemCatalogue);
    if (!FileExist(systemCatalogue)) {
        requireCatalogueOnCd(false);
        copy(kCatalogue, systemCatalogue);
    } else if (!isCurrent(kCatalogue)) {
        requireCatalogueOnCd(true);
        // The copy replaces the old file in one step (no deletion ahead of
        // it), so a failed copy leaves the old catalogue whole.
        copy(kCatalogue, systemCatalogue);
        m_ignoreFailures = true;
        clearReadOnly(systemCatalogue);
    }
    clearReadOnly(systemCatalogue);
}

void Installer::requireCatalogueOnCd(bool installed) {
    const std::string catalogue = m_appFolder + kCatalogue;
    const std::string fault = catalogueFault(catalogue);
    if (fault.empty())
        return;
    // Never ignored: a file that is no catalogue would take the place of one.
    throw SetupFailure(std::string("o catálogo ") + kCatalogue + " do CD " + fault +
                           (installed ? "; o catálogo já instalado foi mantido" : ""),
                       catalogue);
}

void Installer::installUpdateSettings() {
    for (const char* name : {kEditionKey, kUpdateAddress})
        if (FileExist(m_appFolder + name))
            copy(name, systemFolder() + name);
}

void Installer::installRegistrationTool() {
    const std::string tool = systemFolder() + kRegistrationTool;
    if (!FileExist(tool))
        copy(kRegistrationToolOnCd, tool);
}

void Installer::installLibrary(const std::string& name) {
    if (!FileExist(m_appFolder + name))
        return;
    const std::string library = systemFolder() + name;
    if (!FileExist(library)) {
        copy(name, library);
        if (const Registration registration = runRegistrationTool(library, false); !registration.done) {
            // Left in place, a current but unregistered library would be taken
            // for installed by the next run.
            ::unlink(library.c_str());
            throw registrationFailure(name, registration);
        }
    } else if (!isCurrent(name)) {
        replaceLibrary(name, library);
    }
}

void Installer::replaceLibrary(const std::string& name, const std::string& library) {
    // The old library is being replaced whatever its unregistration gives:
    // a broken one must not stand in the way of its own repair.
    const Registration unregistration = runRegistrationTool(library, true);
    if (!unregistration.started)
        failed(kToolNotStarted, unregistration.why);
    else if (!unregistration.done)
        std::fprintf(stderr, "setup: falha ignorada: %s\n", unregistration.why.c_str());
    m_ignoreFailures = true;
    KeptFile previous(library);
    copy(name, library);
    if (const Registration registration = runRegistrationTool(library, false); !registration.done) {
        if (previous.restore())
            static_cast<void>(runRegistrationTool(library, false));
        throw registrationFailure(name, registration);
    }
}

std::string Installer::systemFolder() {
    // Without it every later path would name the current folder instead: a
    // failure even where failures are otherwise ignored.
    std::string folder = GetWindowsSysDir();
    if (folder.empty())
        throw SetupFailure("a pasta do sistema não pôde ser criada", "system/ na pasta que QELM_ROOT indica");
    return folder;
}

bool Installer::isCurrent(const std::string& name) {
    long long onCd = 0;
    long long installed = 0;
    std::string error;
    if (!modifiedSecond(m_appFolder + name, onCd, error) || !modifiedSecond(systemFolder() + name, installed, error)) {
        failed("a data do arquivo " + name + " não pôde ser lida", error);
        return false; // ignored: go on as when the dates differ
    }
    return onCd == installed;
}

void Installer::copy(const std::string& name, const std::string& target) {
    if (const shell::FileResult result = shell::copyFile(m_appFolder + name, target); !result)
        failed("o arquivo " + name + " não pôde ser copiado para a pasta do sistema: " +
                   shell::reasonText(std::error_code(result.errorNumber, std::generic_category())),
               result.error);
}

void Installer::clearReadOnly(const std::string& file) {
    static_cast<void>(shell::clearReadOnly(file));
}

Installer::Registration Installer::runRegistrationTool(const std::string& library, bool unregister) {
    std::vector<std::string> arguments{"/s"};
    if (unregister)
        arguments.emplace_back("/u");
    arguments.push_back(library);
    const std::string tool = systemFolder() + kRegistrationTool;
    const shell::ProcessResult result = shell::startProgram(tool, arguments, shell::WindowStyle::Hidden, true);
    if (!result.started)
        return {false, false, result.error};
    if (result.exitCode == 0)
        return {true, true, {}};
    std::string command = tool;
    for (const std::string& argument : arguments)
        command += " " + argument;
    return {true, false, command + " " + exitDescription(result.exitCode)};
}

void Installer::failed(const std::string& what, const std::string& detail) {
    if (!m_ignoreFailures)
        throw SetupFailure(what, detail);
    std::fprintf(stderr, "setup: falha ignorada: %s (%s)\n", what.c_str(), detail.c_str());
}

} // namespace qelm::preloader
