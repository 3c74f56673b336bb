// qelmcat: makes, fills and reads catalogue files ("dbqelmcd.swd") and sample CD content.
#include "publishcommands.h"

#include <qelmcat/budgetcommand.h>
#include <qelmcat/catalogue.h>
#include <qelmcat/editioncommands.h>
#include <qelmcat/error.h>
#include <qelmcat/indexcommand.h>
#include <qelmcat/samplebuilder.h>

#include <cli/options.h>
#include <cli/program.h>

#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qelm::qelmcat;
using qelm::cli::expectOperands;
using qelm::cli::parseOptions;
using qelm::cli::UsageError;

constexpr const char* kHelp =
    "Uso: qelmcat create ARQUIVO\n"
    "     qelmcat import ARQUIVO TABELA CSV\n"
    "     qelmcat export ARQUIVO TABELA [--planilha]\n"
    "     qelmcat upgrade ARQUIVO\n"
    "     qelmcat sample PASTA [--scale N] [--edicao N]\n"
    "     qelmcat index PASTA_DO_CD [--max-mb N] [--max-seconds N]\n"
    "     qelmcat orcamento ARQ.orcamento --catalogo ARQUIVO [--itens ITENS.csv]\n"
    "                       [--bdi PCT] [--xlsx SAIDA.xlsx] [--atualizar]\n"
    "     qelmcat edicao ARQUIVO --numero N --referencia AAAA-MM [--titulo T] [--publicacao AAAA-MM-DD]\n"
    "     qelmcat info ARQUIVO\n"
    "     qelmcat diferencas ANTIGO NOVO [--planilha ARQ.csv | --json] [--gravar]\n"
    "     qelmcat chave gerar PASTA\n"
    "     qelmcat publicar PASTA_DO_CD SAIDA --chave PASTA/edicao.chave\n"
    "Ferramenta do editor do catálogo. ARQUIVO é um catálogo dbqelmcd.swd; para edicao, info e diferencas\n"
    "pode ser também a pasta do CD que o tem.\n"
    "  create      cria um catálogo vazio, com as cinco tabelas\n"
    "  import      acrescenta à TABELA as linhas de um arquivo CSV (a primeira linha nomeia as colunas)\n"
    "  export      escreve a TABELA em CSV na saída padrão (--planilha: a forma de uma planilha em português)\n"
    "  upgrade     cria os índices que faltam num catálogo de uma versão anterior\n"
    "  sample      grava na PASTA o conteúdo completo de um CD de exemplo (--scale multiplica o tamanho)\n"
    "  index       cria o índice da busca no texto dos documentos do CD\n"
    "  orcamento   cria ou abre um orçamento, com os preços do catálogo, e a sua planilha\n"
    "  edicao      grava a identidade da edição do catálogo\n"
    "  info        mostra a edição, as tabelas e o índice de um catálogo\n"
    "  diferencas  lista o que mudou de uma edição para outra (--gravar: guarda no catálogo NOVO)\n"
    "  chave       gera o par de chaves que assina as edições publicadas\n"
    "  publicar    grava em SAIDA o pacote assinado da edição do CD, para o qelmupdate\n"
    "\n"
    "  qelmcat --help    mostra esta ajuda\n"
    "  qelmcat --version mostra a versão\n";

int sampleScale(const std::optional<std::string>& text) {
    return text ? static_cast<int>(qelm::cli::wholeNumber("--scale", *text, 1, maxSampleScale())) : 1;
}

int sampleEdition(const std::optional<std::string>& text) {
    return text ? static_cast<int>(qelm::cli::wholeNumber("--edicao", *text, 1, kMaxSampleEdition)) : 1;
}

void sample(const std::vector<std::string>& args) {
    const auto options = parseOptions(args, 1, {{"--scale"}, {"--edicao"}});
    expectOperands(options, 1, "qelmcat sample PASTA [--scale N] [--edicao N]");
    const std::string& folder = options.operands()[0];
    const SampleCounts counts =
        buildSample(folder, sampleScale(options.value("--scale")), sampleEdition(options.value("--edicao")));
    std::cout << "exemplo gravado em " << folder << ": " << counts.groups << " grupos, " << counts.subgroups
              << " subgrupos, " << counts.documents << " documentos, " << counts.priceRows << " linhas de preço, "
              << counts.materials << " materiais\n";
}

// The operands of a command that takes no option.
std::vector<std::string> operands(const std::vector<std::string>& args, std::size_t count, const char* form) {
    const auto options = parseOptions(args, 1, {});
    expectOperands(options, count, form);
    return options.operands();
}

void importCommand(const std::vector<std::string>& args) {
    const auto words = operands(args, 3, "qelmcat import ARQUIVO TABELA CSV");
    const std::size_t rows = importCsv(words[0], words[1], words[2]);
    std::cout << rows << (rows == 1 ? " linha importada em " : " linhas importadas em ") << words[1] << '\n';
}

// export FILE TABLE, and --planilha for the form a spreadsheet in Portuguese opens.
void exportCommand(const std::vector<std::string>& args) {
    const auto options = parseOptions(args, 1, {{"--planilha", false}});
    expectOperands(options, 2, "qelmcat export ARQUIVO TABELA [--planilha]");
    const CsvForm form = options.has("--planilha") ? CsvForm::Planilha : CsvForm::Plain;
    exportCsv(options.operands()[0], options.operands()[1], std::cout, form);
    std::cout.flush();
    if (!std::cout)
        throw CatalogueError("não foi possível escrever na saída padrão");
}

void upgradeCommand(const std::vector<std::string>& args) {
    const std::string file = operands(args, 1, "qelmcat upgrade ARQUIVO")[0];
    const std::vector<std::string> added = addMissingIndexes(file);
    if (added.empty())
        std::cout << file << " já tem todos os índices\n";
    for (const std::string& name : added)
        std::cout << "índice " << name << " criado\n";
}

void run(const std::vector<std::string>& args, std::ostream& errors) {
    const std::string& command = args[0];
    if (command == "create")
        createCatalogue(operands(args, 1, "qelmcat create ARQUIVO")[0]);
    else if (command == "import")
        importCommand(args);
    else if (command == "export")
        exportCommand(args);
    else if (command == "upgrade")
        upgradeCommand(args);
    else if (command == "sample")
        sample(args);
    else if (command == "orcamento")
        runBudgetCommand(args, std::cout, errors);
    else if (command == "index")
        indexCommand(args, std::cout, errors);
    else if (command == "edicao")
        editionCommand(args, std::cout);
    else if (command == "info")
        infoCommand(args, std::cout);
    else if (command == "diferencas")
        differencesCommand(args, std::cout, errors);
    else if (command == "chave")
        keyCommand(args);
    else if (command == "publicar")
        publishCommand(args);
    else
        throw UsageError("comando desconhecido: " + command);
}

} // namespace

int main(int argc, char** argv) {
    qelm::cli::Program program("qelmcat", kHelp);
    if (const std::optional<int> answered = program.answerStandardOption(argc, argv))
        return *answered;
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty())
            throw UsageError("nenhum comando dado");
        run(args, program.errors());
        return 0;
    } catch (const UsageError& error) {
        return program.usageError(1, error.what());
    } catch (const std::bad_alloc&) {
        return program.fail(1, "memória insuficiente");
    } catch (const std::exception& error) {
        return program.fail(1, error.what());
    }
}
