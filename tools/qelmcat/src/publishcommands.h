#pragma once

// qelmcat's commands for signed editions over the network:
//   chave gerar PASTA                          the publisher's key pair
//   publicar CD_DIR SAIDA --chave PASTA/edicao.chave   an edition package
// Each takes the command line from the command's name on, and throws
// std::runtime_error (in Portuguese) when it cannot finish.

#include <string>
#include <vector>

namespace qelm::qelmcat {

void keyCommand(const std::vector<std::string>& args);
void publishCommand(const std::vector<std::string>& args);

} // namespace qelm::qelmcat
