// A budget of 2,000 services of the sample catalogue at scale 100 (110,400 price
// rows): opening its file, re-pricing it on the catalogue (every price differs),
// and exporting the .xlsx. Google Benchmark's CPU column is the figure to read
// (the goal is under 200 ms of CPU each).
//
//   budget_bench [--catalogue=FILE] [benchmark flags]
#include <budget/budgetfile.h>
#include <budget/export.h>
#include <budget/pricecatalogue.h>
#include <budget/reprice.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

// Declared here so that posix_spawn can hand the benchmark's own environment to the child process.
extern char** environ;

namespace {

using namespace qelm::budget;

// Path of the catalogue that main sets before any benchmark runs; makeBudget and BM_Reprice open
// it again on each call.
std::string g_catalogue;
// Scratch folder for the files the benchmarks write. main creates it before the runs and removes
// it, with everything inside, after them.
std::filesystem::path g_folder;

// Runs the program at QELMCAT_PATH as "sample DIR --scale 100", with DIR the catalogue's parent
// folder, and waits for it. It returns true only if the child exited with status 0 and the
// expected catalogue file now exists. If the spawn itself fails, it returns false at once without
// waiting.
bool makeSample(const std::filesystem::path& catalogue) {
    std::vector<std::string> args = {QELMCAT_PATH, "sample", catalogue.parent_path().string(), "--scale", "100"};
    std::vector<char*> argv;
    // The argv entries point into the strings of args, so args must stay alive until posix_spawn
    // returns. The trailing nullptr ends the list, as posix_spawn requires.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::cerr << "making the sample catalogue: " << args[0] << " sample " << args[2] << " --scale 100\n";
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(catalogue);
}

// 2,000 priced services spread over the whole price table.
std::vector<std::string> serviceCodes(const std::string& catalogue) {
    sqlite3* db = nullptr;
    // The database is opened read-only. The query takes only codes whose price is stored as a
    // number of at least zero, in code order.
    sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT codigo FROM tabela_precos WHERE typeof(preco) IN ('real', 'integer') AND preco >= 0 "
                       "ORDER BY codigo",
                       -1, &query, nullptr);
    std::vector<std::string> all;
    while (sqlite3_step(query) == SQLITE_ROW)
        all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::vector<std::string> codes;
    // The index i * size / 2000 spreads the picks evenly over the sorted codes. With 110,000
    // codes, pick 1 is index 55 and pick 1999 is index 109,945. With fewer than 2,000 codes, some
    // are picked more than once. With none, the list is empty.
    for (std::size_t i = 0; i < 2000 && !all.empty(); ++i)
        codes.push_back(all[i * all.size() / 2000]);
    return codes;
}

// The budget, with every price a cent above the catalogue's so that re-pricing changes each one.
Budget makeBudget() {
    PriceCatalogue catalogue(g_catalogue);
    std::vector<Item> items;
    std::int64_t quantity = 1;
    for (const std::string& code : serviceCodes(g_catalogue)) {
        // The assignment inside the call updates quantity for the next item: 7, 49, 343, 2401,
        // 16807, then 117649 mod 99,991 = 17658. Times 10, these give quantities 70, 490, 3430 and
        // so on, each below 999,910.
        Item item = catalogue.item(code, (quantity = quantity * 7 % 99'991) * 10);
        // Raising each price is why BM_Reprice expects updatePrices to report exactly 2,000
        // changes.
        item.price += 1;
        items.push_back(std::move(item));
    }
    // The budget lists the catalogue's edition among its parts, alongside the items priced from
    // it.
    return Budget::fromParts("Obra de 2.000 itens", "2026-12-14", 2500, {catalogue.edition()}, std::move(items));
}

void BM_OpenBudget(benchmark::State& state) {
    const std::filesystem::path file = g_folder / "obra.orcamento";
    // The file is written once, outside the timed loop, so only loadBudget and totals are
    // measured.
    saveBudget(makeBudget(), file);
    for (auto _ : state) {
        Budget budget = loadBudget(file);
        // Using the total keeps the load from being optimised away, and it adds the cost of
        // computing totals to each iteration.
        benchmark::DoNotOptimize(budget.totals().total);
    }
}
BENCHMARK(BM_OpenBudget)->Unit(benchmark::kMillisecond);

void BM_Reprice(benchmark::State& state) {
    const Budget original = makeBudget();
    for (auto _ : state) {
        // The copy is made with timing paused. Each iteration therefore starts from the raised
        // prices and measures only opening the catalogue, comparing and updating.
        state.PauseTiming();
        Budget budget = original;
        state.ResumeTiming();
        // The catalogue is opened inside the timed part, so its opening cost counts in every
        // iteration.
        PriceCatalogue catalogue(g_catalogue);
        const RepriceComparison comparison = compareWithCatalogue(budget, catalogue);
        if (updatePrices(budget, comparison) != 2000)
            state.SkipWithError("not every price changed");
        benchmark::DoNotOptimize(budget.totals().total);
    }
}
BENCHMARK(BM_Reprice)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
    const Budget budget = makeBudget();
    const std::filesystem::path file = g_folder / "obra.xlsx";
    // Every iteration overwrites the same file. Its size is read once, after the loop.
    for (auto _ : state)
        writeXlsx(budget, file);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // This default is used when no --catalogue= flag is given. If the file is missing, makeSample
    // creates it in this folder.
    g_catalogue = (std::filesystem::temp_directory_path() / "qelm-bench-sample-100" / "dbqelmcd.swd").string();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0) {
            g_catalogue = argv[i] + 12;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    // The short-circuit means the sample is made only when no file exists at the path.
    if (!std::filesystem::exists(g_catalogue) && !makeSample(g_catalogue)) {
        std::cerr << "no catalogue at " << g_catalogue << "\n";
        return 1;
    }
    g_folder = std::filesystem::temp_directory_path() / "qelm-budget-bench";
    std::filesystem::create_directories(g_folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes obra.orcamento and obra.xlsx together with the folder.
    std::filesystem::remove_all(g_folder);
    return 0;
}
