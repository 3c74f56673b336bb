#include "publishcommands.h"

#include <cli/options.h>
#include <update/publisher.h>

#include <iostream>

namespace qelm::qelmcat {

void publishCommand(const std::vector<std::string>& args) {
    const cli::ParsedOptions given = cli::parseOptions(args, 1, {{"--chave"}});
    cli::expectOperands(given, 2, "qelmcat publicar PASTA_DO_CD SAIDA --chave PASTA/edicao.chave");
    const std::string& output = given.operands()[1];
    const update::PublishReport report =
        update::publish(given.operands()[0], output, given.required("--chave", "PASTA/edicao.chave"));
    std::cout << "edição " << report.edition << " publicada em " << output << ": " << report.files << " arquivos ("
              << report.bytes / 1000 << " kB), " << report.written << " novos (" << report.writtenBytes / 1000
              << " kB)\n";
}

} // namespace qelm::qelmcat
