// qelmview: the catalogue viewer. With no command it is the windowed viewer;
// the commands run the viewer's pages, navigation and tree without a display.

#include "headlesscommands.h"

#include <version/standardoptions.h>
#include <viewer/apppath.h>
#include <viewerui/clsdbolesupport.h>
#include <viewerui/viewer.h>

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Uso: qelmview [--app-dir PASTA]\n"
    "Abre o catálogo: o filme de abertura e a janela principal, com a árvore do catálogo ao lado das\n"
    "páginas. PASTA é a pasta do CD; sem ela, a pasta em que o programa está.\n"
    "\n"
    "Sem janela, para scripts e testes (cada um imprime o resultado, uma linha por item):\n"
    "  qelmview [--app-dir PASTA] page tp CÓDIGO                   tabela de preços do serviço\n"
    "  qelmview [--app-dir PASTA] page tm CÓDIGO NÍVEL             tabela de materiais\n"
    "  qelmview [--app-dir PASTA] page search                      página de pesquisa\n"
    "  qelmview [--app-dir PASTA] page sm CÓDIGO PALAVRAS SELEÇÃO  pesquisa de serviços\n"
    "  qelmview [--app-dir PASTA] page mt CÓDIGO PALAVRAS SELEÇÃO  pesquisa de materiais\n"
    "      (as páginas imprimem o caminho do arquivo que gravaram)\n"
    "  qelmview [--app-dir PASTA] navigate ENDEREÇO   endereços a que a navegação para ENDEREÇO leva\n"
    "  qelmview [--app-dir PASTA] tree                a árvore do catálogo, um nó por linha\n"
    "  qelmview [--app-dir PASTA] click CHAVE         o endereço que o clique no nó CHAVE abre\n"
    "\n"
    "  qelmview --help    mostra esta ajuda\n"
    "  qelmview --version mostra a versão\n";

// The folder --app-dir names for the windows; nullopt when the command line
// is not the windows' (a headless command, or words the headless commands
// answer with their usage message).
std::optional<std::filesystem::path> windowsFolder(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // The headless commands' own words (search words, addresses) are never options.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("a pasta do CD"),
                                    QStringLiteral("PASTA"));
    parser.addOption(appDir);
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty())
        return std::nullopt;
    if (!parser.isSet(appDir))
        return qelm::viewer::programFolder();
    const QString folder = parser.value(appDir);
    if (folder.isEmpty())
        return std::nullopt;
    return std::filesystem::absolute(folder.toLocal8Bit().toStdString()).lexically_normal();
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "qelmview", kHelp))
        return *answered;
    const std::optional<std::filesystem::path> folder = windowsFolder(argc, argv);
    if (!folder)
        return qelm::viewer::runHeadless(std::vector<std::string>(argv + 1, argv + argc));
    if (folder->empty()) {
        std::fprintf(stderr, "qelmview: the program's own folder cannot be read; give it with --app-dir DIR.\n");
        return 1;
    }
    qelm::viewer::ClsdboleSupport support;
    std::string text = folder->string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return qelm::viewerui::runViewer(text, support);
}
