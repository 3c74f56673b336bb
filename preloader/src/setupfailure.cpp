/*
 * Words the preloader's failures for the user in Portuguese: failureReport wraps what failed and
 * an optional detail with fixed advice, exitDescription words a child's exit code, and
 * unexpectedFailure turns an exception into text.
 */
#include <preloader/setupfailure.h>

#include <shell/failuretext.h>

#include <filesystem>

namespace qelm::preloader {

namespace {

// The shell layer's convention for a program ended by a signal.
constexpr int kSignalExitBase = 128;

constexpr const char* kWhatToDo = "Corrija o que está indicado acima e execute o setup de novo; se o problema "
                                  "continuar, contate o departamento responsável.";

} // namespace

std::string exitDescription(int exitCode) {
    // Only codes above the base are signals: 137 gives signal 9, while 128 itself is reported as a
    // plain code.
    if (exitCode > kSignalExitBase)
        return "terminou de forma anormal (sinal " + std::to_string(exitCode - kSignalExitBase) + ")";
    return "terminou com o código " + std::to_string(exitCode);
}

std::string failureReport(const std::string& what, const std::string& detail) {
    std::string text = "Sr. usuário, a instalação não pôde ser concluída: " + what + ".\n";
    if (!detail.empty())
        text += "(" + detail + ")\n";
    return text + "O programa não foi iniciado. " + kWhatToDo;
}

std::string unexpectedFailure(const std::exception& failure) {
    // Filesystem errors get the shell layer's wording in place of the library's English message.
    if (const auto* fileFailure = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
        return shell::fileFailureText(*fileFailure);
    return std::string("um erro inesperado ocorreu: ") + failure.what();
}

} // namespace qelm::preloader
