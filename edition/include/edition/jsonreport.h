#pragma once

#include <edition/changes.h>

#include <iosfwd>
#include <string>

namespace qelm::edition {

// The differences as JSON (UTF-8, one object):
// {"antiga": identity|null, "nova": identity|null, "documentos_comparados": bool,
//  "resumo": {"servicos": {"incluido": n, ...}, "materiais": {...}, "documento": {...}},
//  "mudancas": [{"tipo", "tabela", "codigo", "descricao_antiga", "descricao_nova", "unidade_antiga",
//                "unidade_nova", "preco_antigo", "preco_novo", "variacao", "arquivo"}...],
//  "codigos_repetidos": [{"tabela", "codigo", "linhas_antiga", "linhas_nova"}...]}
// An identity is {"titulo", "numero", "referencia", "publicacao"}; a price a number, a text or
// null; a missing side null.
// One change a line.
void writeDifferencesJson(const Differences& differences, std::ostream& out);
std::string differencesJson(const Differences& differences);

} // namespace qelm::edition
