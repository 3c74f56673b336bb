/*
 * Maps subjects and change kinds to and from the words stored in the table mudancas, builds empty
 * changes, counts them and sorts them into the order Differences keeps. The word arrays are
 * indexed by the enums' values, so their entries must follow the enums' declaration order; the
 * reverse look-ups scan them and give nothing for an unknown word.
 */
#include <edition/changes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace qelm::edition {

namespace {

// Entry i is the word of the enumerator whose value is i: Subject::Servicos is 0, so "servicos";
// ChangeKind::Alterado is 5, so "alterado".
constexpr std::array<std::string_view, 3> kSubjects = {"servicos", "materiais", "documento"};
constexpr std::array<std::string_view, 6> kKinds = {"incluido", "excluido", "renomeado",
                                                    "unidade",  "preco",    "alterado"};

} // namespace

std::string_view subjectName(Subject subject) {
    // The cast gives the index directly, so the subject must be one of the three enumerators.
    return kSubjects[static_cast<std::size_t>(subject)];
}

std::string_view changeKindName(ChangeKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// Exact, case-sensitive match: "Servicos" gives nothing.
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

// A linear scan on every call.
std::size_t Differences::count(Subject subject, ChangeKind kind) const {
    return static_cast<std::size_t>(std::count_if(changes.begin(), changes.end(), [&](const Change& change) {
        return change.subject == subject && change.kind == kind;
    }));
}

void sortChanges(std::vector<Change>& changes) {
    // New prices: the largest change either way first; those without a percentage after them.
    auto sized = [](const Change& change) { return change.kind != ChangeKind::Preco || change.variacao.has_value(); };
    auto size = [](const Change& change) { return change.variacao ? std::fabs(*change.variacao) : 0.0; };
    auto before = [&](std::size_t x, std::size_t y) {
        const Change& a = changes[x];
        const Change& b = changes[y];
        if (a.subject != b.subject)
            return a.subject < b.subject;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (sized(a) != sized(b))
            return sized(a);
        // Larger absolute percentage first: −30 precedes +12.5. Equal percentages fall through to
        // the code.
        if (a.kind == ChangeKind::Preco && size(a) != size(b))
            return size(a) > size(b);
        // Codes compare byte by byte here, not in the NOCASE order of compareCodes: "B2" comes
        // before "a10". Equal codes are ordered by arquivo.
        if (const int order = a.codigo.compare(b.codigo))
            return order < 0;
        return a.arquivo < b.arquivo;
    };
    // Sorted by index, then moved once: a change is too large to move at every step of a sort.
    std::vector<std::size_t> order(changes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps the incoming order of changes that compare equal.
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<Change> sorted;
    sorted.reserve(changes.size());
    for (std::size_t at : order)
        sorted.push_back(std::move(changes[at]));
    changes = std::move(sorted);
}

} // namespace qelm::edition
