#include <edition/jsonreport.h>

#include <nlohmann/json.hpp>

namespace qelm::edition {

namespace {

using nlohmann::ordered_json;

ordered_json identityJson(const std::optional<Identity>& identity) {
    if (!identity)
        return nullptr;
    return {{"titulo", identity->titulo},
            {"numero", identity->numero},
            {"referencia", identity->referencia},
            {"publicacao", identity->publicacao}};
}

ordered_json priceJson(const Price& price) {
    switch (price.kind) {
    case Price::Kind::Null:
        return nullptr;
    case Price::Kind::Number:
        return price.number;
    case Price::Kind::Text:
        break;
    }
    return price.text;
}

ordered_json textJson(const std::optional<std::string>& text) {
    return text ? ordered_json(*text) : ordered_json(nullptr);
}

ordered_json changeJson(const Change& change) {
    return {{"tipo", changeKindName(change.kind)},
            {"tabela", subjectName(change.subject)},
            {"codigo", change.codigo},
            {"descricao_antiga", textJson(change.descricaoAntiga)},
            {"descricao_nova", textJson(change.descricaoNova)},
            {"unidade_antiga", textJson(change.unidadeAntiga)},
            {"unidade_nova", textJson(change.unidadeNova)},
            {"preco_antigo", priceJson(change.precoAntigo)},
            {"preco_novo", priceJson(change.precoNovo)},
            {"variacao", change.variacao ? ordered_json(*change.variacao) : ordered_json(nullptr)},
            {"arquivo", change.arquivo.empty() ? ordered_json(nullptr) : ordered_json(change.arquivo)}};
}

} // namespace

std::string differencesJson(const Differences& differences) {
    ordered_json summary = ordered_json::object();
    for (Subject subject : {Subject::Servicos, Subject::Materiais, Subject::Documento}) {
        if (subject == Subject::Documento && !differences.documentsCompared)
            continue;
        ordered_json counts = ordered_json::object();
        for (ChangeKind kind : {ChangeKind::Incluido, ChangeKind::Excluido, ChangeKind::Renomeado, ChangeKind::Unidade,
                                ChangeKind::Preco, ChangeKind::Alterado})
            counts[std::string(changeKindName(kind))] = differences.count(subject, kind);
        summary[std::string(subjectName(subject))] = counts;
    }
    ordered_json changes = ordered_json::array();
    for (const Change& change : differences.changes)
        changes.push_back(changeJson(change));
    ordered_json repeated = ordered_json::array();
    for (const RepeatedCode& code : differences.repeated)
        repeated.push_back({{"tabela", subjectName(code.subject)},
                            {"codigo", code.codigo},
                            {"linhas_antiga", code.rowsAntiga},
                            {"linhas_nova", code.rowsNova}});
    ordered_json root = {{"antiga", identityJson(differences.antiga)},
                         {"nova", identityJson(differences.nova)},
                         {"documentos_comparados", differences.documentsCompared},
                         {"resumo", summary},
                         {"mudancas", changes},
                         {"codigos_repetidos", repeated}};
    // Text that is not UTF-8 (a file made by hand) is replaced, not a reason to fail.
    return root.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace qelm::edition
