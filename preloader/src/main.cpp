// setup: run from the CD. Checks for a PDF reader (offering the CD's reader
// installer), installs the catalogue, the registration tool and the support
// library into the system folder, and starts the viewer from the CD folder.
// Takes no arguments but --help and --version. Exit codes: see preloader/preload.h.

#include <preloader/preload.h>
#include <preloader/setupfailure.h>

#include <desktop/messagebox.h>
#include <desktop/screen.h>
#include <version/standardoptions.h>

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace qelm;

constexpr const char* kFailureTitle = "setup";

constexpr const char* kHelp =
    "Uso: setup\n"
    "Instala o catálogo a partir da pasta do CD em que o programa está: confere se há um leitor de PDF\n"
    "(e oferece o instalador do CD), copia o catálogo e a biblioteca de apoio para a pasta do sistema,\n"
    "registra a biblioteca, cria a entrada do catálogo no menu e abre o visualizador.\n"
    "Não recebe argumentos. A pasta do sistema fica em $QELM_ROOT/system (por omissão,\n"
    "~/.local/share/qelm/system). Com QELM_UNATTENDED=1 as mensagens vão para a saída de erros\n"
    "e são respondidas por QELM_ANSWER (yes ou no).\n"
    "\n"
    "  setup --help    mostra esta ajuda\n"
    "  setup --version mostra a versão\n";

// Unattended runs still make the window, on the offscreen platform.
std::unique_ptr<QApplication> makeApplication(char* program) {
    if (!desktop::isUnattended())
        return nullptr; // the desktop layer's application, which falls back to offscreen
    static std::string name = program;
    static std::string option = "-platform";
    static std::string platform = "offscreen";
    static char* argv[] = {name.data(), option.data(), platform.data(), nullptr};
    static int argc = 3;
    return std::make_unique<QApplication>(argc, argv);
}

int reportFailure(const std::string& what, const std::string& detail) {
    const std::string text = preloader::failureReport(what, detail);
    // Unattended, the box itself is written to standard error.
    if (!desktop::isUnattended())
        std::fprintf(stderr, "setup: %s\n", text.c_str());
    desktop::messageBox(text, desktop::Buttons::Ok, desktop::Icon::Critical, kFailureTitle);
    return preloader::kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "setup", kHelp))
        return *answered;
    const std::unique_ptr<QApplication> application = makeApplication(argv[0]);
    if (!application && !desktop::ensureApplication())
        return reportFailure("não há sistema de janelas em que mostrar a sua janela", {});
    try {
        return preloader::Main();
    } catch (const preloader::SetupFailure& failure) {
        return reportFailure(failure.what(), failure.detail());
    } catch (const std::exception& failure) {
        return reportFailure(preloader::unexpectedFailure(failure), {});
    }
}
