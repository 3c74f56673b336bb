#include <preloader/preload.h>

#include <preloader/appfolder.h>
#include <preloader/cdfiles.h>
#include <preloader/frmpreload.h>
#include <preloader/installer.h>
#include <preloader/menuentry.h>
#include <preloader/routines.h>
#include <preloader/setupfailure.h>

#include <cli/errorlines.h>
#include <desktop/messagebox.h>
#include <shell/process.h>

#include <exception>

namespace qelm::preloader {

namespace {

constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr double kPause = 0.75;

std::string readerPath(const char* program) {
    return Trim(ReadRegistry(registry::HKEY_LOCAL_MACHINE, std::string(kAppPaths) + program, "Path"));
}

// No reader: offers the installer from the CD. Returns the exit code.
int offerReader(const std::string& appFolder) {
    using namespace desktop;
    const Answer answer = messageBox("Sr. Usuário, o programa Acrobat Reader 4.0 ou Superior não foi encontrado no "
                                     "seu sistema, Deseja Instalar-lo Agora?",
                                     Buttons::YesNo, Icon::Question, kUserNoticeTitle);
    if (answer != Answer::Yes) {
        messageBox("Sr. usuário este programa não pode ser iniciado", Buttons::Ok, Icon::Information, kUserNoticeTitle);
        return kExitDeclined;
    }
    // Waited for, so that setup run again afterwards finds the reader, and so
    // that an installer that failed is not reported as done.
    const std::string program = appFolder + kReaderInstaller;
    const shell::ProcessResult installer = shell::startProgram(program, {}, shell::WindowStyle::Normal, true);
    if (!installer.started)
        throw SetupFailure("o instalador do leitor de PDF não pôde ser iniciado", installer.error);
    if (installer.exitCode != 0)
        throw SetupFailure("o instalador do leitor de PDF não terminou a instalação",
                           program + " " + exitDescription(installer.exitCode));
    return kExitDone;
}

// The catalogue in the desktop's menu. A menu that cannot be written is no
// reason to keep the user from the catalogue just installed: it is noted only.
void addToMenu(const std::string& appFolder) {
    try {
        updateMenuEntries(appFolder, applicationsFolder());
    } catch (const std::exception& error) {
        cli::writeLines(2, "setup", std::string("o catálogo não foi incluído no menu: ") + error.what());
    }
}

void startViewer(const std::string& appFolder) {
    const shell::ProcessResult viewer = shell::startProgram(appFolder + kViewer, {}, shell::WindowStyle::Normal);
    // Not passed over in silence: setup would end as if the viewer were running.
    if (!viewer.started)
        throw SetupFailure(std::string("o programa ") + kViewer +
                               " não pôde ser iniciado; o que ele precisa já foi instalado",
                           viewer.error);
}

} // namespace

std::string GetAcrobatPath() {
    std::string path = readerPath("AcroRd32.exe");
    if (path.empty())
        path = readerPath("Acrobat.exe");
    return path;
}

int Main() {
    const std::string folder = programFolder();
    if (folder.empty())
        throw SetupFailure("a pasta do programa não pôde ser lida", "/proc/self/exe");
    const std::string appFolder = applicationFolder(folder);

    if (GetAcrobatPath().empty())
        return offerReader(appFolder);

    frmPreLoad form;
    form.show();
    form.repaint();
    Inkey(kPause, true);
    Installer(appFolder).InstallDependencies();
    addToMenu(appFolder);
    Inkey(kPause, true);

    form.close();
    startViewer(appFolder);
    return kExitDone;
}

} // namespace qelm::preloader
