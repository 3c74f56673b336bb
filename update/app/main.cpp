// qelmupdate: brings the newest signed edition of the catalogue from the
// address where it is published, or returns to the edition installed before.
// Exit 0 updated or already current, 1 refused (saying why), 2 failed (network,
// disk, interrupted) with the installed edition unchanged.

#include <update/updater.h>

#include <shell/folders.h>
#include <version/standardoptions.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qelm;

constexpr const char* kHelp =
    "Uso: qelmupdate [--app-dir PASTA] [--espera SEGUNDOS] [URL]\n"
    "     qelmupdate [--app-dir PASTA] --voltar\n"
    "Traz a edição mais nova do catálogo publicada em URL (a pasta que `qelmcat publicar` gravou, como um\n"
    "servidor web a serve); sem URL, o endereço em $QELM_ROOT/system/atualizacao.url. Confere a assinatura\n"
    "com a chave $QELM_ROOT/system/edicao.pub que o setup instalou, recusa uma edição que não seja mais nova,\n"
    "baixa só os arquivos que faltam (continuando downloads interrompidos), confere tamanho e hash de cada um\n"
    "e só então troca a edição instalada. A edição anterior fica guardada até a próxima atualização.\n"
    "\n"
    "  --voltar            volta à edição anterior guardada\n"
    "  --app-dir PASTA     a pasta dos programas instalados (por omissão, a pasta deste programa)\n"
    "  --espera SEGUNDOS   desiste de um servidor que passa tanto tempo sem mandar dados (60)\n"
    "  --help              mostra esta ajuda\n"
    "  --version           mostra a versão\n"
    "\n"
    "Saída: 0 atualizado ou já atual, 1 recusado, 2 falhou (rede, disco); nada muda se não terminar com 0.\n";

// Returns the folder of the running executable, with a trailing slash, read from /proc/self/exe.
// It is empty when the link cannot be read, and appFolder then stays empty unless --app-dir is
// given.
std::string programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string() + "/";
}

// The handler's only work is storing true here; the updater sees it through options.cancel.
std::atomic<bool> g_interrupted{false};

void onInterrupt(int) {
    g_interrupted = true;
}

// Progress lines on the terminal: one a second at most, and each file's end.
class TerminalProgress final {
public:
    // A change in the finished-file count prints at once. Other updates print only when a second
    // has passed since the last printed line, and m_files is updated even when nothing prints.
    void operator()(const update::Progress& progress) {
        const auto now = std::chrono::steady_clock::now();
        const bool fileDone = progress.files != m_files;
        m_files = progress.files;
        if (!fileDone && now - m_last < std::chrono::seconds(1))
            return;
        m_last = now;
        switch (progress.step) {
        case update::Progress::Step::Downloading:
            // Bytes are shown in thousands rounded down, e.g. 1999 bytes as 1 kB; the dash and
            // file name appear only when a file is named.
            std::printf("baixando: %zu de %zu arquivos, %llu de %llu kB%s%s\n", progress.files, progress.totalFiles,
                        static_cast<unsigned long long>(progress.bytes / 1000),
                        static_cast<unsigned long long>(progress.totalBytes / 1000), progress.file.empty() ? "" : " — ",
                        progress.file.c_str());
            break;
        case update::Progress::Step::Building:
            // Building steps print only once the count reaches the total.
            if (progress.files == progress.totalFiles)
                std::printf("conferidos %zu arquivos\n", progress.files);
            break;
        case update::Progress::Step::Switching:
            std::printf("trocando a edição instalada\n");
            break;
        case update::Progress::Step::Checking:
            break;
        }
        std::fflush(stdout);
    }

private:
    std::size_t m_files = 0;
    std::chrono::steady_clock::time_point m_last{};
};

// Prints the reason and the full help to standard error and returns 2.
int usage(const std::string& why) {
    std::fprintf(stderr, "qelmupdate: %s\n%s", why.c_str(), kHelp);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = version::answerStandardOption(argc, argv, "qelmupdate", kHelp))
        return *answered;
    update::UpdateOptions options;
    options.appFolder = programFolder();
    bool back = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A single pass reads the arguments. --app-dir and --espera take the next argument, and the
    // first argument not starting with - becomes the URL. Anything else is refused, including a
    // second URL or a value-taking option with nothing after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--voltar") {
            back = true;
        } else if ((args[i] == "--app-dir" || args[i] == "--espera") && i + 1 < args.size()) {
            if (args[i] == "--app-dir") {
                options.appFolder = std::filesystem::absolute(args[++i]).string();
            } else {
                // atol gives 0 for text that is not a number, so junk and values below 1 are both
                // refused.
                options.http.stallSeconds = std::atol(args[++i].c_str());
                if (options.http.stallSeconds < 1)
                    return usage("--espera quer um número de segundos");
            }
        } else if (!args[i].empty() && args[i][0] != '-' && options.url.empty()) {
            options.url = args[i];
        } else {
            return usage("argumento inesperado: " + args[i]);
        }
    }
    if (back && !options.url.empty())
        return usage("--voltar não leva endereço");
    options.root = shell::rootFolder();
    if (options.root.empty())
        return usage("a pasta QELM_ROOT não pôde ser criada");

    // Value-initialized, so the mask is empty and sa_flags is zero: SA_RESTART is not set, so
    // blocking calls cut short by SIGINT or SIGTERM are not restarted.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    options.cancel = &g_interrupted;
    TerminalProgress progress;
    // The lambda holds progress by reference, which is valid because progress lives until main
    // returns, past the update call.
    options.progress = [&](const update::Progress& step) { progress(step); };
    options.notice = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };

    // --voltar restores the kept edition instead of downloading. The outcome decides the exit
    // code, and on failure the edition still installed is named when the result carries one.
    const update::UpdateResult result = back ? update::goBack(options) : update::runUpdate(options);
    const int code = update::exitCode(result.outcome);
    if (code == 0) {
        std::printf("%s\n", result.message.c_str());
    } else {
        const char* kind = code == 1 ? "recusado" : "falhou";
        std::fprintf(stderr, "qelmupdate: %s: %s\n", kind, result.message.c_str());
        if (result.installed)
            std::fprintf(stderr, "qelmupdate: a edição instalada continua a %s\n",
                         update::describe(*result.installed).c_str());
    }
    return code;
}
