#pragma once

// The converter's own texts that reach a publisher: in the window, in the
// error a failed call hands to the authoring program, and on the unattended
// batch's standard error. Each names the file and says what to do.

#include <filesystem>
#include <string>
#include <system_error>

namespace qelm::kestrin::messages {

// The standard descriptions of the automation errors the converter raises itself.
inline constexpr const char* kInvalidProcedureCall = "Chamada de procedimento ou argumento inválido";
inline constexpr const char* kObjectNotSet = "Variável de objeto ou variável do bloco With não definida";
inline constexpr const char* kOutOfMemory = "Memória insuficiente";
inline constexpr const char* kUnknownError = "Erro desconhecido";

inline constexpr const char* kNoWindowSystem =
    "Não há sistema de janelas para mostrar a janela do conversor. Execute-o numa sessão gráfica, ou use o "
    "pdfbatch para converter sem janela.";
inline constexpr const char* kQtNotStarted =
    "pdfbatch: a interface do conversor não pôde ser iniciada. Verifique a instalação do Qt 6 ou defina "
    "QT_QPA_PLATFORM=offscreen.\n";

// A level of the destination tree that could not be made.
std::string folderNotCreated(const std::filesystem::path& folder, std::error_code reason);

// The target's folder is missing when the PDF is moved there.
std::string targetFolderMissing(const std::filesystem::path& folder);

// The PDF could not be copied from the printer's folder to its target.
std::string pdfNotCopied(const std::filesystem::path& target, int errorNumber, const std::string& detail);

// The copy at the target is not a whole PDF.
std::string pdfIncomplete(const std::filesystem::path& target);

// The unattended batch's line on standard error when the run ends on an error.
std::string runEndedOnError(int number, const std::string& text);

} // namespace qelm::kestrin::messages
