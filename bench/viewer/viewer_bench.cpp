// The viewer's page generators and tree build on the sample catalogue made by
// "qelmcat sample DIR --scale 100" (document rows at scale): each in the
// set-based form the viewer uses, beside the statement-by-statement reference
// and beside the set-based form's statements run by SQLite alone. Prints CPU
// and real time of each, the ratio reference/set-based, the page's size and
// the goal.
//
//   viewer_bench [--catalogue=FILE] [benchmark flags]
//   QELM_BENCH_CATALOGUE=FILE viewer_bench
#include "searchbystatement.h"
#include "sqlitereplay.h"
#include "treemenubystatement.h"

#include <viewer/catalog.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// posix_spawn passes this environment to the qelmcat process started in catalogueFrom.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using qelm::bench::RecordedQuery;
using qelm::bench::SqliteReplay;
using qelm::viewer::ViewerCore;

// Points the viewer's system folder at the pages folder, so page files are written there.
// StripPathFile keeps what follows the last "/", or the whole path when there is none, because
// npos + 1 wraps to 0.
class BenchSupport final : public qelm::viewer::SupportFunctions {
public:
    explicit BenchSupport(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetWindowsSysDir() override { return m_folder; }
    std::string StripPathFile(const std::string& path) override { return path.substr(path.rfind('/') + 1); }

private:
    std::string m_folder;
};

struct Case {
    std::string name;
    // The CPU milliseconds the set-based run should stay under. The table compares it with
    // cpu("viewer/").
    double goalMs;
    std::function<std::string(ViewerCore&)> run; // returns the page file's path (empty for the tree)
    // The statement-by-statement reference of the tree and the service search's lists (none: run again).
    std::function<void(ViewerCore&)> reference{};
    // The statements of one set-based run, as captured in main and then replayed by SqliteReplay.
    std::vector<RecordedQuery> queries;
    std::size_t script = 0;
    // Stays 0 for the tree, whose run returns an empty path.
    std::uintmax_t pageBytes = 0;
    std::size_t referenceStatements = 0;
};

// The environment variable gives the default and --catalogue= overrides it. The argument is
// removed by shifting argv down and lowering argc, so benchmark::Initialize never sees it.
std::string catalogueFrom(int& argc, char** argv) {
    std::string catalogue;
    if (const char* env = std::getenv("QELM_BENCH_CATALOGUE"))
        catalogue = env;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.starts_with("--catalogue=")) {
            // 12 is the length of "--catalogue=".
            catalogue = arg.substr(12);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (!catalogue.empty())
        return catalogue;
    fs::path dir = fs::temp_directory_path() / "qelm-bench-sample-100";
    catalogue = (dir / "dbqelmcd.swd").string();
#ifdef QELMCAT_PATH
    // The file is built only when QELMCAT_PATH is compiled in and the file is missing. The spawn's
    // status is not checked, and main then tests whether the file exists.
    if (!fs::exists(catalogue)) {
        std::vector<std::string> args = {QELMCAT_PATH, "sample", dir.string(), "--scale", "100"};
        std::vector<char*> words;
        for (auto& arg : args)
            words.push_back(arg.data());
        words.push_back(nullptr);
        std::cerr << "making the sample catalogue: " << QELMCAT_PATH << " sample " << dir.string() << " --scale 100\n";
        pid_t pid = 0;
        int status = 0;
        // posix_spawn does no PATH lookup, so QELMCAT_PATH must be a usable path.
        if (posix_spawn(&pid, words[0], nullptr, nullptr, words.data(), environ) == 0)
            waitpid(pid, &status, 0);
    }
#endif
    return catalogue;
}

// One value chosen by SQLite, so that each page shows its largest realistic table.
std::string pick(sqlite3* db, const char* sql) {
    // Takes the first column of the first row. No row, a failed prepare or empty text all throw,
    // and main's catch ends the run with status 1.
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (value.empty())
        throw std::runtime_error(std::string("the catalogue has nothing for: ") + sql);
    return value;
}

std::vector<Case> cases(sqlite3* db) {
    // The four-character code prefix with the most price rows, ties broken by the prefix itself
    // (ORDER BY 1). The "00" appended later makes it six characters long.
    std::string largestPrefix = pick(db, "SELECT substr(codigo, 1, 4) FROM tabela_precos GROUP BY substr(codigo, 1, 4) "
                                         "ORDER BY count(*) DESC, 1 LIMIT 1");
    // Rows ending in 00000 are grouped by their first three characters, then padded back to ten
    // characters; for example, group "M01" gives "M01" followed by seven zeros. level2 keeps five
    // characters plus five zeros, and level3 keeps seven plus three.
    std::string level1 = pick(db, "SELECT substr(codigo, 1, 3) || '0000000' FROM tabela_materiais WHERE codigo LIKE "
                                  "'%00000' GROUP BY substr(codigo, 1, 3) ORDER BY count(*) DESC, 1 LIMIT 1");
    std::string level2 = pick(db, "SELECT substr(codigo, 1, 5) || '00000' FROM tabela_materiais WHERE codigo LIKE "
                                  "'%000' GROUP BY substr(codigo, 1, 5) ORDER BY count(*) DESC, 1 LIMIT 1");
    std::string level3 = pick(db, "SELECT substr(codigo, 1, 7) || '000' FROM tabela_materiais "
                                  "GROUP BY substr(codigo, 1, 7) ORDER BY count(*) DESC, 1 LIMIT 1");
    std::cerr << "price prefix " << largestPrefix << ", materials " << level1 << " " << level2 << " " << level3 << "\n";

    // Each call hands SearchSM fresh copies, so whatever it does to its arguments never reaches
    // the next iteration.
    auto sm = [](std::string code, std::string words) {
        return [code, words](ViewerCore& core) {
            std::string c = code, w = words;
            return core.SearchSM(c, w, "");
        };
    };
    // Builds a Case with its own reference. Cases without one get their run as their reference in
    // main.
    auto withReference = [](std::string name, double goalMs, std::function<std::string(ViewerCore&)> run,
                            std::function<void(ViewerCore&)> reference) {
        Case c;
        c.name = std::move(name);
        c.goalMs = goalMs;
        c.run = std::move(run);
        c.reference = std::move(reference);
        return c;
    };
    // The reference reads the lists only: the page around them is the same code either way.
    auto smReference = [](std::string code, std::string words) {
        // Only the non-empty argument is searched. This matches the set-based form, whose page
        // code is shared.
        return [code, words](ViewerCore& core) {
            if (!code.empty())
                benchmark::DoNotOptimize(qelm::viewer::reference::searchCodeByStatement(core.context(), code));
            if (!words.empty())
                benchmark::DoNotOptimize(qelm::viewer::reference::searchDescByStatement(core.context(), words));
        };
    };
    // The materials search here goes by words only; the code argument is empty.
    auto mt = [](std::string words, std::string choice) {
        return [words, choice](ViewerCore& core) {
            std::string w = words;
            return core.SearchMT("", w, choice);
        };
    };
    return {
        {"price page " + largestPrefix + "00",
         20,
         [=](ViewerCore& core) { return core.CreateQueryAndShowTP(largestPrefix + "00"); },
         {}},
        {"materials level 0", 20, [](ViewerCore& core) { return core.CreateQueryAndShowTM("M000000000", "0"); }, {}},
        {"materials level 1", 20, [=](ViewerCore& core) { return core.CreateQueryAndShowTM(level1, "1"); }, {}},
        {"materials level 2", 20, [=](ViewerCore& core) { return core.CreateQueryAndShowTM(level2, "2"); }, {}},
        {"materials level 3", 20, [=](ViewerCore& core) { return core.CreateQueryAndShowTM(level3, "3"); }, {}},
        withReference("code search 01", 20, sm("01", ""), smReference("01", "")),
        withReference("code search 0104 (one subgroup)", 20, sm("0104", ""), smReference("0104", "")),
        {"search page", 20, [](ViewerCore& core) { return core.CreateSearchPage(); }, {}},
        // Common words of the sample: "concreto" names a tenth of the subgroups, "cimento" a fortieth
        // of the materials; "s%E9rie" and "ref." are in nearly every one, the worst case.
        withReference("word search concreto", 20, sm("", "concreto"), smReference("", "concreto")),
        withReference("word search s%E9rie (every subgroup)", 20, sm("", "s%E9rie"), smReference("", "s%E9rie")),
        {"materials search cimento grupo", 20, mt("cimento", "grupo"), {}},
        {"materials search cimento preco", 20, mt("cimento", "preco"), {}},
        {"materials search ref. grupo (every row)", 20, mt("ref.", "grupo"), {}},
        // An accented word: the engine's LIKE folds each row's text before it searches it.
        {"materials search a%E7o grupo (accented)", 20, mt("a%E7o", "grupo"), {}},
        {"materials search ref. preco (every row)", 20, mt("ref.", "preco"), {}},
        {"materials search code M0101 preco",
         20,
         [](ViewerCore& core) {
             // SearchMT is given an empty words string held in a local, with the code as the
             // filter.
             std::string w;
             return core.SearchMT("M0101", w, "preco");
         },
         {}},
        withReference(
            "tree", 100,
            [](ViewerCore& core) {
                benchmark::DoNotOptimize(core.initTreeMenu());
                // An empty path keeps pageBytes at 0 and the tree inside its goal.
                return std::string();
            },
            [](ViewerCore& core) {
                // A fresh TreeMenuByStatement is built on each call, so its construction is timed
                // too.
                benchmark::DoNotOptimize(qelm::viewer::TreeMenuByStatement(core.context()).initTreeMenu());
            }),
    };
}

// Keeps each benchmark's time per iteration, in milliseconds.
class Collector final : public benchmark::ConsoleReporter {
public:
    // Keyed by the full benchmark name, for example "viewer/tree".
    std::map<std::string, double> millis;
    std::map<std::string, double> cpuMillis;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The adjusted times are in the run's own unit, and the multiplier is that unit
                // per second, so multiplying by 1e3 and dividing by it gives milliseconds; for
                // kMillisecond that is x * 1e3 / 1e3 = x.
                double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                millis[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e3 / unit;
                cpuMillis[run.benchmark_name()] = run.GetAdjustedCPUTime() * 1e3 / unit;
            }
        // The console output is still printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Must run before benchmark::Initialize, which rejects nothing but would otherwise see
    // --catalogue.
    std::string catalogue = catalogueFrom(argc, argv);
    if (!fs::exists(catalogue)) {
        std::cerr << "viewer_bench: no catalogue at " << catalogue << " (give --catalogue=FILE)\n";
        return 1;
    }
    fs::path pages = fs::temp_directory_path() / "qelm-viewer-bench-pages";
    fs::create_directories(pages);
    // The trailing "/" is part of the folder that GetWindowsSysDir returns.
    BenchSupport support(pages.string() + "/");
    try {
        ViewerCore core(qelm::viewer::Catalog(catalogue), support, "/cd/");
        sqlite3* db = nullptr;
        // A separate raw connection serves only pick and is closed before any timing. Its result
        // is not checked, but a failed prepare there makes pick throw.
        sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<Case> all = cases(db);
        sqlite3_close(db);
        // core, replay and the elements of all are captured by reference in the registered
        // lambdas. They must outlive RunSpecifiedBenchmarks, and all must not grow after
        // registration.
        SqliteReplay replay(catalogue);

        for (Case& c : all) {
            // With no separate reference, the case is compared with itself, so ref/sets comes out
            // near 1.
            if (!c.reference)
                c.reference = c.run;
            std::size_t referenceStatements = 0;
            // Counts every statement issued by one reference call.
            core.catalog().setQueryObserver(
                [&referenceStatements](std::string_view, const std::vector<qelm::com::Variant>&) {
                    ++referenceStatements;
                });
            c.reference(core);
            c.referenceStatements = referenceStatements;
            // Records the statements of one set-based run. The observer is cleared right after, so
            // timed iterations add nothing to queries.
            core.catalog().setQueryObserver([&c](std::string_view sql, const std::vector<qelm::com::Variant>& params) {
                c.queries.push_back({std::string(sql), params});
            });
            const std::string page = c.run(core);
            core.catalog().setQueryObserver(nullptr);
            std::error_code error;
            // On an error, the error_code overload returns uintmax_t(-1), which the table then
            // shows as over 1 MB.
            c.pageBytes = page.empty() ? 0 : fs::file_size(page, error);
            // The script is prepared once here. The untimed run on the next line prints its row
            // count and warms SQLite.
            c.script = replay.prepare(c.queries);
            std::cerr << c.name << ": " << c.referenceStatements << " statements by statement, " << c.queries.size()
                      << " in sets, " << replay.run(c.script) << " rows\n";
            // Each case gets three series whose name prefixes ("reference/", "viewer/", "sqlite/")
            // are what the table looks up.
            benchmark::RegisterBenchmark(("reference/" + c.name).c_str(), [&core, &c](benchmark::State& state) {
                for (auto _ : state)
                    c.reference(core);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("viewer/" + c.name).c_str(), [&core, &c](benchmark::State& state) {
                for (auto _ : state)
                    c.run(core);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("sqlite/" + c.name).c_str(), [&replay, &c](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(replay.run(c.script));
            })->Unit(benchmark::kMillisecond);
        }

        // Registration comes first so that Initialize's filter flags apply to these benchmarks.
        benchmark::Initialize(&argc, argv);
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        // The machine may be shared: CPU time is the steadier measure, real time what a user waits.
        // "reference" is the statement-by-statement form, "sets" the set-based form the viewer uses.
        std::printf("\n%-42s %19s %19s %9s %9s %9s %10s %8s\n", "", "reference ms", "sets ms", "sqlite ms", "ref/sets",
                    "sets/sql", "page", "goal ms");
        std::printf("%-42s %9s %9s %9s %9s %9s %9s %9s %10s\n", "generator", "real", "cpu", "real", "cpu", "cpu", "cpu",
                    "cpu", "bytes");
        for (const Case& c : all) {
            auto real = [&](const char* series) { return collector.millis[series + c.name]; };
            auto cpu = [&](const char* series) { return collector.cpuMillis[series + c.name]; };
            // Gives 0 when the divisor is 0, as happens for a benchmark that failed or was
            // filtered out.
            auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            // Goals hold for pages under 1 MB (and the tree); a larger page is shown for information.
            const bool bound = c.pageBytes < 1000000;
            // The note checks the size first, then the goal; for example, 25 ms of CPU under a 20
            // ms goal on a 300 kB page prints "  over".
            std::printf("%-42s %9.3f %9.3f %9.3f %9.3f %9.3f %9.2f %9.2f %10ju %8.0f%s\n", c.name.c_str(),
                        real("reference/"), cpu("reference/"), real("viewer/"), cpu("viewer/"), cpu("sqlite/"),
                        ratio(cpu("reference/"), cpu("viewer/")), ratio(cpu("viewer/"), cpu("sqlite/")), c.pageBytes,
                        c.goalMs,
                        !bound                      ? "  (over 1 MB)"
                        : cpu("viewer/") > c.goalMs ? "  over"
                                                    : "");
        }
    } catch (const std::exception& error) {
        // Errors from pick, SqliteReplay, the catalogue or a generator end the program with status
        // 1.
        std::cerr << "viewer_bench: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
