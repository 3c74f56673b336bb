#include <preloader/setupfailure.h>

namespace qelm::preloader {

namespace {

// The shell layer's convention for a program ended by a signal.
constexpr int kSignalExitBase = 128;

} // namespace

std::string exitDescription(int exitCode) {
    if (exitCode > kSignalExitBase)
        return "terminou de forma anormal (sinal " + std::to_string(exitCode - kSignalExitBase) + ")";
    return "terminou com o código " + std::to_string(exitCode);
}

std::string failureReport(const std::string& what, const std::string& detail) {
    std::string text = "Sr. usuário, a instalação não pôde ser concluída: " + what + ".\n";
    if (!detail.empty())
        text += "(" + detail + ")\n";
    return text + "O programa não foi iniciado.";
}

} // namespace qelm::preloader
