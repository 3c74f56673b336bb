// qelmcat: makes, fills and reads catalogue files ("dbqelmcd.swd") and sample CD content.
#include "publishcommands.h"

#include <qelmcat/budgetcommand.h>
#include <qelmcat/catalogue.h>
#include <qelmcat/editioncommands.h>
#include <qelmcat/error.h>
#include <qelmcat/indexcommand.h>
#include <qelmcat/samplebuilder.h>
#include <version/standardoptions.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qelm::qelmcat;

// Printed after the message of each UsageError; main also hands it to answerStandardOption.
constexpr const char* kUsage = "usage: qelmcat create FILE\n"
                               "       qelmcat import FILE TABLE CSV\n"
                               "       qelmcat export FILE TABLE [--planilha]\n"
                               "       qelmcat upgrade FILE\n"
                               "       qelmcat sample DIR [--scale N] [--edicao N]\n"
                               "       qelmcat index CD_DIR [--max-mb N] [--max-seconds N]\n"
                               "       qelmcat orcamento ARQ.orcamento --catalogo FILE [--itens ITENS.csv]\n"
                               "                         [--bdi PCT] [--xlsx SAIDA.xlsx] [--atualizar]\n"
                               "       qelmcat edicao FILE --numero N --referencia AAAA-MM [--titulo T] [--publicacao "
                               "AAAA-MM-DD]\n"
                               "       qelmcat info FILE\n"
                               "       qelmcat diferencas ANTIGO NOVO [--planilha ARQ.csv | --json] [--gravar]\n"
                               "       qelmcat chave gerar PASTA\n"
                               "       qelmcat publicar CD_DIR SAIDA --chave PASTA/edicao.chave\n"
                               "       qelmcat --help | --version\n";

// Marks argument mistakes, which print the usage text after the message. Other exceptions, such as
// CatalogueError or the runtime_error of chave and publicar, print the message alone.
class UsageError final : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// count includes args[0], and the message leaves it out: expectArguments(args, 2) for create
// reports "create takes 1 argument".
void expectArguments(const std::vector<std::string>& args, std::size_t count) {
    if (args.size() != count)
        throw UsageError(args[0] + " takes " + std::to_string(count - 1) + " argument" + (count == 2 ? "" : "s"));
}

int parseScale(const std::string& text) {
    int scale = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The whole text must be a number from 1 to maxSampleScale(). "3x" fails the end check and
    // "-1" parses but fails the range check.
    if (ec != std::errc() || end != text.data() + text.size() || scale < 1 || scale > maxSampleScale())
        throw UsageError("--scale wants a whole number from 1 to " + std::to_string(maxSampleScale()) + ", not \"" +
                         text + "\"");
    return scale;
}

int parseSampleEdition(const std::string& text) {
    int edition = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), edition);
    // The same rules as parseScale, with kMaxSampleEdition as the upper limit.
    if (ec != std::errc() || end != text.data() + text.size() || edition < 1 || edition > kMaxSampleEdition)
        throw UsageError("--edicao wants a whole number from 1 to " + std::to_string(kMaxSampleEdition) + ", not \"" +
                         text + "\"");
    return edition;
}

void sample(const std::vector<std::string>& args) {
    // DIR plus name and value pairs gives an even size. A lone "sample" has size 1 and fails here,
    // which makes args[1] safe below.
    if (args.size() % 2 != 0)
        throw UsageError("sample takes DIR and optionally --scale N and --edicao N");
    int scale = 1;
    int edition = 1;
    // A repeated option keeps its last value.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (args[i] == "--scale")
            scale = parseScale(args[i + 1]);
        else if (args[i] == "--edicao")
            edition = parseSampleEdition(args[i + 1]);
        else
            throw UsageError("unknown option " + args[i]);
    }
    SampleCounts counts = buildSample(args[1], scale, edition);
    std::cout << "sample written to " << args[1] << ": " << counts.groups << " groups, " << counts.subgroups
              << " subgroups, " << counts.documents << " documents, " << counts.priceRows << " price rows, "
              << counts.materials << " materials\n";
}

// export FILE TABLE, and --planilha for the form a spreadsheet in Portuguese opens.
CsvForm exportForm(const std::vector<std::string>& args) {
    // Only a fourth argument of --planilha picks the spreadsheet form. Any other size goes to
    // expectArguments, which reports that export takes 2 arguments.
    if (args.size() == 4 && args[3] == "--planilha")
        return CsvForm::Planilha;
    if (args.size() == 4)
        throw UsageError("unknown option " + args[3]);
    expectArguments(args, 3);
    return CsvForm::Plain;
}

// main guarantees args is not empty. Each branch checks its own arguments, so a wrong count raises
// UsageError before the catalogue is touched.
void run(const std::vector<std::string>& args) {
    const std::string& command = args[0];
    if (command == "create") {
        expectArguments(args, 2);
        createCatalogue(args[1]);
    } else if (command == "import") {
        expectArguments(args, 4);
        std::size_t rows = importCsv(args[1], args[2], args[3]);
        std::cout << rows << (rows == 1 ? " row" : " rows") << " imported into " << args[2] << '\n';
    } else if (command == "export") {
        const CsvForm form = exportForm(args);
        exportCsv(args[1], args[2], std::cout, form);
        // Flushing and then checking the stream makes a failed write to standard output end with
        // status 1 instead of leaving output silently cut short.
        std::cout.flush();
        if (!std::cout)
            throw CatalogueError("cannot write to standard output");
    } else if (command == "upgrade") {
        expectArguments(args, 2);
        std::vector<std::string> added = addMissingIndexes(args[1]);
        if (added.empty())
            std::cout << args[1] << " has every index already\n";
        for (const std::string& name : added)
            std::cout << "index " << name << " added\n";
    } else if (command == "sample") {
        sample(args);
    } else if (command == "orcamento") {
        // Commands given both streams write results to standard output and warnings or progress to
        // standard error.
        runBudgetCommand(args, std::cout, std::cerr);
    } else if (command == "index") {
        indexCommand(args, std::cout, std::cerr);
    } else if (command == "edicao") {
        editionCommand(args, std::cout);
    } else if (command == "info") {
        infoCommand(args, std::cout);
    } else if (command == "diferencas") {
        differencesCommand(args, std::cout, std::cerr);
    } else if (command == "chave") {
        keyCommand(args);
    } else if (command == "publicar") {
        publishCommand(args);
    } else {
        throw UsageError("unknown command " + command);
    }
}

} // namespace

int main(int argc, char** argv) {
    // When answerStandardOption returns a value, the program exits with it and no command runs.
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "qelmcat", kUsage))
        return *answered;
    // The program name is dropped, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty())
            throw UsageError("no command given");
        run(args);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "qelmcat: " << error.what() << '\n' << kUsage;
    } catch (const std::bad_alloc&) {
        std::cerr << "qelmcat: not enough memory\n";
    } catch (const std::exception& error) {
        std::cerr << "qelmcat: " << error.what() << '\n';
    }
    // Every failure path ends here with status 1.
    return 1;
}
