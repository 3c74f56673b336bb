/*
 * Serialises a Differences value as one JSON document: both identities, whether documents were
 * compared, per-table counts of each change kind, the changes themselves and the repeated codes.
 * Small builders turn each part into nlohmann::ordered_json, which keeps keys in insertion order,
 * so the field order in the output is the order written here. writeDifferencesJson writes the
 * outer object by hand so that changes can be streamed one at a time, and differencesJson collects
 * the same output into a string. Absent values (no identity, a Null price, missing text or
 * percentage, an empty file path) become JSON null.
 */
#include <edition/jsonreport.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace qelm::edition {

namespace {

using nlohmann::ordered_json;

// A missing identity is written as null, not as an object of empty fields.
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
        // Number prices become JSON numbers and text prices become strings, so a reader must check
        // the value's type.
        return price.number;
    case Price::Kind::Text:
        break;
    }
    return price.text;
}

ordered_json textJson(const std::optional<std::string>& text) {
    // nullopt becomes null while an empty string stays "", keeping the two cases apart in the
    // output.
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

void writeDifferencesJson(const Differences& differences, std::ostream& out) {
    // Text that is not UTF-8 (a file made by hand) is replaced, not a reason to fail.
    auto dump = [](const ordered_json& value, int indent) {
        // An indent of -1 gives compact single-line output, and the false disables ASCII escaping
        // so UTF-8 text is written as is.
        return value.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
    };
    ordered_json summary = ordered_json::object();
    for (Subject subject : {Subject::Servicos, Subject::Materiais, Subject::Documento}) {
        // When documents were not compared, the Documento key is left out of the summary
        // altogether.
        if (subject == Subject::Documento && !differences.documentsCompared)
            continue;
        ordered_json counts = ordered_json::object();
        // Every kind is listed, even at a count of zero, so each summary entry has the same six
        // keys in the same order.
        for (ChangeKind kind : {ChangeKind::Incluido, ChangeKind::Excluido, ChangeKind::Renomeado, ChangeKind::Unidade,
                                ChangeKind::Preco, ChangeKind::Alterado})
            counts[std::string(changeKindName(kind))] = differences.count(subject, kind);
        summary[std::string(subjectName(subject))] = counts;
    }
    ordered_json repeated = ordered_json::array();
    for (const RepeatedCode& code : differences.repeated)
        repeated.push_back({{"tabela", subjectName(code.subject)},
                            {"codigo", code.codigo},
                            {"linhas_antiga", code.rowsAntiga},
                            {"linhas_nova", code.rowsNova}});
    // One change a line, written as it goes: a list of a hundred thousand changes is never held whole.
    out << "{\n\"antiga\": " << dump(identityJson(differences.antiga), -1)
        << ",\n\"nova\": " << dump(identityJson(differences.nova), -1)
        << ",\n\"documentos_comparados\": " << (differences.documentsCompared ? "true" : "false")
        << ",\n\"resumo\": " << dump(summary, -1) << ",\n\"mudancas\": [";
    // The first change is preceded by a newline only and each later one by a comma and newline, so
    // no comma ever trails the last item.
    const char* separator = "\n";
    for (const Change& change : differences.changes) {
        out << separator << dump(changeJson(change), -1);
        separator = ",\n";
    }
    // An empty list is written "[]", while a non-empty one closes on its own line.
    out << (differences.changes.empty() ? "]" : "\n]") << ",\n\"codigos_repetidos\": " << dump(repeated, -1) << "\n}\n";
}

std::string differencesJson(const Differences& differences) {
    std::ostringstream out;
    writeDifferencesJson(differences, out);
    return out.str();
}

} // namespace qelm::edition
