// The batch converter end to end, as a scheduler runs it: pdfbatch over an
// authoring database of small Word and Excel documents made by LibreOffice
// (its office workers' start included), beside soffice --convert-to pdf run
// once per document, in one run. Then converters sharing one PostgreSQL
// database (the test server of the authoring layer, on loopback): one
// pdfbatch against two started together, on the same documents.
//
// Every program measured runs in a session of its own, as a service of its
// own would: where the scheduler shares the processors between sessions
// (autogroup), a converter then gets the share a converter of another
// machine or another service would, whatever else runs here.
//
//   pdfconvert_bench [benchmark flags]
//   QELM_BENCH_DOCUMENTS=N   documents in the batch (default 50)
//   QELM_BENCH_WORKERS=N     PDFConvertWorkers of the first comparison (default: the processors)
//   QELM_OFFICE_WORKER=PROG  another office worker (a fake one with --delay shows what
//                            the sharing gives when conversions do not compete for the processors)
#include <authoring/connection.h>
#include <authoring/sampledatabase.h>
#include <registry/key.h>

#include <testsupport/files.h>
#include <testsupport/officedocuments.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSettingsKey = "SOFTWARE\\Brisvane Zurizudod\\";
constexpr const char* kReaderKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";

pid_t start(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run(std::vector<std::string> argv) {
    return finish(start(std::move(argv)));
}

int batchSize() {
    const char* text = std::getenv("QELM_BENCH_DOCUMENTS");
    const int size = text ? std::atoi(text) : 50;
    return size > 1 ? size : 50;
}

int batchWorkers() {
    const char* text = std::getenv("QELM_BENCH_WORKERS");
    const int workers = text ? std::atoi(text) : 0;
    return workers > 0 ? workers : int(std::max(1u, std::thread::hardware_concurrency()));
}

bool isCompletePdf(const fs::path& file) {
    const std::string content = qelm::testing::readFile(file);
    const std::size_t end = content.find_last_not_of(" \r\n\t");
    return content.rfind("%PDF", 0) == 0 && end != std::string::npos && end >= 4 &&
           content.compare(end - 4, 5, "%%EOF") == 0;
}

// The documents, a QELM_ROOT with the reader registered, and the targets' tree.
struct Setup {
    fs::path folder;
    std::string profile; // soffice's own, warmed once and shared by its runs
    std::vector<fs::path> documents;
    std::string error;
    std::string pgServer; // host:port of the PostgreSQL test server, once started
    fs::path pgState;

    fs::path root() const { return folder / "root"; }
    fs::path tree() const { return root() / "I" / "arvore"; }
    std::string target(std::size_t i) const {
        return (tree() / "000001" / "000002" / ("dc" + std::to_string(1000 + i) + ".pdf")).string();
    }
};

bool g_made = false;

Setup& setup() {
    static Setup made = [] {
        g_made = true;
        Setup result;
        std::string pattern = (fs::temp_directory_path() / "qelm-pdfconvert-bench-XXXXXX").string();
        result.folder = ::mkdtemp(pattern.data());
        result.profile = "-env:UserInstallation=file://" + (result.folder / "profile").string();
        std::vector<qelm::testing::DocumentSource> texts, sheets;
        for (int i = 0; i < batchSize(); ++i) {
            const std::string name = "documento" + std::to_string(i);
            if (i % 2 == 0) {
                texts.emplace_back(name, "Memorial " + std::to_string(i) + "\nFundacoes em concreto\n");
                result.documents.push_back(result.folder / (name + ".doc"));
            } else {
                sheets.emplace_back(name, "codigo,descricao\n" + std::to_string(i) + ",Escavacao\n");
                result.documents.push_back(result.folder / (name + ".xls"));
            }
        }
        if (!qelm::testing::writeOfficeDocuments(result.folder, result.folder / "profile", texts, sheets).empty()) {
            result.error = "soffice could not write the documents";
            return result;
        }
        ::setenv("QELM_ROOT", result.root().c_str(), 1);
        ::setenv("QELM_OFFICE_WORKER", QELM_OFFICE_WORKER, 0); // another worker may be named
        fs::create_directories(result.root());
        using namespace qelm::registry;
        Key::create(HKEY_LOCAL_MACHINE, kReaderKey).setText("Path", (result.root() / "acrobat" / "Reader").string());
        return result;
    }();
    return made;
}

void setSetting(const char* name, const std::string& value) {
    qelm::registry::Key::create(qelm::registry::HKEY_LOCAL_MACHINE, kSettingsKey).setText(name, value);
}

// The authoring database on server, every document pending.
void fillDatabase(const std::string& server) {
    Setup& batch = setup();
    qelm::authoring::Connection connection;
    connection.Connect(server, "usrelm", "tavrok");
    connection.SelectDatabase("orvet");
    qelm::authoring::CreateAuthoringTables(connection);
    qelm::authoring::SetHomePages(connection, {});
    for (std::size_t i = 0; i < batch.documents.size(); ++i)
        qelm::authoring::AddDocument(connection,
                                     {"DC" + std::to_string(1000 + i), "000001/000002", batch.documents[i].string()});
    std::error_code ignored;
    fs::remove_all(batch.tree(), ignored);
    setSetting("DefaultSQLServer", server);
}

std::size_t convertedTargets() {
    std::size_t complete = 0;
    for (std::size_t i = 0; i < setup().documents.size(); ++i)
        complete += isCompletePdf(setup().target(i));
    return complete;
}

double perMinute(std::size_t documents, Clock::duration took) {
    return double(documents) * 60.0 / std::chrono::duration<double>(took).count();
}

double g_batchPerMinute = 0;
double g_sofficePerMinute = 0;
double g_oneConverter = 0;
double g_twoConverters = 0;

// Runs `converters` pdfbatch processes together over the database; their wall time in seconds.
double convertTogether(int converters, benchmark::State& state) {
    std::vector<pid_t> running;
    const auto begin = Clock::now();
    for (int i = 0; i < converters; ++i)
        running.push_back(start({QELM_PDFBATCH}));
    bool ended = true;
    for (pid_t pid : running)
        ended = finish(pid) == 0 && ended;
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (!ended || convertedTargets() != setup().documents.size())
        state.SkipWithError("a converter failed or a PDF was missing");
    return seconds;
}

void BM_PdfbatchOnSqlite(benchmark::State& state) {
    Setup& batch = setup();
    if (!batch.error.empty()) {
        state.SkipWithError(batch.error.c_str());
        return;
    }
    const std::string server = (batch.folder / "authoring").string();
    qelm::authoring::CreateDatabase(server, "usrelm", "tavrok", "orvet");
    setSetting("PDFConvertWorkers", std::to_string(batchWorkers()));
    for (auto _ : state) {
        state.PauseTiming();
        fillDatabase(server);
        state.ResumeTiming();
        const double seconds = convertTogether(1, state);
        g_batchPerMinute = double(batch.documents.size()) * 60.0 / seconds;
    }
    state.counters["documents_per_minute"] = g_batchPerMinute;
    state.counters["workers"] = batchWorkers();
}

void BM_SofficePerDocument(benchmark::State& state) {
    Setup& batch = setup();
    if (!batch.error.empty()) {
        state.SkipWithError(batch.error.c_str());
        return;
    }
    for (auto _ : state) {
        const fs::path out = batch.folder / "soffice-output";
        fs::create_directories(out);
        const auto begin = Clock::now();
        std::size_t complete = 0;
        for (const fs::path& document : batch.documents) {
            run({"soffice", batch.profile, "--headless", "--convert-to", "pdf", "--outdir", out.string(),
                 document.string()});
            complete += isCompletePdf(out / (document.stem().string() + ".pdf"));
        }
        g_sofficePerMinute = perMinute(batch.documents.size(), Clock::now() - begin);
        if (complete != batch.documents.size())
            state.SkipWithError("a PDF of soffice was missing or incomplete");
    }
    state.counters["documents_per_minute"] = g_sofficePerMinute;
}

// One converter, then two together, each with state.range(0) workers.
void BM_ConvertersOnPostgres(benchmark::State& state) {
    Setup& batch = setup();
    if (!batch.error.empty()) {
        state.SkipWithError(batch.error.c_str());
        return;
    }
    batch.pgState = batch.folder / "pg";
    if (batch.pgServer.empty()) {
        const int started = run({QELM_PG_TEST_SERVER, "start", batch.pgState.string(), "0"});
        std::ifstream(batch.pgState / "server") >> batch.pgServer;
        if (started != 0 || batch.pgServer.empty()) {
            state.SkipWithError("the PostgreSQL test server did not start (is PostgreSQL installed?)");
            return;
        }
    }
    setSetting("PDFConvertWorkers", std::to_string(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fillDatabase(batch.pgServer);
        state.ResumeTiming();
        g_oneConverter = convertTogether(1, state);
        state.PauseTiming();
        fillDatabase(batch.pgServer);
        state.ResumeTiming();
        g_twoConverters = convertTogether(2, state);
    }
    state.counters["one_converter_s"] = g_oneConverter;
    state.counters["two_converters_s"] = g_twoConverters;
    state.counters["speed_up"] = g_oneConverter / g_twoConverters;
    std::printf("PostgreSQL, %d worker(s) per converter: one converter %.1f s, two together %.1f s (%.2fx)\n",
                int(state.range(0)), g_oneConverter, g_twoConverters, g_oneConverter / g_twoConverters);
}

BENCHMARK(BM_PdfbatchOnSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SofficePerDocument)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ConvertersOnPostgres)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_made && g_batchPerMinute > 0 && g_sofficePerMinute > 0)
        std::printf("%zu documents: pdfbatch (%d workers) %.1f per minute, soffice per document %.1f per minute, "
                    "ratio %.1fx\n",
                    setup().documents.size(), batchWorkers(), g_batchPerMinute, g_sofficePerMinute,
                    g_batchPerMinute / g_sofficePerMinute);
    if (g_made && !setup().pgServer.empty())
        run({QELM_PG_TEST_SERVER, "stop", setup().pgState.string()});
    std::error_code ignored;
    if (g_made && !setup().folder.empty())
        fs::remove_all(setup().folder, ignored);
    return 0;
}
