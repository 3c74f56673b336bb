#include <qelmcat/editioncommands.h>

#include <qelmcat/workingcopy.h>

#include <cli/options.h>

#include <edition/cataloguefile.h>
#include <edition/comparison.h>
#include <edition/identity.h>
#include <edition/storedchanges.h>

#include <array>
#include <iomanip>
#include <optional>
#include <ostream>

namespace qelm::qelmcat {

void editionCommand(const std::vector<std::string>& args, std::ostream& out) {
    const cli::ParsedOptions given =
        cli::parseOptions(args, 1, {{"--numero"}, {"--referencia"}, {"--titulo"}, {"--publicacao"}});
    cli::expectOperands(given, 1,
                        "qelmcat edicao ARQUIVO --numero N --referencia AAAA-MM [--titulo TÍTULO] "
                        "[--publicacao AAAA-MM-DD]");
    const std::filesystem::path file = edition::catalogueFile(given.operands()[0]);
    edition::Identity identity;
    identity.numero = edition::parseEditionNumber(given.required("--numero", "N"));
    identity.referencia = given.required("--referencia", "AAAA-MM");
    identity.publicacao = given.value("--publicacao").value_or(edition::today());
    {
        sqlite::Connection db = edition::openCatalogue(file);
        // Without --titulo the title stays what it was.
        if (std::optional<edition::Identity> earlier = edition::readIdentity(db))
            identity.titulo = earlier->titulo;
    }
    if (std::optional<std::string> titulo = given.value("--titulo"))
        identity.titulo = *titulo;
    edition::checkIdentity(identity);
    WorkingCopy copy(file);
    edition::writeIdentity(copy.file().connection(), identity);
    copy.replaceCatalogue();
    out << file.string() << ": " << edition::identityText(identity) << '\n';
}

void infoCommand(const std::vector<std::string>& args, std::ostream& out) {
    const cli::ParsedOptions given = cli::parseOptions(args, 1, {});
    cli::expectOperands(given, 1, "qelmcat info ARQUIVO");
    const std::filesystem::path file = edition::catalogueFile(given.operands()[0]);
    sqlite::Connection db = edition::openCatalogue(file);
    out << file.string() << '\n' << edition::identityText(edition::readIdentity(db)) << '\n';
    static constexpr std::array<std::string_view, 5> kTables = {"diretorios", "subdiretorios", "arquivos",
                                                                "tabela_precos", "tabela_materiais"};
    for (std::string_view table : kTables)
        out << "  " << std::left << std::setw(18) << table << std::right << std::setw(10)
            << edition::rowCount(db, table) << " linhas\n";
    const bool indexed = edition::hasTable(db, "busca_paginas") && edition::hasTable(db, "busca_titulos");
    out << "índice de busca: "
        << (indexed ? "presente (" + std::to_string(edition::rowCount(db, "busca_paginas")) + " páginas)"
                    : std::string("ausente"))
        << '\n';
    if (std::optional<edition::StoredChanges> stored = edition::readStoredChanges(db))
        out << "mudanças gravadas: " << stored->changes.size() << " desde a edição anterior ("
            << edition::identityText(stored->anterior) << ")\n";
    else
        out << "mudanças gravadas: nenhuma\n";
}

} // namespace qelm::qelmcat
