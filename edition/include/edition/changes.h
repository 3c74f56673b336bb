#pragma once

// What changed from one edition of the catalogue to the next.

#include <edition/identity.h>
#include <edition/items.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::edition {

// What a change is about: a service, a material or a document of the CD.
enum class Subject { Servicos, Materiais, Documento };

enum class ChangeKind {
    Incluido,  // in the new edition only
    Excluido,  // in the old edition only
    Renomeado, // another description (a document: another title)
    Unidade,   // another unit of measure
    Preco,     // another price (Null and text prices included)
    Alterado,  // a document whose file's content changed
};

// The words the table `mudancas` stores: "servicos", "incluido", ...
std::string_view subjectName(Subject subject);
std::string_view changeKindName(ChangeKind kind);
std::optional<Subject> subjectFromName(std::string_view name);
std::optional<ChangeKind> changeKindFromName(std::string_view name);
Subject subjectOf(ItemTable table);

// One change of one row. A row that is renamed and repriced gives two changes; each carries the
// row's old and new description, unit and price, so that a list of one kind still shows them.
struct Change {
    ChangeKind kind = ChangeKind::Incluido;
    Subject subject = Subject::Servicos;
    std::string codigo; // the new edition's spelling (the old one's for a removed row)
    // Empty on the side where the row is missing (the old side of an added row).
    std::optional<std::string> descricaoAntiga, descricaoNova;
    std::optional<std::string> unidadeAntiga, unidadeNova;
    Price precoAntigo, precoNovo;
    // (new - old) / old in percent, when the price changed, both prices are numbers and the old is not zero.
    std::optional<double> variacao;
    // A document's file below arvore/ (caminho + nome); empty for services and materials.
    std::string arquivo;

    bool operator==(const Change&) const = default;
};

Change makeChange(ChangeKind kind, Subject subject, std::string codigo);

// A code held by more than one row of a table, in either edition: only the first row stored
// of each code is compared.
struct RepeatedCode {
    Subject subject = Subject::Servicos;
    std::string codigo;
    int rowsAntiga = 0; // 1 where the code is not repeated (0 where it is missing)
    int rowsNova = 0;
};

struct Differences {
    std::optional<Identity> antiga, nova;
    // Services, then materials, then documents; in each, kinds in the order of ChangeKind;
    // in each kind by code, except new prices: the largest change (in percent, either way)
    // first, then those without a percentage (a Null, a text or a zero price) by code.
    std::vector<Change> changes;
    std::vector<RepeatedCode> repeated;
    bool documentsCompared = false; // two CD folders were compared, not two catalogue files

    std::size_t count(Subject subject, ChangeKind kind) const;
};

// Puts changes in the order Differences::changes keeps.
void sortChanges(std::vector<Change>& changes);

} // namespace qelm::edition
