/*
 * Runs the diferencas command: compares two catalogue editions, can store the changes in the newer
 * one, and reports them as JSON, as a spreadsheet file or as a text summary. differencesOptions
 * parses the arguments and compareEditions produces the Differences. Storing happens before any
 * report is written, so a refused store stops the command with nothing on standard output.
 */
#include <qelmcat/editioncommands.h>

#include "differencestext.h"

#include <qelmcat/error.h>
#include <qelmcat/workingcopy.h>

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
    DifferencesOptions options;
    std::vector<std::string> paths;
    // args[0] is skipped; options and the two paths may come in any order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--gravar") {
            options.gravar = true;
        } else if (arg == "--planilha") {
            // --planilha takes the next argument as its file, whatever it is, even one starting
            // with "--".
            if (++i == args.size())
                throw CatalogueError("falta o arquivo de --planilha (ARQ.csv)");
            options.planilha = args[i];
        } else if (arg.starts_with("--")) {
            throw CatalogueError("opção desconhecida: " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    // Anything but exactly two paths is refused, e.g. ANTIGO given alone.
    if (paths.size() != 2)
        throw CatalogueError("diferencas compara dois catálogos: diferencas ANTIGO NOVO [--planilha ARQ.csv | --json] "
                             "[--gravar]");
    if (options.json && options.planilha)
        throw CatalogueError("escolha --planilha ou --json, não os dois");
    options.antigo = paths[0];
    options.novo = paths[1];
    return options;
}

void writePlanilhaFile(const edition::Differences& differences, const std::filesystem::path& file) {
    // Binary mode keeps the planilha's CR LF line ends exactly as written.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw CatalogueError("não foi possível criar " + file.string());
    writeDifferencesPlanilha(differences, out);
    // Closing flushes the stream, so the check after it also catches failed writes.
    out.close();
    if (!out)
        throw CatalogueError("não foi possível escrever " + file.string());
}

// Stores the changes in the new edition's catalogue, on a copy that takes its place once they are in.
void storeInNewEdition(const edition::Differences& differences, const std::filesystem::path& novo) {
    // Checked only when both editions are present; otherwise the store goes ahead.
    if (differences.antiga && differences.nova && edition::isEarlier(*differences.nova, *differences.antiga))
        throw CatalogueError("NOVO (" + edition::identityText(differences.nova) + ") é anterior a ANTIGO (" +
                             edition::identityText(differences.antiga) +
                             "): as mudanças não foram gravadas; troque a ordem dos dois");
    WorkingCopy copy(edition::catalogueFile(novo));
    edition::storeChanges(copy.file().connection(), differences);
    // If storeChanges throws, replaceCatalogue is never reached.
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
        // --json and --planilha each take the place of the summary; the planilha case prints only
        // a note.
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
    // Flushes so that a failing standard output becomes an error instead of going unnoticed.
    out.flush();
    if (!out)
        throw CatalogueError("não foi possível escrever na saída padrão");
}

} // namespace qelm::qelmcat
