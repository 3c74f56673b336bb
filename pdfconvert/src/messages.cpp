/*
 * Builds the converter's Portuguese messages from paths and error codes. File failures use the
 * shell library's shared wording; the other messages are fixed sentences around the folder or file
 * path.
 */
#include "messages.h"

#include <shell/failuretext.h>

namespace qelm::kestrin::messages {

std::string folderNotCreated(const std::filesystem::path& folder, std::error_code reason) {
    return shell::fileFailureText("criar a pasta de destino", folder, reason);
}

std::string targetFolderMissing(const std::filesystem::path& folder) {
    return "A pasta de destino \"" + folder.string() +
           "\" não existe. Crie a pasta ou corrija o destino do documento e converta-o de novo.";
}

std::string pdfNotCopied(const std::filesystem::path& target, int errorNumber, const std::string& detail) {
    const std::string text =
        shell::fileFailureText("gravar o PDF em", target, std::error_code(errorNumber, std::generic_category()));
    return detail.empty() ? text : text + " (" + detail + ")";
}

std::string pdfIncomplete(const std::filesystem::path& target) {
    return "O PDF gravado em \"" + target.string() +
           "\" está incompleto e foi apagado. Verifique o espaço livre no disco de destino e converta o documento "
           "de novo.";
}

std::string runEndedOnError(int number, const std::string& text) {
    // Ends in a newline, so it can be written to standard error as a line of its own.
    return "kestrin: a conversão em lote parou no erro " + std::to_string(number) + ": " + text +
           "\nOs documentos já convertidos ficam marcados; corrija a causa e execute a conversão de novo: ela "
           "continua pelos pendentes.\n";
}

} // namespace qelm::kestrin::messages
