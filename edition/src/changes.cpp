#include <edition/changes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace qelm::edition {

namespace {

constexpr std::array<std::string_view, 3> kSubjects = {"servicos", "materiais", "documento"};
constexpr std::array<std::string_view, 6> kKinds = {"incluido", "excluido", "renomeado",
                                                    "unidade",  "preco",    "alterado"};

} // namespace

std::string_view subjectName(Subject subject) {
    return kSubjects[static_cast<std::size_t>(subject)];
}

std::string_view changeKindName(ChangeKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<Subject> subjectFromName(std::string_view name) {
    for (std::size_t i = 0; i < kSubjects.size(); ++i)
        if (kSubjects[i] == name)
            return static_cast<Subject>(i);
    return std::nullopt;
}

std::optional<ChangeKind> changeKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i] == name)
            return static_cast<ChangeKind>(i);
    return std::nullopt;
}

Subject subjectOf(ItemTable table) {
    return table == ItemTable::Servicos ? Subject::Servicos : Subject::Materiais;
}

Change makeChange(ChangeKind kind, Subject subject, std::string codigo) {
    Change change;
    change.kind = kind;
    change.subject = subject;
    change.codigo = std::move(codigo);
    return change;
}

std::size_t Differences::count(Subject subject, ChangeKind kind) const {
    return static_cast<std::size_t>(std::count_if(changes.begin(), changes.end(), [&](const Change& change) {
        return change.subject == subject && change.kind == kind;
    }));
}

void sortChanges(std::vector<Change>& changes) {
    // New prices: the largest change either way first; those without a percentage after them.
    auto size = [](const Change& change) {
        return change.kind == ChangeKind::Preco && change.variacao ? -std::fabs(*change.variacao) : 0.0;
    };
    auto sized = [](const Change& change) { return change.kind != ChangeKind::Preco || change.variacao; };
    std::stable_sort(changes.begin(), changes.end(), [&](const Change& a, const Change& b) {
        return std::tuple(a.subject, a.kind, !sized(a), size(a), a.codigo, a.arquivo) <
               std::tuple(b.subject, b.kind, !sized(b), size(b), b.codigo, b.arquivo);
    });
}

} // namespace qelm::edition
