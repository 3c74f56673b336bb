// A batch of small Word and Excel documents made by LibreOffice, converted to
// PDF once by our worker (one word processor and one spreadsheet object, their
// start included) and once by running soffice --convert-to pdf per document.
#include <office/excelapplication.h>
#include <office/pdffile.h>
#include <office/wordapplication.h>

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
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace qelm::office;

bool run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Batch {
    fs::path folder;
    std::string profile; // soffice's own profile, warmed once and shared by its runs
    std::vector<fs::path> documents;
    std::string error;
};

int batchSize() {
    const char* text = std::getenv("QELM_BENCH_DOCUMENTS");
    const int size = text ? std::atoi(text) : 50;
    return size > 1 ? size : 50;
}

bool g_batchMade = false;

Batch& batch() {
    static Batch made = [] {
        g_batchMade = true;
        Batch result;
        std::string pattern = (fs::temp_directory_path() / "qelm-office-bench-XXXXXX").string();
        result.folder = ::mkdtemp(pattern.data());
        result.profile = "-env:UserInstallation=file://" + (result.folder / "profile").string();
        std::vector<std::string> texts{"soffice",        result.profile, "--headless",          "--convert-to",
                                       "doc:MS Word 97", "--outdir",     result.folder.string()};
        std::vector<std::string> sheets{"soffice", result.profile, "--headless",          "--convert-to",
                                        "xls",     "--outdir",     result.folder.string()};
        const int size = batchSize();
        for (int i = 0; i < size; ++i) {
            const std::string name = "document" + std::to_string(i);
            if (i % 2 == 0) {
                std::ofstream(result.folder / (name + ".txt")) << "Memorial " << i << "\nhello world\n";
                texts.push_back((result.folder / (name + ".txt")).string());
                result.documents.push_back(result.folder / (name + ".doc"));
            } else {
                std::ofstream(result.folder / (name + ".csv")) << "codigo,descricao\n" << i << ",hello\n";
                sheets.push_back((result.folder / (name + ".csv")).string());
                result.documents.push_back(result.folder / (name + ".xls"));
            }
        }
        if (!run(texts) || !run(sheets))
            result.error = "soffice could not write the documents";
        return result;
    }();
    return made;
}

double g_workerPerMinute = 0;
double g_sofficePerMinute = 0;

double perMinute(std::size_t documents, std::chrono::steady_clock::duration took) {
    return static_cast<double>(documents) * 60.0 / std::chrono::duration<double>(took).count();
}

void BM_OurWorker(benchmark::State& state) {
    Batch& documents = batch();
    if (!documents.error.empty()) {
        state.SkipWithError(documents.error.c_str());
        return;
    }
    for (auto _ : state) {
        const fs::path out = documents.folder / "worker-output";
        ApplicationOptions options;
        options.worker.program = QELM_OFFICE_WORKER;
        options.outputFolder = out;
        const auto start = std::chrono::steady_clock::now();
        WordApplication word(options);
        ExcelApplication excel(options);
        word.setActivePrinter(kPdfPrinterName);
        std::size_t complete = 0;
        for (const fs::path& document : documents.documents) {
            if (document.extension() == ".doc") {
                word.Documents().Open(document.string())->PrintOut();
                word.ActiveDocument()->Close();
                complete += isCompletePdf(out / ("Microsoft Word - " + document.stem().string() + ".pdf"));
            } else {
                excel.Workbooks().Open(document.string())->PrintOut(kPdfPrinterName);
                excel.ActiveWorkbook()->Close();
                complete += isCompletePdf(out / (document.stem().string() + ".pdf"));
            }
        }
        g_workerPerMinute = perMinute(documents.documents.size(), std::chrono::steady_clock::now() - start);
        if (complete != documents.documents.size())
            state.SkipWithError("a PDF of our worker was missing or incomplete");
    }
    state.counters["documents_per_minute"] = g_workerPerMinute;
}

void BM_SofficePerDocument(benchmark::State& state) {
    Batch& documents = batch();
    if (!documents.error.empty()) {
        state.SkipWithError(documents.error.c_str());
        return;
    }
    for (auto _ : state) {
        const fs::path out = documents.folder / "soffice-output";
        fs::create_directories(out);
        const auto start = std::chrono::steady_clock::now();
        std::size_t complete = 0;
        for (const fs::path& document : documents.documents) {
            run({"soffice", documents.profile, "--headless", "--convert-to", "pdf", "--outdir", out.string(),
                 document.string()});
            complete += isCompletePdf(out / (document.stem().string() + ".pdf"));
        }
        g_sofficePerMinute = perMinute(documents.documents.size(), std::chrono::steady_clock::now() - start);
        if (complete != documents.documents.size())
            state.SkipWithError("a PDF of soffice was missing or incomplete");
    }
    state.counters["documents_per_minute"] = g_sofficePerMinute;
}

BENCHMARK(BM_OurWorker)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SofficePerDocument)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_batchMade && g_workerPerMinute > 0 && g_sofficePerMinute > 0)
        std::printf("%zu documents: our worker %.1f per minute, soffice per document %.1f per minute, ratio %.1fx\n",
                    batch().documents.size(), g_workerPerMinute, g_sofficePerMinute,
                    g_workerPerMinute / g_sofficePerMinute);
    std::error_code ignored;
    if (g_batchMade && !batch().folder.empty())
        fs::remove_all(batch().folder, ignored);
    return 0;
}
