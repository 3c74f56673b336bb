#include <qelmcat/editioncommands.h>

#include "differencestext.h"

#include <qelmcat/error.h>
#include <qelmcat/workingcopy.h>

#include <cli/options.h>

#include <edition/comparison.h>
#include <edition/jsonreport.h>
#include <edition/storedchanges.h>

#include <fstream>
#include <optional>
#include <ostream>

namespace qelm::qelmcat {

namespace {

struct DifferencesOptions {
    std::filesystem::path antigo;
    std::filesystem::path novo;
    std::optional<std::filesystem::path> planilha;
    bool json = false;
    bool gravar = false;
};

DifferencesOptions differencesOptions(const std::vector<std::string>& args) {
    const cli::ParsedOptions given =
        cli::parseOptions(args, 1, {{"--planilha"}, {"--json", false}, {"--gravar", false}});
    if (given.operands().size() != 2)
        throw cli::UsageError(
            "diferencas compara dois catálogos: qelmcat diferencas ANTIGO NOVO [--planilha ARQ.csv | --json] "
            "[--gravar]");
    DifferencesOptions options;
    options.antigo = given.operands()[0];
    options.novo = given.operands()[1];
    options.json = given.has("--json");
    options.gravar = given.has("--gravar");
    if (std::optional<std::string> planilha = given.value("--planilha"))
        options.planilha = *planilha;
    if (options.json && options.planilha)
        throw cli::UsageError("escolha --planilha ou --json, não os dois");
    return options;
}

void writePlanilhaFile(const edition::Differences& differences, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw CatalogueError("não foi possível criar " + file.string());
    writeDifferencesPlanilha(differences, out);
    out.close();
    if (!out)
        throw CatalogueError("não foi possível escrever " + file.string());
}

// Stores the changes in the new edition's catalogue, on a copy that takes its place once they are in.
void storeInNewEdition(const edition::Differences& differences, const std::filesystem::path& novo) {
    if (differences.antiga && differences.nova && edition::isEarlier(*differences.nova, *differences.antiga))
        throw CatalogueError("NOVO (" + edition::identityText(differences.nova) + ") é anterior a ANTIGO (" +
                             edition::identityText(differences.antiga) +
                             "): as mudanças não foram gravadas; troque a ordem dos dois");
    WorkingCopy copy(edition::catalogueFile(novo));
    edition::storeChanges(copy.file().connection(), differences);
    copy.replaceCatalogue();
}

} // namespace

void differencesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const DifferencesOptions options = differencesOptions(args);
    const edition::Differences differences = edition::compareEditions(options.antigo, options.novo);
    if (options.gravar)
        storeInNewEdition(differences, options.novo);
    // Standard output holds the JSON alone; notes go to standard error then.
    std::ostream& notes = options.json ? err : out;
    if (options.json) {
        edition::writeDifferencesJson(differences, out);
    } else if (options.planilha) {
        writePlanilhaFile(differences, *options.planilha);
        notes << differences.changes.size() << " mudanças escritas em " << options.planilha->string() << '\n';
    } else {
        writeDifferencesSummary(differences, out);
    }
    if (options.gravar)
        notes << differences.changes.size() << " mudanças gravadas em " << edition::catalogueFile(options.novo).string()
              << '\n';
    out.flush();
    if (!out)
        throw CatalogueError("não foi possível escrever na saída padrão");
}

} // namespace qelm::qelmcat
