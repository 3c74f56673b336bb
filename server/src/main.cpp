// qelmserve: the catalogue of a CD folder for any browser on the network.

#include <cli/program.h>
#include <server/catalogserver.h>
#include <server/serveroptions.h>

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Uso: qelmserve [--listen ENDEREÇO:PORTA] [--threads N] [--per-ip N] [--log ARQUIVO] [--log-format F]\n"
    "               [--cors ORIGEM] PASTA_DO_CD\n"
    "Serve o catálogo da PASTA_DO_CD, só para leitura, a qualquer navegador: a árvore, as páginas do\n"
    "catálogo, a busca no texto dos documentos e a interface JSON em /api/v1/. Imprime\n"
    "\"qelmserve: listening on http://...\" quando está pronto; SIGTERM ou SIGINT (Ctrl+C) param o\n"
    "servidor depois dos pedidos em andamento.\n"
    "  --listen ENDEREÇO:PORTA  onde atender (por omissão 127.0.0.1:8080, só esta máquina;\n"
    "                           0.0.0.0:8080 abre para a rede; [::1]:8080 em IPv6; porta 0: uma livre)\n"
    "  --threads N              linhas de execução que atendem os pedidos, e outras tantas que geram\n"
    "                           as páginas (por omissão uma por processador, no mínimo 2)\n"
    "  --per-ip N               conexões ao mesmo tempo de um mesmo endereço (por omissão 8)\n"
    "  --log ARQUIVO            registro de acessos, uma linha por pedido ('-' para a saída de erros;\n"
    "                           por omissão nenhum)\n"
    "  --log-format F           combinado (o formato combinado, por omissão), comum ou json\n"
    "  --cors ORIGEM            deixa as páginas de ORIGEM (https://intranet.example) lerem /api/v1/\n"
    "                           (por omissão nenhuma origem)\n"
    "\n"
    "  qelmserve --help    mostra esta ajuda\n"
    "  qelmserve --version mostra a versão\n";

} // namespace

int main(int argc, char** argv) {
    using namespace qelm::server;
    const qelm::cli::Program program("qelmserve", kHelp);
    if (const std::optional<int> answered = program.answerStandardOption(argc, argv))
        return *answered;
    ServerOptions options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        return program.usageError(2, error.what());
    }

    // The signals that stop the server are taken by this thread alone, with
    // sigwait: every thread started from here on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Pages of a few hundred kilobytes and more get memory of their own from the system, given back
    // as soon as they are sent; otherwise a burst of large pages would stay with the process.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    try {
        CatalogServer server(options);
        server.start();
        std::printf("qelmserve: listening on http://%s/\n", options.hostPort(server.port()).c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (!server.stop()) {
            // A page thread still busy (a long search) is not waited for: the stop is bounded.
            std::fflush(stdout);
            std::_Exit(0);
        }
        return 0;
    } catch (const std::exception& error) {
        return program.fail(1, error.what());
    }
}
