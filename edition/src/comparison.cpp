/*
 * Compares two editions. compareEditions resolves each path to a catalogue file, refuses a file
 * beside a folder and the same file twice, opens both, checks that their schemas match and their
 * reference months differ, then for each item table merges the two code-ordered row lists into
 * changes and records repeated codes. When both sides are CD folders, their documents are merged
 * by file path as well. Changes are gathered unsorted and put in their final order by one
 * sortChanges call at the end.
 */
#include <edition/comparison.h>

#include <edition/cataloguefile.h>
#include <edition/documents.h>
#include <edition/error.h>

#include <array>
#include <sys/stat.h>

namespace qelm::edition {

namespace {

constexpr std::string_view kCatalogueName = "dbqelmcd.swd";
constexpr std::array<std::string_view, 5> kTables = {"diretorios", "subdiretorios", "arquivos", "tabela_precos",
                                                     "tabela_materiais"};

// A percentage only between two numbers with a non-zero old price: 40 to 50 gives (50 − 40) / 40 ×
// 100 = 25; 0 to 10, a Null or a text price gives nothing.
std::optional<double> variation(const Price& antigo, const Price& novo) {
    if (antigo.kind != Price::Kind::Number || novo.kind != Price::Kind::Number || antigo.number == 0)
        return std::nullopt;
    return (novo.number - antigo.number) / antigo.number * 100.0;
}

Change added(const Item& item, Subject subject) {
    Change change = makeChange(ChangeKind::Incluido, subject, item.codigo);
    change.descricaoNova = item.descricao;
    change.unidadeNova = item.unidade;
    change.precoNovo = item.preco;
    return change;
}

Change removed(const Item& item, Subject subject) {
    Change change = makeChange(ChangeKind::Excluido, subject, item.codigo);
    change.descricaoAntiga = item.descricao;
    change.unidadeAntiga = item.unidade;
    change.precoAntigo = item.preco;
    return change;
}

// The changes of a row held by both editions: one per kind of change.
void compareRow(const Item& antigo, const Item& novo, Subject subject, std::vector<Change>& changes) {
    // One template carries both sides; each difference found copies it and sets the kind, so a row
    // renamed and repriced yields two changes equal apart from kind. variacao is set only when the
    // price changed. Prices compare by kind, number and text, so the number 10 and the text "10"
    // differ.
    Change both = makeChange(ChangeKind::Preco, subject, novo.codigo);
    both.descricaoAntiga = antigo.descricao;
    both.descricaoNova = novo.descricao;
    both.unidadeAntiga = antigo.unidade;
    both.unidadeNova = novo.unidade;
    both.precoAntigo = antigo.preco;
    both.precoNovo = novo.preco;
    if (antigo.preco != novo.preco)
        both.variacao = variation(antigo.preco, novo.preco);
    auto add = [&](ChangeKind kind) {
        changes.push_back(both);
        changes.back().kind = kind;
    };
    if (antigo.descricao != novo.descricao)
        add(ChangeKind::Renomeado);
    if (antigo.unidade != novo.unidade)
        add(ChangeKind::Unidade);
    if (antigo.preco != novo.preco)
        add(ChangeKind::Preco);
}

// The merge needs both lists ascending under std::string's < on arquivo, each file once, as
// readDocuments returns them.
std::vector<Change> compareDocuments(const std::vector<Document>& antigos, const std::vector<Document>& novos) {
    std::vector<Change> changes;
    auto make = [](ChangeKind kind, const Document* antigo, const Document* novo) {
        // Code and file come from the new document when there is one, else from the old.
        const Document& either = novo ? *novo : *antigo;
        Change change = makeChange(kind, Subject::Documento, either.codigo);
        change.arquivo = either.arquivo;
        if (antigo)
            change.descricaoAntiga = antigo->descricao;
        if (novo)
            change.descricaoNova = novo->descricao;
        return change;
    };
    std::size_t a = 0;
    std::size_t n = 0;
    while (a < antigos.size() || n < novos.size()) {
        // Example: old files [a, c], new [b, c]: a < b, so a is removed; b < c, so b is added; c
        // is on both sides and compared by title and hash.
        if (n == novos.size() || (a < antigos.size() && antigos[a].arquivo < novos[n].arquivo)) {
            changes.push_back(make(ChangeKind::Excluido, &antigos[a++], nullptr));
        } else if (a == antigos.size() || novos[n].arquivo < antigos[a].arquivo) {
            changes.push_back(make(ChangeKind::Incluido, nullptr, &novos[n++]));
        } else {
            const Document& antigo = antigos[a++];
            const Document& novo = novos[n++];
            if (antigo.descricao != novo.descricao)
                changes.push_back(make(ChangeKind::Renomeado, &antigo, &novo));
            // A missing or unreadable file has an empty hash, so a file unreadable on both sides
            // gives no Alterado, while one unreadable side does.
            if (antigo.hash != novo.hash)
                changes.push_back(make(ChangeKind::Alterado, &antigo, &novo));
        }
    }
    return changes;
}

// Lists each code repeated on either side once (NOCASE-equal codes merged) with each side's row
// count: from that side's repeated list, else 1 when findItem finds the code, else 0. A code
// stored 3 times in the old edition and once in the new gives rowsAntiga 3, rowsNova 1.
void addRepeated(const ItemList& antiga, const ItemList& nova, Subject subject, std::vector<RepeatedCode>& repeated,
                 sqlite::Connection& antigoDb, sqlite::Connection& novoDb, ItemTable table) {
    auto rowsOf = [&](sqlite::Connection& db, const ItemList& list, const std::string& codigo) {
        for (const ItemList::Repeated& r : list.repeated)
            if (compareCodes(r.codigo, codigo) == 0)
                return r.rows;
        return findItem(db, table, codigo) ? 1 : 0;
    };
    std::vector<std::string> codes;
    for (const ItemList::Repeated& r : antiga.repeated)
        codes.push_back(r.codigo);
    for (const ItemList::Repeated& r : nova.repeated) {
        bool known = false;
        for (const std::string& code : codes)
            known = known || compareCodes(code, r.codigo) == 0;
        if (!known)
            codes.push_back(r.codigo);
    }
    for (const std::string& code : codes)
        repeated.push_back({subject, code, rowsOf(antigoDb, antiga, code), rowsOf(novoDb, nova, code)});
}

struct Side {
    std::filesystem::path given;
    std::filesystem::path file;
    bool folder = false;
};

// role ("ANTIGO" or "NOVO") prefixes every message. A folder must hold the catalogue as a regular
// file; a file path is taken as it is and checked later by openCatalogue.
Side sideOf(const std::filesystem::path& path, std::string_view role) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw EditionError(std::string(role) + ": " + path.string() + " não existe");
    Side side{path, catalogueFile(path), std::filesystem::is_directory(path, error)};
    if (side.folder && !std::filesystem::is_regular_file(side.file, error))
        throw EditionError(std::string(role) + ": a pasta " + path.string() +
                           " não é uma pasta de CD (não tem o catálogo " + std::string(kCatalogueName) + ")");
    return side;
}

// Device and inode are compared, so two paths, a symbolic link or a hard link to one file count as
// the same; if either stat fails the answer is false.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string columnList(const std::vector<std::string>& columns) {
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    return list;
}

// The five tables must have the same columns (by name, without regard to case, in order).
void checkSameSchema(sqlite::Connection& antigo, sqlite::Connection& novo) {
    // Count, order and names must all match, names with ASCII case folded by compareCodes;
    // checkCatalogue only required the needed columns to be present.
    for (std::string_view table : kTables) {
        std::vector<std::string> a = tableColumns(antigo, table);
        std::vector<std::string> n = tableColumns(novo, table);
        bool same = a.size() == n.size();
        for (std::size_t i = 0; same && i < a.size(); ++i)
            same = compareCodes(a[i], n[i]) == 0;
        if (!same)
            throw EditionError("os dois catálogos têm esquemas diferentes: a tabela " + std::string(table) +
                               " tem as colunas (" + columnList(a) + ") em ANTIGO e (" + columnList(n) + ") em NOVO");
    }
}

void checkDifferentMonths(const std::optional<Identity>& antiga, const std::optional<Identity>& nova) {
    // Checked only when both editions carry an identity; a file without one passes.
    if (antiga && nova && antiga->referencia == nova->referencia)
        throw EditionError("as duas edições têm o mesmo mês de referência (" + nova->referencia + ", edições " +
                           std::to_string(antiga->numero) + " e " + std::to_string(nova->numero) +
                           "): compare edições de meses diferentes");
}

} // namespace

std::filesystem::path catalogueFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload makes a path that cannot be examined count as a file.
    return std::filesystem::is_directory(path, error) ? path / kCatalogueName : path;
}

std::vector<Change> compareItems(const ItemList& antiga, const ItemList& nova, ItemTable table) {
    const Subject subject = subjectOf(table);
    std::vector<Change> changes;
    const std::vector<Item>& a = antiga.items;
    const std::vector<Item>& n = nova.items;
    std::size_t i = 0;
    std::size_t j = 0;
    // Both lists are ordered by compareCodes: one walk pairs their codes.
    while (i < a.size() || j < n.size()) {
        if (j == n.size()) {
            changes.push_back(removed(a[i++], subject));
            continue;
        }
        if (i == a.size()) {
            changes.push_back(added(n[j++], subject));
            continue;
        }
        // Example: old [A1, B2], new [a1, C3]: A1 and a1 are equal under NOCASE and go to
        // compareRow; B2 < C3, so B2 is removed; then the old list is spent and C3 is added.
        const int order = compareCodes(a[i].codigo, n[j].codigo);
        if (order < 0)
            changes.push_back(removed(a[i++], subject));
        else if (order > 0)
            changes.push_back(added(n[j++], subject));
        else
            compareRow(a[i++], n[j++], subject, changes);
    }
    return changes;
}

Differences compareEditions(const std::filesystem::path& antigo, const std::filesystem::path& novo) {
    const Side a = sideOf(antigo, "ANTIGO");
    const Side n = sideOf(novo, "NOVO");
    if (a.folder != n.folder)
        throw EditionError("compare dois arquivos de catálogo ou duas pastas de CD, não um arquivo e uma pasta");
    // Checked before opening, so one catalogue given twice is refused instead of compared with
    // itself.
    if (sameFile(a.file, n.file))
        throw EditionError("ANTIGO e NOVO são o mesmo catálogo (" + a.file.string() + ")");
    sqlite::Connection antigoDb = openCatalogue(a.file);
    sqlite::Connection novoDb = openCatalogue(n.file);
    checkSameSchema(antigoDb, novoDb);

    Differences differences;
    differences.antiga = readIdentity(antigoDb);
    differences.nova = readIdentity(novoDb);
    // Checked before any row is read, so refused editions cost no table reads.
    checkDifferentMonths(differences.antiga, differences.nova);
    for (ItemTable table : {ItemTable::Servicos, ItemTable::Materiais}) {
        const ItemList antiga = readItems(antigoDb, table);
        const ItemList nova = readItems(novoDb, table);
        std::vector<Change> changes = compareItems(antiga, nova, table);
        differences.changes.insert(differences.changes.end(), std::make_move_iterator(changes.begin()),
                                   std::make_move_iterator(changes.end()));
        // The connections stay open for addRepeated's look-ups by code.
        addRepeated(antiga, nova, subjectOf(table), differences.repeated, antigoDb, novoDb, table);
    }
    if (a.folder) {
        // readDocuments gets the given folders, not the catalogue files, since it reads the files
        // below arvore/.
        std::vector<Change> changes =
            compareDocuments(readDocuments(antigoDb, a.given), readDocuments(novoDb, n.given));
        differences.changes.insert(differences.changes.end(), changes.begin(), changes.end());
        differences.documentsCompared = true;
    }
    // Services, then materials, then documents were appended; one sort sets the final order.
    sortChanges(differences.changes);
    return differences;
}

} // namespace qelm::edition
