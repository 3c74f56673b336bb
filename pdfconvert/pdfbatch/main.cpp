// pdfbatch: the converter's unattended batch for schedulers. It converts the
// home-page documents and every pending document of the authoring database
// named in the registry, as the batch window's Converter button does, and
// exits 0 when all pending documents were converted, 1 when some failed, 2
// when the run ended on an error.
#include "unattendedbatch.h"

#include <cli/program.h>

#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "Uso: pdfbatch\n"
    "Converte para PDF, sem janela, os documentos da página inicial e todos os documentos pendentes do\n"
    "banco de dados de autoria indicado no registro\n"
    "(HKLM\\SOFTWARE\\Brisvane Zurizudod\\DefaultSQLServer), como o botão Converter da janela do\n"
    "conversor. Feito para agendadores de tarefas.\n"
    "Código de saída: 0 todos convertidos, 1 alguns falharam, 2 a execução parou num erro.\n"
    "\n"
    "  pdfbatch --help    mostra esta ajuda\n"
    "  pdfbatch --version mostra a versão\n";

} // namespace

int main(int argc, char** argv) {
    const qelm::cli::Program program("pdfbatch", kUsage);
    if (const std::optional<int> answered = program.answerStandardOption(argc, argv))
        return *answered;
    if (argc > 1)
        return program.usageError(2, std::string("argumento inesperado: ") + argv[1]);
    return qelm::kestrin::runUnattendedBatch();
}
