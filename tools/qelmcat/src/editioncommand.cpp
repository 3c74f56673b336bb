/*
 * Implements two commands on a catalogue file. edicao parses "--name value" options into a map,
 * keeps the earlier title unless --titulo is given, checks the identity and writes it through a
 * WorkingCopy before calling replaceCatalogue. info only reads: it prints the identity, the row
 * counts of five tables, whether the two search tables exist and how many stored changes there
 * are.
 */
#include <qelmcat/editioncommands.h>

#include <qelmcat/error.h>
#include <qelmcat/workingcopy.h>

#include <edition/cataloguefile.h>
#include <edition/comparison.h>
#include <edition/identity.h>
#include <edition/storedchanges.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <map>
#include <ostream>

namespace qelm::qelmcat {

namespace {

// The options after FILE, each "--name value" once, among those allowed.
std::map<std::string, std::string> options(const std::vector<std::string>& args, std::size_t first,
                                           std::initializer_list<std::string_view> allowed) {
    std::map<std::string, std::string> found;
    // Options come in name and value pairs, so the loop steps by two; for {edicao, F, --numero,
    // 3}, first is 2 and --numero takes "3".
    for (std::size_t i = first; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            throw CatalogueError("opção desconhecida: " + name);
        // A name in the last place has no value after it.
        if (i + 1 == args.size())
            throw CatalogueError("falta o valor de " + name);
        // emplace leaves the map unchanged and returns false when the name is already there, which
        // marks an option given twice.
        if (!found.emplace(name, args[i + 1]).second)
            throw CatalogueError("a opção " + name + " foi dada duas vezes");
    }
    return found;
}

// The message names the option and its form, for example "falta --numero N".
std::string required(const std::map<std::string, std::string>& given, const std::string& name, std::string_view form) {
    auto found = given.find(name);
    if (found == given.end())
        throw CatalogueError("falta " + name + " " + std::string(form));
    return found->second;
}

} // namespace

void editionCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() < 2)
        throw CatalogueError("edicao FILE --numero N --referencia AAAA-MM [--titulo TÍTULO] [--publicacao AAAA-MM-DD]");
    const std::filesystem::path file = edition::catalogueFile(args[1]);
    const auto given = options(args, 2, {"--numero", "--referencia", "--titulo", "--publicacao"});
    edition::Identity identity;
    identity.numero = edition::parseEditionNumber(required(given, "--numero", "N"));
    identity.referencia = required(given, "--referencia", "AAAA-MM");
    // Without --publicacao the publication date is today's.
    identity.publicacao = given.count("--publicacao") ? given.at("--publicacao") : edition::today();
    {
        // The block ends db's lifetime before a WorkingCopy of the same file is made.
        sqlite::Connection db = edition::openCatalogue(file);
        // Without --titulo the title stays what it was.
        if (std::optional<edition::Identity> earlier = edition::readIdentity(db))
            identity.titulo = earlier->titulo;
    }
    // An explicit --titulo wins over the earlier title; with neither, titulo keeps Identity's
    // default.
    if (given.count("--titulo"))
        identity.titulo = given.at("--titulo");
    // The check runs after every field is set, so a title kept from the earlier identity is
    // checked too.
    edition::checkIdentity(identity);
    WorkingCopy copy(file);
    edition::writeIdentity(copy.file().connection(), identity);
    // The identity is written into the copy first, and replaceCatalogue runs only once that write
    // has returned.
    copy.replaceCatalogue();
    out << file.string() << ": " << edition::identityText(identity) << '\n';
}

void infoCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 2)
        throw CatalogueError("info takes 1 argument");
    const std::filesystem::path file = edition::catalogueFile(args[1]);
    sqlite::Connection db = edition::openCatalogue(file);
    out << file.string() << '\n' << edition::identityText(edition::readIdentity(db)) << '\n';
    // Widths 18 and 10 line up the table names and counts in two columns.
    static constexpr std::array<std::string_view, 5> kTables = {"diretorios", "subdiretorios", "arquivos",
                                                                "tabela_precos", "tabela_materiais"};
    for (std::string_view table : kTables)
        out << "  " << std::left << std::setw(18) << table << std::right << std::setw(10)
            << edition::rowCount(db, table) << " linhas\n";
    // The index counts as present only when both search tables exist; the page count comes from
    // busca_paginas alone.
    const bool indexed = edition::hasTable(db, "busca_paginas") && edition::hasTable(db, "busca_titulos");
    out << "índice de busca: "
        << (indexed ? "presente (" + std::to_string(edition::rowCount(db, "busca_paginas")) + " páginas)"
                    : std::string("ausente"))
        << '\n';
    // The count printed is of changes recorded against the edition named in anterior.
    if (std::optional<edition::StoredChanges> stored = edition::readStoredChanges(db))
        out << "mudanças gravadas: " << stored->changes.size() << " desde a edição anterior ("
            << edition::identityText(stored->anterior) << ")\n";
    else
        out << "mudanças gravadas: nenhuma\n";
}

} // namespace qelm::qelmcat
