/*
 * Implements "publicar CD_DIR SAIDA --chave FILE": update::publish builds the package, and the
 * report's byte totals are printed in thousands, as kB.
 */
#include "publishcommands.h"

#include <update/publisher.h>

#include <iostream>
#include <stdexcept>

namespace qelm::qelmcat {

void publishCommand(const std::vector<std::string>& args) {
    // --chave is accepted only as the fourth entry, directly before the key file.
    if (args.size() != 5 || args[3] != "--chave")
        throw std::runtime_error("uso: qelmcat publicar CD_DIR SAIDA --chave PASTA/edicao.chave");
    const update::PublishReport report = update::publish(args[1], args[2], args[4]);
    std::cout << "edição " << report.edition << " publicada em " << args[2] << ": " << report.files << " arquivos ("
              << report.bytes / 1000 << " kB), " << report.written << " novos (" << report.writtenBytes / 1000
              << " kB)\n";
}

} // namespace qelm::qelmcat
