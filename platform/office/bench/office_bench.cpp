// A batch of small Word and Excel documents made by LibreOffice, converted to
// PDF once by our worker (one word processor and one spreadsheet object, their
// start included) and once by running soffice --convert-to pdf per document.
#include <office/excelapplication.h>
#include <office/pdffile.h>
#include <office/wordapplication.h>

#include <testsupport/officedocuments.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qelm::office;

// Made once on first use and shared by both benchmarks, so both convert the same files.
struct Batch {
    fs::path folder;
    // Holds the whole -env:UserInstallation argument, pointing at a profile directory inside the
    // batch folder.
    std::string profile; // soffice's own profile, warmed once and shared by its runs
    std::vector<fs::path> documents;
    // Non-empty when the documents could not be written. Each benchmark then skips with this text.
    std::string error;
};

// The QELM_BENCH_DOCUMENTS variable sets the batch size. A missing value, text atoi reads as 0, or
// any number up to 1 gives 50: "1" gives 50 and "8" gives 8.
int batchSize() {
    const char* text = std::getenv("QELM_BENCH_DOCUMENTS");
    const int size = text ? std::atoi(text) : 50;
    return size > 1 ? size : 50;
}

// Set only when the batch is really made, so main cleans up only a folder that exists and never
// builds a batch just to delete it.
bool g_batchMade = false;

// A function-local static is initialized once, on the first call. mkdtemp fills in the XXXXXX of
// the writable pattern buffer in place. Even indexes become Word documents and odd ones
// spreadsheets, so 50 gives 25 of each.
Batch& batch() {
    static Batch made = [] {
        g_batchMade = true;
        Batch result;
        std::string pattern = (fs::temp_directory_path() / "qelm-office-bench-XXXXXX").string();
        result.folder = ::mkdtemp(pattern.data());
        result.profile = "-env:UserInstallation=file://" + (result.folder / "profile").string();
        std::vector<qelm::testing::DocumentSource> texts, sheets;
        const int size = batchSize();
        for (int i = 0; i < size; ++i) {
            const std::string name = "document" + std::to_string(i);
            if (i % 2 == 0) {
                texts.emplace_back(name, "Memorial " + std::to_string(i) + "\nhello world\n");
                result.documents.push_back(result.folder / (name + ".doc"));
            } else {
                sheets.emplace_back(name, "codigo,descricao\n" + std::to_string(i) + ",hello\n");
                result.documents.push_back(result.folder / (name + ".xls"));
            }
        }
        // A non-empty result from writeOfficeDocuments marks the whole batch as failed.
        if (!qelm::testing::writeOfficeDocuments(result.folder, result.folder / "profile", texts, sheets).empty())
            result.error = "soffice could not write the documents";
        return result;
    }();
    return made;
}

double g_workerPerMinute = 0;
double g_sofficePerMinute = 0;

// Documents per minute from wall time: 50 documents in 30 seconds give 100.
double perMinute(std::size_t documents, std::chrono::steady_clock::duration took) {
    return static_cast<double>(documents) * 60.0 / std::chrono::duration<double>(took).count();
}

// The clock starts before the two application objects are built, so their start-up is part of the
// measured time.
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
                // The Word output name carries a "Microsoft Word - " prefix before the document
                // stem. The spreadsheet output is named by the stem alone. isCompletePdf's bool
                // adds 0 or 1 to the count of complete PDFs.
                complete += isCompletePdf(out / ("Microsoft Word - " + document.stem().string() + ".pdf"));
            } else {
                // The printer is given to PrintOut here. Per ExcelWorkbook's declaration, that
                // makes it the application's printer first.
                excel.Workbooks().Open(document.string())->PrintOut(kPdfPrinterName);
                excel.ActiveWorkbook()->Close();
                complete += isCompletePdf(out / (document.stem().string() + ".pdf"));
            }
        }
        g_workerPerMinute = perMinute(documents.documents.size(), std::chrono::steady_clock::now() - start);
        // The rate is still recorded when some PDFs are missing, but the run is marked as an
        // error.
        if (complete != documents.documents.size())
            state.SkipWithError("a PDF of our worker was missing or incomplete");
    }
    state.counters["documents_per_minute"] = g_workerPerMinute;
}

// Starts soffice once for each document, all runs sharing the one profile, and checks each PDF
// right after its run.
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
            qelm::testing::runProgram("soffice", {documents.profile, "--headless", "--convert-to", "pdf", "--outdir",
                                                  out.string(), document.string()});
            complete += isCompletePdf(out / (document.stem().string() + ".pdf"));
        }
        g_sofficePerMinute = perMinute(documents.documents.size(), std::chrono::steady_clock::now() - start);
        if (complete != documents.documents.size())
            state.SkipWithError("a PDF of soffice was missing or incomplete");
    }
    state.counters["documents_per_minute"] = g_sofficePerMinute;
}

// A single timed iteration each, measured in wall time, because the conversion work happens in
// other processes.
BENCHMARK(BM_OurWorker)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SofficePerDocument)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

// A custom main so that, after both benchmarks, it can print their ratio and remove the batch
// folder.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both rates are above zero only when both benchmarks ran in this process. If either was
    // filtered out or skipped early, no ratio is printed.
    if (g_batchMade && g_workerPerMinute > 0 && g_sofficePerMinute > 0)
        std::printf("%zu documents: our worker %.1f per minute, soffice per document %.1f per minute, ratio %.1fx\n",
                    batch().documents.size(), g_workerPerMinute, g_sofficePerMinute,
                    g_workerPerMinute / g_sofficePerMinute);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    if (g_batchMade && !batch().folder.empty())
        fs::remove_all(batch().folder, ignored);
    return 0;
}
