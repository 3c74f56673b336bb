/*
 * Formats the Differences of two editions for people: writeDifferencesSummary writes a Portuguese
 * text report, and writeDifferencesPlanilha writes a semicolon CSV. The summary first gives each
 * subject's counts in kKinds order. It then walks differences.changes in their stored order,
 * printing a heading whenever the subject or kind changes and one line per change from changeLine.
 * It ends with the codes repeated within an edition.
 */
#include "differencestext.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/csv.h>

#include <array>
#include <cstdio>
#include <ostream>

namespace qelm::qelmcat {

namespace {

using edition::Change;
using edition::ChangeKind;
using edition::Price;
using edition::Subject;

// The order in which each subject's counts appear in the summary's Resumo lines.
constexpr std::array<ChangeKind, 6> kKinds = {ChangeKind::Incluido, ChangeKind::Excluido, ChangeKind::Renomeado,
                                              ChangeKind::Unidade,  ChangeKind::Preco,    ChangeKind::Alterado};

std::string_view subjectTitle(Subject subject) {
    switch (subject) {
    case Subject::Servicos:
        return "Serviços";
    case Subject::Materiais:
        return "Materiais";
    case Subject::Documento:
        break;
    }
    // Documento ends here, as does any value the switch does not list.
    return "Documentos";
}

// "3 incluídos", "1 com nova unidade": the count with the kind's words.
std::string countText(std::size_t count, ChangeKind kind) {
    // Only kinds named by a participle change between one and many; "com nova unidade" and "com
    // novo preço" read the same for any count.
    const bool one = count == 1;
    const std::string n = std::to_string(count);
    switch (kind) {
    case ChangeKind::Incluido:
        return n + (one ? " incluído" : " incluídos");
    case ChangeKind::Excluido:
        return n + (one ? " excluído" : " excluídos");
    case ChangeKind::Renomeado:
        return n + (one ? " renomeado" : " renomeados");
    case ChangeKind::Unidade:
        return n + " com nova unidade";
    case ChangeKind::Preco:
        return n + " com novo preço";
    case ChangeKind::Alterado:
        break;
    }
    return n + (one ? " alterado" : " alterados");
}

std::string listTitle(Subject subject, ChangeKind kind) {
    const std::string what(subjectTitle(subject));
    switch (kind) {
    case ChangeKind::Incluido:
        return what + " incluídos";
    case ChangeKind::Excluido:
        return what + " excluídos";
    case ChangeKind::Renomeado:
        return what + " renomeados";
    case ChangeKind::Unidade:
        return what + " com nova unidade";
    case ChangeKind::Preco:
        return what + " com novo preço, da maior variação à menor";
    case ChangeKind::Alterado:
        break;
    }
    return what + " com o conteúdo alterado";
}

std::string shownPrice(const Price& price) {
    switch (price.kind) {
    case Price::Kind::Null:
        return "sem preço";
    case Price::Kind::Number:
        return "R$ " + edition::priceText(price);
    case Price::Kind::Text:
        break;
    }
    return "\"" + price.text + "\"";
}

std::string percentText(double percent) {
    char text[32];
    // Always signed, with one decimal: 12.345 gives "+12,3%" and -5 gives "-5,0%", once the point
    // is turned into a decimal comma.
    std::snprintf(text, sizeof text, "%+.1f%%", percent);
    std::string result = text;
    for (char& c : result)
        if (c == '.')
            c = ',';
    return result;
}

std::string unitText(const std::optional<std::string>& unit) {
    // An absent or empty unit adds nothing; "m2" adds " [m2]".
    return unit && !unit->empty() ? " [" + *unit + "]" : std::string();
}

std::string changeLine(const Change& change) {
    // An empty code is shown as "(sem código)" so that the line still starts with a key.
    const std::string code = change.codigo.empty() ? std::string("(sem código)") : change.codigo;
    const std::string& antiga = change.descricaoAntiga.value_or("");
    const std::string& nova = change.descricaoNova.value_or("");
    std::string line = "  " + code + "  ";
    switch (change.kind) {
    case ChangeKind::Incluido:
        line += nova + unitText(change.unidadeNova);
        // Prices are shown only for services and materials, never for documents.
        if (change.subject != Subject::Documento)
            line += "  " + shownPrice(change.precoNovo);
        break;
    case ChangeKind::Excluido:
        line += antiga + unitText(change.unidadeAntiga);
        if (change.subject != Subject::Documento)
            line += "  " + shownPrice(change.precoAntigo);
        break;
    case ChangeKind::Renomeado:
        line += "\"" + antiga + "\" → \"" + nova + "\"";
        break;
    case ChangeKind::Unidade:
        line += nova + ": " + change.unidadeAntiga.value_or("") + " → " + change.unidadeNova.value_or("");
        break;
    case ChangeKind::Preco:
        line += nova + unitText(change.unidadeNova) + "  " + shownPrice(change.precoAntigo) + " → " +
                shownPrice(change.precoNovo);
        // The percentage is appended only when the change holds a variation.
        if (change.variacao)
            line += "  (" + percentText(*change.variacao) + ")";
        break;
    case ChangeKind::Alterado:
        line += nova;
        break;
    }
    // A non-empty arquivo is shown as a path under "arvore/".
    if (!change.arquivo.empty())
        line += "  (arvore/" + change.arquivo + ")";
    return line;
}

std::string subjectCounts(const edition::Differences& differences, Subject subject) {
    std::string counts;
    for (ChangeKind kind : kKinds) {
        // Documents have no unit nor price; services and materials no file content.
        const bool forDocuments = kind != ChangeKind::Unidade && kind != ChangeKind::Preco;
        const bool forItems = kind != ChangeKind::Alterado;
        // Services and materials get five counts, e.g. "3 incluídos, 0 excluídos, 0 renomeados, 1
        // com nova unidade, 2 com novo preço"; documents get four, with no unit or price count.
        if (subject == Subject::Documento ? !forDocuments : !forItems)
            continue;
        counts += (counts.empty() ? "" : ", ") + countText(differences.count(subject, kind), kind);
    }
    return counts;
}

std::string rowsText(int rows) {
    return rows == 1 ? "1 linha" : std::to_string(rows) + " linhas";
}

} // namespace

void writeDifferencesSummary(const edition::Differences& differences, std::ostream& out) {
    out << "Diferenças entre duas edições do catálogo\n"
        << "  antiga: " << edition::identityText(differences.antiga) << '\n'
        << "  nova:   " << edition::identityText(differences.nova) << "\n\n";
    std::vector<Subject> subjects = {Subject::Servicos, Subject::Materiais};
    // Documents appear in the summary only when they were compared; otherwise the note line below
    // says so.
    if (differences.documentsCompared)
        subjects.push_back(Subject::Documento);
    out << "Resumo\n";
    for (Subject subject : subjects)
        out << "  " << subjectTitle(subject) << ": " << subjectCounts(differences, subject) << '\n';
    if (!differences.documentsCompared)
        out << "  Documentos: não comparados (compare as pastas dos CDs para compará-los)\n";
    // The Resumo counts are printed above this line even when there is no change.
    if (differences.changes.empty())
        out << "\nNenhuma mudança entre as duas edições.\n";
    const Change* previous = nullptr;
    for (const Change& change : differences.changes) {
        // The heading's count comes from differences.count, so it covers every change of that
        // subject and kind, even ones not next to each other.
        if (!previous || previous->subject != change.subject || previous->kind != change.kind)
            out << '\n'
                << listTitle(change.subject, change.kind) << " (" << differences.count(change.subject, change.kind)
                << ")\n";
        out << changeLine(change) << '\n';
        previous = &change;
    }
    if (!differences.repeated.empty()) {
        out << "\nCódigos repetidos (de cada um, só a primeira linha gravada foi comparada)\n";
        for (const edition::RepeatedCode& code : differences.repeated)
            out << "  " << subjectTitle(code.subject) << " " << code.codigo << ": " << rowsText(code.rowsAntiga)
                << " na antiga, " << rowsText(code.rowsNova) << " na nova\n";
    }
}

void writeDifferencesPlanilha(const edition::Differences& differences, std::ostream& out) {
    // An absent text leaves the cell empty, while a present empty text becomes a quoted empty
    // cell, so the two stay distinct.
    auto text = [](const std::optional<std::string>& value) { return value ? quotedCsvCell(*value) : std::string(); };
    auto price = [](const Price& value) {
        switch (value.kind) {
        case Price::Kind::Null:
            return std::string();
        case Price::Kind::Number:
            return csvNumber(value.number, CsvForm::Planilha);
        case Price::Kind::Text:
            break;
        }
        return quotedCsvCell(value.text);
    };
    // The form of `export --planilha`: byte order mark, ';', decimal comma, quoted text, CR LF.
    out << "\xEF\xBB\xBF"
        << "tipo;tabela;codigo;descricao_antiga;descricao_nova;unidade_antiga;unidade_nova;preco_antigo;preco_novo;"
           "variacao;arquivo\r\n";
    // Eleven cells per row, in the header's order, each row ended by CR LF.
    for (const Change& change : differences.changes) {
        out << quotedCsvCell(edition::changeKindName(change.kind)) << ';'
            << quotedCsvCell(edition::subjectName(change.subject)) << ';' << quotedCsvCell(change.codigo) << ';'
            << text(change.descricaoAntiga) << ';' << text(change.descricaoNova) << ';' << text(change.unidadeAntiga)
            << ';' << text(change.unidadeNova) << ';' << price(change.precoAntigo) << ';' << price(change.precoNovo)
            << ';' << (change.variacao ? csvNumber(*change.variacao, CsvForm::Planilha) : std::string()) << ';'
            << (change.arquivo.empty() ? std::string() : quotedCsvCell(change.arquivo)) << "\r\n";
    }
}

} // namespace qelm::qelmcat
