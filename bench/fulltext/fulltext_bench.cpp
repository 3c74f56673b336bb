// The full-text index of the sample made by "qelmcat sample DIR --scale 100" (about 35,000
// document rows): how fast the index is built, in pages a second, beside pdftotext run once
// per file on a sample of the same files; the size of the index, table by table; how long
// queries of every kind take (one word, two words, other forms of a word's stem, prefixes long
// and short, phrases, OR, exclusions, a kind, a group; p50 and p99 over many runs; the goal is
// under 10 ms at p99) and how long suggestions take (goal: under 5 ms at p99).
//
//   fulltext_bench [--cd DIR] [--pdftotext-files N] [--runs N] [--queries-only yes]
//
// Without --cd it makes the sample in a temporary folder (and removes it at the end); with
// it, DIR must hold such a sample, whose index it replaces.
#include <fulltext/indexer.h>
#include <fulltext/searcher.h>
#include <sqlite/connection.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

// Declared here so that the spawned programs inherit this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using qelm::fulltext::LastWord;

// A steady clock, so wall times are not disturbed by changes to the system clock.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of this thread, in milliseconds: on a machine busy with other work
// the wall time of a query counts the time it waited for a processor too.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Converts to milliseconds. For example, 2 s and 500,000,000 ns give 2500 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Spawns args[0] with the given arguments and waits for it. It returns the child's exit status, or
// -1 if the spawn failed or the child did not exit normally. With quiet, file descriptor 1 is
// reopened on /dev/null, so standard output is dropped while standard error still shows.
int run(const std::vector<std::string>& args, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each path is the stored folder joined with the file name. Callers place it under the "arvore"
// folder. Ordering by ID keeps the sampling in benchmarkPdftotext stable between runs.
std::vector<std::string> documentFiles(const fs::path& catalogue) {
    qelm::sqlite::Connection db;
    db.open(catalogue, SQLITE_OPEN_READONLY);
    qelm::sqlite::Statement statement;
    db.prepare("SELECT caminho || nome FROM arquivos ORDER BY ID", statement);
    std::vector<std::string> files;
    while (statement.step() == SQLITE_ROW)
        files.push_back(statement.columnText(0));
    return files;
}

// Builds the index over the catalogue and the "arvore" folder with the given number of reading
// threads. Each warning raised during the build is counted and printed as a skipped file. main
// calls this once with one thread and again with every processor, and each call builds the index
// again.
void benchmarkBuild(const fs::path& cd, unsigned threads) {
    qelm::fulltext::IndexOptions options;
    options.threads = threads;
    std::size_t warnings = 0;
    options.warning = [&](std::string_view) { ++warnings; };
    Clock::time_point start = Clock::now();
    qelm::fulltext::IndexCounts counts = qelm::fulltext::buildIndex(cd / "dbqelmcd.swd", cd / "arvore", options);
    double seconds = secondsSince(start);
    std::printf("index build, %u reading thread%s: %zu documents, %lld pages, %zu skipped in %.2f s: "
                "%.0f pages/s, %.0f documents/s\n",
                threads, threads == 1 ? "" : "s", counts.indexed, static_cast<long long>(counts.pages), warnings,
                seconds, static_cast<double>(counts.pages) / seconds, static_cast<double>(counts.indexed) / seconds);
}

// pdftotext once per file, one after the other, on files spread evenly over the catalogue.
void benchmarkPdftotext(const fs::path& cd, std::size_t files) {
    // A fixed program path. If it is not executable, a note is printed and the comparison is
    // skipped.
    const char* program = "/usr/bin/pdftotext";
    if (access(program, X_OK) != 0) {
        std::printf("pdftotext: not installed (poppler-utils), no comparison\n");
        return;
    }
    std::vector<std::string> all = documentFiles(cd / "dbqelmcd.swd");
    // The file count is clamped to the number of rows available.
    files = std::min(files, all.size());
    // A single output file, named with the process ID, is overwritten by every run and removed
    // once the loop ends.
    const fs::path text = fs::temp_directory_path() / ("fulltext-bench-" + std::to_string(getpid()) + ".txt");
    long long pages = 0;
    Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < files; ++i) {
        // Spreads the picks evenly. With 35,000 rows and 1,000 files, every 35th file is taken.
        const std::string& file = all[i * all.size() / files];
        // A run that fails is skipped for the page count, but its time still counts in the total.
        if (run({program, (cd / "arvore" / file).string(), text.string()}) != 0)
            continue;
        std::ifstream in(text, std::ios::binary);
        // pdftotext writes a form feed after each page, so counting '\f' characters gives the
        // number of pages.
        pages += std::count(std::istreambuf_iterator<char>(in), {}, '\f');
    }
    double seconds = secondsSince(start);
    fs::remove(text);
    std::printf("pdftotext, one process per file, %zu of the files: %lld pages in %.2f s: %.0f pages/s\n", files, pages,
                seconds, static_cast<double>(pages) / seconds);
}

// A group of queries that share search options. The timed runs cycle through the group's queries.
struct QueryKind {
    const char* name;
    std::vector<std::string> queries;
    qelm::fulltext::SearchOptions options;
};

// Treats the last word as a prefix, as when text is still being typed.
qelm::fulltext::SearchOptions typing() {
    qelm::fulltext::SearchOptions options;
    options.lastWord = LastWord::Prefix;
    return options;
}

qelm::fulltext::SearchOptions ofKind(qelm::fulltext::Kind kind) {
    qelm::fulltext::SearchOptions options;
    options.kind = kind;
    return options;
}

qelm::fulltext::SearchOptions ofGroup(std::string group) {
    qelm::fulltext::SearchOptions options;
    options.groupCode = std::move(group);
    return options;
}

// The bytes of the index's tables (each with its shadow tables), from SQLite's dbstat.
void printIndexSize(const fs::path& catalogue) {
    qelm::sqlite::Connection db;
    db.open(catalogue, SQLITE_OPEN_READONLY);
    qelm::sqlite::Statement statement;
    // The CASE folds each shadow table into its index's name by prefix, and pgsize is then summed
    // per index from dbstat. dbstat is an optional SQLite feature, so a failed prepare is reported
    // and the sizes are skipped.
    if (db.prepare("SELECT CASE WHEN name LIKE 'busca_paginas%' THEN 'busca_paginas' WHEN name LIKE "
                   "'busca_titulos%' THEN 'busca_titulos' WHEN name LIKE 'busca_itens%' THEN 'busca_itens' WHEN "
                   "name LIKE 'busca_formas%' THEN 'busca_formas' END AS t, sum(pgsize) FROM dbstat WHERE "
                   "name LIKE 'busca%' GROUP BY t ORDER BY t",
                   statement) != SQLITE_OK) {
        std::printf("index size: no dbstat in this SQLite (%s)\n", db.errorText().c_str());
        return;
    }
    double all = 0;
    std::printf("index size by table:\n");
    while (statement.step() == SQLITE_ROW) {
        const double bytes = statement.columnDouble(1);
        all += bytes;
        std::printf("  %-14s %8.1f MB\n", statement.columnText(0).c_str(), bytes / 1e6);
    }
    std::printf("  %-14s %8.1f MB\n", "all", all / 1e6);
}

// Sorts a copy and takes the element at index floor(p × n), clamped to n − 1. With 2,000 values, p
// 0.99 picks index 1980 and p 0.5 picks index 1000.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void benchmarkQueries(const fs::path& catalogue, int runs) {
    // Times opening the searcher on its own, before any query runs.
    Clock::time_point opened = Clock::now();
    qelm::fulltext::Searcher searcher(catalogue);
    std::printf("opening a searcher: %.3f ms\n", secondsSince(opened) * 1000);
    using qelm::fulltext::Kind;
    const std::vector<QueryKind> kinds = {
        {"1 word",
         {"concreto", "argamassa", "impermeabilização", "cimento", "fiscalização", "vermiculita", "telhas"},
         {}},
        {"2 words",
         {"manta asfáltica", "concreto armado", "traço cimento", "alvenaria blocos", "pintura acrílica",
          "contratada fiscalização"},
         {}},
        {"stems",
         {"concretos", "impermeabilizações", "janelas aço", "demolicoes", "vergalhoes", "argamassas", "telha"},
         {}},
        {"prefix", {"impermeab*", "arga*", "conc*", "tel*", "pint*", "fisc*"}, {}},
        {"long prefix", {"impermeab*", "impermeabiliza*", "fiscaliza*", "argamas*", "concretag*"}, {}},
        {"as-you-type", {"manta asf", "concreto ar", "impe", "traço 1:"}, typing()},
        {"phrase",
         {"\"manta asfáltica\"", "\"NBR 6118\"", "\"traço 1:3\"", "\"argamassa de cimento\"", "\"proteção mecânica\""},
         {}},
        {"OR", {"manta OR telha", "concreto OR argamassa", "vergalhao OR janela", "tubo OR cano"}, {}},
        {"exclusion", {"concreto -armado", "tubo -pvc", "argamassa -cimento", "manta -asfáltica"}, {}},
        {"rows", {"tubo", "vergalhão", "janela aço", "080401", "M030101001", "pvc soldável"}, {}},
        {"kind", {"concreto", "argamassa", "tubo"}, ofKind(Kind::Specifications)},
        {"kind prices", {"concreto", "tubo", "janela"}, ofKind(Kind::Prices)},
        {"group", {"concreto", "argamassa", "tubo"}, ofGroup("04")},
    };
    std::printf("queries, first page of 20 hits with snippets, %d runs each (wall time, then processor time):\n", runs);
    for (const QueryKind& kind : kinds) {
        std::vector<double> times, cpu;
        long long total = 0;
        for (int r = 0; r < runs; ++r) {
            // Runs cycle through the group's queries. With 7 queries and 2,000 runs, each query
            // runs 285 or 286 times.
            const std::string& query = kind.queries[static_cast<std::size_t>(r) % kind.queries.size()];
            Clock::time_point start = Clock::now();
            double cpuStart = threadMilliseconds();
            qelm::fulltext::Results results = searcher.search(query, 0, 20, kind.options);
            cpu.push_back(threadMilliseconds() - cpuStart);
            times.push_back(secondsSince(start) * 1000);
            // Adds document hits and row hits, so the printed average counts both.
            total += results.total + results.rowTotal;
        }
        // Only the wall-time p99 is checked against the 10 ms goal.
        std::printf("  %-12s wall p50 %7.3f p99 %7.3f ms | processor p50 %7.3f p99 %7.3f ms | %.0f documents a "
                    "query (rows too)%s\n",
                    kind.name, percentile(times, 0.5), percentile(times, 0.99), percentile(cpu, 0.5),
                    percentile(cpu, 0.99), static_cast<double>(total) / runs,
                    percentile(times, 0.99) < 10 ? "" : "  (wall p99 over the 10 ms goal)");
    }
    std::printf("  per query (p99 ms, documents):\n");
    for (const QueryKind& kind : kinds)
        for (const std::string& query : kind.queries) {
            std::vector<double> times, cpu;
            std::int64_t total = 0;
            // Each query runs max(runs / 20, 20) times: 100 times for 2,000 runs, and 20 times for
            // 100 runs. Only the last run's total is kept.
            for (int r = 0; r < std::max(runs / 20, 20); ++r) {
                Clock::time_point start = Clock::now();
                double cpuStart = threadMilliseconds();
                total = searcher.search(query, 0, 20, kind.options).total;
                cpu.push_back(threadMilliseconds() - cpuStart);
                times.push_back(secondsSince(start) * 1000);
            }
            std::printf("    %-28s wall %7.3f  processor %7.3f  %8lld\n", query.c_str(), percentile(times, 0.99),
                        percentile(cpu, 0.99), static_cast<long long>(total));
        }
}

void benchmarkSuggestions(const fs::path& catalogue, int runs) {
    qelm::fulltext::Searcher searcher(catalogue);
    const std::vector<std::string> typed = {"co", "con",  "conc", "ja", "tu",        "ve",       "im",
                                            "ar", "0804", "M03",  "01", "impermeab", "janela a", "tubo de"};
    std::vector<double> times, cpu;
    std::size_t listed = 0;
    for (int r = 0; r < runs; ++r) {
        const std::string& text = typed[static_cast<std::size_t>(r) % typed.size()];
        Clock::time_point start = Clock::now();
        double cpuStart = threadMilliseconds();
        // The number of suggestions returned is summed and averaged over all runs.
        listed += searcher.suggest(text).size();
        cpu.push_back(threadMilliseconds() - cpuStart);
        times.push_back(secondsSince(start) * 1000);
    }
    std::printf(
        "suggestions, %d runs: wall p50 %7.3f p99 %7.3f ms | processor p50 %7.3f p99 %7.3f ms | %.1f listed%s\n", runs,
        percentile(times, 0.5), percentile(times, 0.99), percentile(cpu, 0.5), percentile(cpu, 0.99),
        static_cast<double>(listed) / runs, percentile(times, 0.99) < 5 ? "" : "  (wall p99 over the 5 ms goal)");
    std::printf("  per text (p99 ms):\n");
    for (const std::string& text : typed) {
        std::vector<double> each;
        for (int r = 0; r < std::max(runs / 20, 20); ++r) {
            Clock::time_point start = Clock::now();
            // The result is discarded. Only the time of the call is measured.
            static_cast<void>(searcher.suggest(text));
            each.push_back(secondsSince(start) * 1000);
        }
        std::printf("    %-12s wall %7.3f\n", text.c_str(), percentile(each, 0.99));
    }
}

} // namespace

int main(int argc, char** argv) {
    fs::path cd;
    std::size_t pdftotextFiles = 1000;
    int runs = 2000;
    bool queriesOnly = false;
    // Options are read in flag-and-value pairs. The i + 1 < argc condition ignores a last flag
    // that has no value. Any unknown flag prints the usage and returns 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--cd")
            cd = argv[i + 1];
        else if (option == "--pdftotext-files")
            pdftotextFiles = std::stoul(argv[i + 1]);
        else if (option == "--runs")
            runs = std::stoi(argv[i + 1]);
        else if (option == "--queries-only")
            queriesOnly = std::string(argv[i + 1]) == "yes";
        else {
            std::cerr << "usage: fulltext_bench [--cd DIR] [--pdftotext-files N] [--runs N] [--queries-only yes]\n";
            return 2;
        }
    }
    // Set only when the sample is made here. It decides whether the folder is removed, both on
    // error and at the end.
    fs::path made;
    if (cd.empty()) {
        // The process ID in the folder name keeps runs at the same time from sharing a folder.
        made = fs::temp_directory_path() / ("fulltext-bench-" + std::to_string(getpid()));
        cd = made;
        std::printf("making the sample: qelmcat sample %s --scale 100\n", cd.c_str());
        if (run({QELMCAT_PATH, "sample", cd.string(), "--scale", "100"}, true) != 0) {
            std::cerr << "fulltext_bench: qelmcat sample failed\n";
            return 1;
        }
    }
    try {
        // hardware_concurrency may return 0, so the count is raised to at least 1.
        const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
        std::printf("documents: %zu rows; %u processors\n", documentFiles(cd / "dbqelmcd.swd").size(), processors);
        // With --queries-only yes, the index already in the folder is queried as it is, without
        // building it again or running pdftotext.
        if (!queriesOnly) {
            benchmarkBuild(cd, 1);
            if (processors > 1)
                benchmarkBuild(cd, processors);
            benchmarkPdftotext(cd, pdftotextFiles);
        }
        std::printf("catalogue file with the index: %.1f MB\n",
                    static_cast<double>(fs::file_size(cd / "dbqelmcd.swd")) / 1e6);
        printIndexSize(cd / "dbqelmcd.swd");
        benchmarkQueries(cd / "dbqelmcd.swd", runs);
        benchmarkSuggestions(cd / "dbqelmcd.swd", runs);
    } catch (const std::exception& error) {
        std::cerr << "fulltext_bench: " << error.what() << '\n';
        if (!made.empty())
            fs::remove_all(made);
        return 1;
    }
    if (!made.empty())
        fs::remove_all(made);
    return 0;
}
