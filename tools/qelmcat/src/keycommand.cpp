/*
 * Implements "chave gerar PASTA": update::generateKeyPair writes the pair into PASTA, and the
 * paths of both key files are printed.
 */
#include "publishcommands.h"

#include <update/keys.h>

#include <iostream>
#include <stdexcept>

namespace qelm::qelmcat {

void keyCommand(const std::vector<std::string>& args) {
    // args[0] is the command name, so the shape is exactly three entries.
    if (args.size() != 3 || args[1] != "gerar")
        throw std::runtime_error("uso: qelmcat chave gerar PASTA");
    update::generateKeyPair(args[2]);
    std::cout << "chave pública: " << args[2] << "/" << update::kPublicKeyFile << " (vai no CD)\n"
              << "chave privada: " << args[2] << "/" << update::kSecretKeyFile
              << " (só do editor: guarde-a fora do CD e do servidor)\n";
}

} // namespace qelm::qelmcat
