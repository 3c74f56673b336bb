// The catalogue statements through the DAO layer beside the same statements
// run by SQLite alone (prepared once, same plan), on the sample catalogue made
// by "qelmcat sample DIR --scale 100". Prints the ratio layer/SQLite of each.
//
//   dao_bench [--catalogue=FILE] [benchmark flags]
//   QELM_BENCH_CATALOGUE=FILE dao_bench
#include <dao/dbengine.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Declared here so that posix_spawn can pass this process's environment on to the child.
extern char** environ;

namespace {

using qelm::com::Variant;
using qelm::com::VarType;

// One statement in two forms. The layer form uses "*" wildcards and "?" bound in order. The native
// form uses "%" and numbered "?N" placeholders, with every bound pattern written into the text
// instead. For example, "prices/of subgroup" binds p+"*" and p+"00" in the layer form, but the
// native form holds p+"%" literally and binds only p+"00" as ?1.
struct Case {
    std::string name;
    std::string jet; // as the viewer writes it, values bound
    std::vector<Variant> params;
    std::string native; // SQLite's own dialect: patterns written in, "%" for "*"
    // Bound by readNative in order as ?1, ?2 and so on. Strings are bound as text and every other
    // value as a 64-bit integer.
    std::vector<Variant> nativeParams;
};

// What reading a row gives: every column's value taken out (a text counts 1,
// so that the tally itself copies nothing more).
struct Tally {
    // Number of rows stepped through. main compares it between the two paths.
    long rows = 0;
    // Checksum over all values, compared with != against readNative's sum, so both paths must add
    // the same amounts.
    double sum = 0;
    // Mirrors readNative's switch: a string adds 1, a null adds nothing, and any other value adds
    // its numeric value. A column that one path returns as text and the other as a number
    // therefore makes the tallies differ.
    void add(const Variant& value) {
        if (value.type() == VarType::String)
            sum += 1;
        else if (!value.isNull())
            sum += value.toDouble();
    }
};

std::string defaultCatalogue() {
    auto dir = std::filesystem::temp_directory_path() / "qelm-bench-sample-100";
    return (dir / "dbqelmcd.swd").string();
}

// Builds the sample like the budget benchmark does, but only when QELMCAT_PATH is defined at
// compile time. Otherwise it returns false, and main reports that no catalogue was found.
bool makeSample(const std::string& catalogue) {
#ifdef QELMCAT_PATH
    std::string dir = std::filesystem::path(catalogue).parent_path().string();
    std::vector<std::string> args = {QELMCAT_PATH, "sample", dir, "--scale", "100"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::cerr << "making the sample catalogue: " << QELMCAT_PATH << " sample " << dir << " --scale 100\n";
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(catalogue);
#else
    (void)catalogue;
    return false;
#endif
}

// The environment variable is read first, and a --catalogue= argument overrides it. For example,
// QELM_BENCH_CATALOGUE=/a with --catalogue=/b gives /b. An empty result, including an empty
// variable, falls back to defaultCatalogue. argc is taken by reference because the flag is removed
// from argv.
std::string catalogueFrom(int& argc, char** argv) {
    std::string catalogue;
    if (const char* env = std::getenv("QELM_BENCH_CATALOGUE"))
        catalogue = env;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.starts_with("--catalogue=")) {
            catalogue = arg.substr(12);
            // Shifts later arguments one place left over the consumed flag, so only benchmark
            // flags remain.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (catalogue.empty())
        catalogue = defaultCatalogue();
    return catalogue;
}

// One value picked from the catalogue by SQLite, so the statements find rows.
std::string pick(sqlite3* db, const char* sql) {
    // If prepare fails, statement stays null. The null check then skips stepping, and finalising a
    // null statement does nothing in SQLite. With no row, the result is an empty string.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::string value;
    if (statement && sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

std::vector<Case> cases(sqlite3* db) {
    const std::string group = pick(db, "SELECT codigo FROM diretorios WHERE codigo LIKE '0%' ORDER BY codigo LIMIT 1");
    // std::stoi throws if the query found no row, because pick then returns an empty string, and
    // that ends the program.
    const int groupId = std::stoi(pick(db, "SELECT ID FROM diretorios WHERE codigo LIKE '0%' ORDER BY codigo LIMIT 1"));
    // Chooses a subgroup that has at least one ET document, so that the per-subgroup document
    // cases return rows.
    const std::string subgroupId = pick(db, "SELECT ID_SUB FROM arquivos WHERE tipo = 'ET' AND ID_SUB IN "
                                            "(SELECT ID FROM subdiretorios WHERE codigo LIKE '0%') LIMIT 1");
    const int subId = std::stoi(subgroupId);
    // The ID is pasted into the SQL text. It came from the database's ID_SUB column a moment
    // earlier.
    const std::string subgroup = pick(db, ("SELECT codigo FROM subdiretorios WHERE ID = " + subgroupId).c_str());
    // p is the subgroup code's first four characters and g3 its first three. If the code is
    // shorter, substr returns the whole code.
    const std::string p = subgroup.substr(0, 4);
    const std::string g3 = subgroup.substr(0, 3);
    const std::string l1 = "M01", l2 = "M0101", l3 = "M010101";
    const std::string word = "CANTEIRO";
    const std::string material = "CIMENTO";

    // The two "?" are bound to "*" + word + "*" in the case list. The native form below writes the
    // word into the text between "%" signs.
    const std::string join = "select d.codigo as grupo,s.codigo as sub,d.descricao as desc_grupo,"
                             "s.descricao as desc_sub,d.id as id_grupo, s.id as id_sub from diretorios d, "
                             "subdiretorios s where d.id = s.id_dir and (d.descricao like ? or s.descricao like ?)"
                             "  order by d.codigo, s.codigo";
    const std::string nativeJoin = "select d.codigo as grupo,s.codigo as sub,d.descricao as desc_grupo,"
                                   "s.descricao as desc_sub,d.id as id_grupo, s.id as id_sub from diretorios d, "
                                   "subdiretorios s where d.id = s.id_dir and (d.descricao like '%" +
                                   word + "%' or s.descricao like '%" + word + "%')  order by d.codigo, s.codigo";
    // Shared prefix of the document cases. Each case appends its own type condition, and the
    // native forms spell the full statement with ?1.
    const std::string files = "SELECT * FROM arquivos WHERE ID_SUB=?";
    // Each pair must give the same rows and tally, or main counts a mismatch. Where the layer form
    // has a double wildcard such as "**00000", the native form has one "%", which SQLite's LIKE
    // matches the same way as "%%".
    std::vector<Case> list = {
        {"tree/sections MP",
         "SELECT * FROM diretorios WHERE codigo LIKE 'MP*' ORDER BY codigo ASC",
         {},
         "SELECT * FROM diretorios WHERE codigo LIKE 'MP%' ORDER BY codigo ASC",
         {}},
        {"tree/general groups",
         "SELECT * FROM diretorios WHERE codigo NOT LIKE 'MP*' AND codigo NOT LIKE 'TP*' AND codigo NOT LIKE 'MO*' "
         "AND codigo NOT LIKE 'ET*' ORDER BY codigo ASC",
         {},
         "SELECT * FROM diretorios WHERE codigo NOT LIKE 'MP%' AND codigo NOT LIKE 'TP%' AND codigo NOT LIKE 'MO%' "
         "AND codigo NOT LIKE 'ET%' ORDER BY codigo ASC",
         {}},
        {"tree/section MO",
         "SELECT * FROM diretorios WHERE codigo LIKE 'MO*' AND codigo NOT LIKE 'TP*' AND codigo NOT LIKE 'ET*' "
         "ORDER BY codigo ASC",
         {},
         "SELECT * FROM diretorios WHERE codigo LIKE 'MO%' AND codigo NOT LIKE 'TP%' AND codigo NOT LIKE 'ET%' "
         "ORDER BY codigo ASC",
         {}},
        {"tree/subgroups of group",
         "SELECT * FROM subdiretorios WHERE ID_DIR=? ORDER BY codigo ASC",
         {groupId},
         "SELECT * FROM subdiretorios WHERE ID_DIR=?1 ORDER BY codigo ASC",
         {groupId}},
        {"tree/ET documents",
         files + " AND tipo='ET' ORDER BY codigo ASC",
         {subId},
         "SELECT * FROM arquivos WHERE ID_SUB=?1 AND tipo='ET' ORDER BY codigo ASC",
         {subId}},
        {"tree/drawings",
         files + " And TIPO = 'DP' ORDER BY codigo ASC",
         {subId},
         "SELECT * FROM arquivos WHERE ID_SUB=?1 And TIPO = 'DP' ORDER BY codigo ASC",
         {subId}},
        {"tree/other documents",
         files + " AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC",
         {subId},
         "SELECT * FROM arquivos WHERE ID_SUB=?1 AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC",
         {subId}},
        {"tree/general documents",
         files + " And TIPO <> 'DP' ORDER BY tipo DESC",
         {subId},
         "SELECT * FROM arquivos WHERE ID_SUB=?1 And TIPO <> 'DP' ORDER BY tipo DESC",
         {subId}},
        {"tree/MO documents",
         files + " And TIPO <> 'DP' ORDER BY ID",
         {subId},
         "SELECT * FROM arquivos WHERE ID_SUB=?1 And TIPO <> 'DP' ORDER BY ID",
         {subId}},
        {"prices/of subgroup",
         "SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?",
         {p + "*", p + "00"},
         "SELECT * FROM tabela_precos WHERE codigo LIKE '" + p + "%' AND codigo <> ?1",
         {p + "00"}},
        {"prices/by code",
         "SELECT * FROM tabela_precos WHERE codigo = ?",
         {p + "00"},
         "SELECT * FROM tabela_precos WHERE codigo = ?1",
         {p + "00"}},
        {"materials/level 0",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE 'M*0000000' ORDER BY codigo ASC",
         {},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE 'M%0000000' ORDER BY codigo ASC",
         {}},
        {"materials/level 1",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE ? ORDER BY codigo ASC",
         {l1 + "**00000"},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE '" + l1 + "%00000' ORDER BY codigo ASC",
         {}},
        {"materials/level 2",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? ORDER BY codigo ASC",
         {l2 + "**000", l1 + "0000000"},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE '" + l2 + "%000' OR codigo=?1 ORDER BY codigo ASC",
         {l1 + "0000000"}},
        {"materials/level 3",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? OR codigo=? ORDER BY codigo ASC",
         {l3 + "**", l2 + "00000", l1 + "0000000"},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE '" + l3 + "%' OR codigo=?1 OR codigo=?2 ORDER BY codigo ASC",
         {l2 + "00000", l1 + "0000000"}},
        {"search/group by id",
         "SELECT * FROM diretorios WHERE ID = ?",
         {groupId},
         "SELECT * FROM diretorios WHERE ID = ?1",
         {groupId}},
        {"search/groups by code",
         "SELECT * FROM diretorios WHERE codigo LIKE ? ORDER BY codigo ASC",
         {group + "*"},
         "SELECT * FROM diretorios WHERE codigo LIKE '" + group + "%' ORDER BY codigo ASC",
         {}},
        {"search/subgroups of group",
         "SELECT * FROM subdiretorios WHERE ID_DIR = ?",
         {groupId},
         "SELECT * FROM subdiretorios WHERE ID_DIR = ?1",
         {groupId}},
        {"search/subgroups by code",
         "SELECT * FROM subdiretorios WHERE codigo LIKE ? ORDER BY codigo ASC",
         {g3 + "*"},
         "SELECT * FROM subdiretorios WHERE codigo LIKE '" + g3 + "%' ORDER BY codigo ASC",
         {}},
        {"search/subgroup by id",
         "SELECT * FROM subdiretorios WHERE ID=?",
         {subId},
         "SELECT * FROM subdiretorios WHERE ID=?1",
         {subId}},
        {"search/groups and subgroups by words", join, {"*" + word + "*", "*" + word + "*"}, nativeJoin, {}},
        {"materials search/code and word",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND material LIKE ? AND codigo NOT LIKE '*000' "
         "ORDER BY codigo ASC",
         {l2 + "*", "*" + material + "*"},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE '" + l2 + "%' AND material LIKE '%" + material +
             "%' AND codigo NOT LIKE '%000' ORDER BY codigo ASC",
         {}},
        {"materials search/code",
         "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND codigo NOT LIKE '*000' ORDER BY codigo ASC",
         {l2 + "*"},
         "SELECT * FROM tabela_materiais WHERE codigo LIKE '" + l2 +
             "%' AND codigo NOT LIKE '%000' ORDER BY codigo ASC",
         {}},
        {"materials search/word in groups",
         "SELECT * FROM tabela_materiais WHERE material LIKE ? ORDER BY codigo ASC",
         {"*" + material + "*"},
         "SELECT * FROM tabela_materiais WHERE material LIKE '%" + material + "%' ORDER BY codigo ASC",
         {}},
        {"materials search/word in prices",
         "SELECT * FROM tabela_materiais WHERE material LIKE ? AND codigo NOT LIKE '*000' ORDER BY codigo ASC",
         {"*" + material + "*"},
         "SELECT * FROM tabela_materiais WHERE material LIKE '%" + material +
             "%' AND codigo NOT LIKE '%000' ORDER BY codigo ASC",
         {}},
    };
    return list;
}

// Opens the layer form with its bound values and, if RecordCount is positive, starts from the
// first record. Field names are collected once, then every field of every row is looked up by
// name, so those lookups are part of the measured cost. An empty result skips reading. The
// recordset is closed in both cases.
Tally readLayer(qelm::dao::Database& db, const Case& c) {
    Tally tally;
    qelm::dao::Recordset rs = db.OpenRecordset(c.jet, c.params);
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        qelm::dao::Fields fields = rs.Fields();
        std::vector<std::string> names;
        for (int i = 0; i < fields.Count(); ++i)
            names.push_back(fields.Item(i).Name());
        while (!rs.Eof()) {
            ++tally.rows;
            for (const auto& name : names)
                tally.add(rs.Fields(name).Value());
            rs.MoveNext();
        }
    }
    rs.Close();
    return tally;
}

// Resets the prepared statement so it can be reused on every call, then rebinds the same indexes
// each time. SQLITE_TRANSIENT makes SQLite copy the text, so the local string may be destroyed
// right after binding.
Tally readNative(sqlite3_stmt* statement, const Case& c) {
    Tally tally;
    sqlite3_reset(statement);
    int index = 1;
    for (const auto& param : c.nativeParams) {
        if (param.type() == VarType::String) {
            std::string text = param.toString();
            sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, index++, param.toLong());
        }
    }
    // The column count comes from the prepared statement, so it is read once rather than per row.
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++tally.rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                tally.sum += static_cast<double>(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                tally.sum += sqlite3_column_double(statement, i);
                break;
            case SQLITE_NULL:
                break;
            default: {
                // Taken out as the layer's value is: an owned text.
                std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                // Keeps the copied text from being optimised away, so the native path pays for the
                // same copy the layer makes.
                benchmark::DoNotOptimize(text.data());
                tally.sum += 1;
            }
            }
        }
    }
    return tally;
}

// Keeps the least CPU time of each benchmark over its repetitions, to print
// the ratios at the end (the machine is shared: CPU time and the best run).
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Forwards to the console reporter so the usual output is unchanged. It then records only
    // per-iteration runs, not aggregates such as mean or median. CPU time is in the benchmark's
    // unit, microseconds here. For repetitions of 3.1, 2.9 and 3.0, it keeps 2.9.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                std::string name = run.run_name.function_name;
                double time = run.GetAdjustedCPUTime();
                // emplace inserts only the first time a name is seen. Later runs lower the stored
                // value when they are faster.
                auto [at, added] = times.emplace(name, time);
                if (!added)
                    at->second = std::min(at->second, time);
            }
    }
    // Keyed by the registered names, "<case> [layer]" and "<case> [sqlite]", which is how main
    // finds each pair.
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // Must run before benchmark::Initialize, which is why the --catalogue= flag is taken out of
    // argv first.
    const std::string catalogue = catalogueFrom(argc, argv);
    if (!std::filesystem::exists(catalogue) && !makeSample(catalogue)) {
        std::cerr << "dao_bench: no catalogue at " << catalogue
                  << " (give --catalogue=FILE or QELM_BENCH_CATALOGUE, or build qelmcat)\n";
        return 1;
    }
    sqlite3* native = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a file that cannot be opened fails here instead of an
    // empty database being created.
    if (sqlite3_open_v2(catalogue.c_str(), &native, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::cerr << "dao_bench: cannot open " << catalogue << "\n";
        return 1;
    }
    qelm::dao::DBEngine engine;
    qelm::dao::Database db = engine.Workspaces(0).OpenDatabase(catalogue, false, false, "");
    // Static so the benchmark lambdas can reach the cases without capturing them. Each lambda
    // captures only its index i.
    static std::vector<Case> all;
    all = cases(native);
    std::vector<sqlite3_stmt*> statements;
    int mismatches = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        sqlite3_stmt* statement = nullptr;
        // SQLITE_PREPARE_PERSISTENT hints that the statement will be reused across many runs. A
        // statement that fails to prepare stops the program with its SQLite message.
        if (sqlite3_prepare_v3(native, all[i].native.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK) {
            std::cerr << all[i].name << ": " << sqlite3_errmsg(native) << "\n";
            return 1;
        }
        statements.push_back(statement);
        // Each case runs once through both paths before it is registered. A mismatch is reported
        // and counted but does not stop the benchmarks. It only changes the exit status to 2.
        Tally layer = readLayer(db, all[i]);
        Tally alone = readNative(statement, all[i]);
        if (layer.rows != alone.rows || layer.sum != alone.sum) {
            std::cerr << "MISMATCH " << all[i].name << ": layer " << layer.rows << " rows, SQLite " << alone.rows
                      << "\n";
            ++mismatches;
        }
        // db is captured by reference. That is valid because db lives in main until after
        // RunSpecifiedBenchmarks returns.
        benchmark::RegisterBenchmark((all[i].name + " [layer]").c_str(), [&db, i](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(readLayer(db, all[i]));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((all[i].name + " [sqlite]").c_str(), [statement, i](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(readNative(statement, all[i]));
        })->Unit(benchmark::kMicrosecond);
    }
    // Parses the remaining benchmark flags, such as filters and repetitions, after all cases are
    // registered.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio above 1 means the layer is slower. For example, 30.00 µs against 10.00 µs prints
    // 3.00.
    std::printf("\n%-45s %12s %12s %8s\n", "statement", "layer (us)", "sqlite (us)", "ratio");
    for (const auto& c : all) {
        auto layer = reporter.times.find(c.name + " [layer]");
        auto alone = reporter.times.find(c.name + " [sqlite]");
        // Skips cases whose benchmarks did not run, for example because a filter flag excluded
        // them.
        if (layer == reporter.times.end() || alone == reporter.times.end())
            continue;
        std::printf("%-45s %12.2f %12.2f %8.2f\n", c.name.c_str(), layer->second, alone->second,
                    layer->second / alone->second);
    }
    benchmark::Shutdown();
    // Statements are finalised before the connection is closed, because sqlite3_close refuses to
    // close a connection that still has unfinalised statements.
    for (auto* statement : statements)
        sqlite3_finalize(statement);
    db.Close();
    sqlite3_close(native);
    // Status 2 tells result mismatches apart from setup failures, which return 1.
    return mismatches == 0 ? 0 : 2;
}
