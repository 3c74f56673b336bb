#include "publishcommands.h"

#include <cli/options.h>
#include <update/keys.h>

#include <iostream>

namespace qelm::qelmcat {

void keyCommand(const std::vector<std::string>& args) {
    const cli::ParsedOptions given = cli::parseOptions(args, 1, {});
    cli::expectOperands(given, 2, "qelmcat chave gerar PASTA");
    if (given.operands()[0] != "gerar")
        throw cli::UsageError("uso: qelmcat chave gerar PASTA");
    const std::string& folder = given.operands()[1];
    update::generateKeyPair(folder);
    std::cout << "chave pública: " << folder << "/" << update::kPublicKeyFile << " (vai no CD)\n"
              << "chave privada: " << folder << "/" << update::kSecretKeyFile
              << " (só do editor: guarde-a fora do CD e do servidor)\n";
}

} // namespace qelm::qelmcat
