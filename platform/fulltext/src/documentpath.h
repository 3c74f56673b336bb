#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelm::fulltext {

// The file of an `arquivos` row below arvore/ (caminho + nome), or none when the row's
// values would lead out of arvore (an absolute path, a ".." part) or name no file.
std::optional<std::string> documentPathInside(std::string_view caminho, std::string_view nome);

} // namespace qelm::fulltext
