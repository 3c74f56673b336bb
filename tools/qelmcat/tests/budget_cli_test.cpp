// qelmcat orcamento as scripts call it: a budget made from a list of items,
// reopened, re-priced on the catalogue's next edition, and refused input.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <testsupport/programrun.h>

#include <sqlite3.h>

namespace qelm::qelmcat {
namespace {

using qelm::testing::ProgramRun;
using test::readFile;
using test::writeFile;

// Prices use a decimal comma and a dot for thousands. The rows cover a heading with no price, a
// three-decimal price, a thousands separator and a service left without a price.
constexpr const char* kFirstEdition = "codigo;servicos;unidade;preco\n"
                                      "010100;Canteiro de obras;;\n"
                                      "010101;Barracão de obra;m²;173,40\n"
                                      "010102;Tapume;m²;2,675\n"
                                      "010103;Placa de obra;m²;1.234,56\n"
                                      "010104;Sem preço;un;\n";
// In the next edition 010101 rises to 180,00, 010102 is unchanged, and 010100, 010103 and 010104
// are gone.
constexpr const char* kSecondEdition = "codigo;servicos;unidade;preco\n"
                                       "010101;Barracão de obra;m²;180,00\n"
                                       "010102;Tapume;m²;2,675\n";

class QelmcatBudget : public ::testing::Test {
protected:
    // Runs the built program with these arguments and returns its exit code and both output
    // streams.
    ProgramRun qelmcat(std::vector<std::string> args) const { return qelm::testing::runProgram(QELMCAT_PROGRAM, args); }
    std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }

    // Builds the catalogue through the program's own create and import, then adds the edition
    // table with plain SQLite; moreSql runs in the same batch, after the edition row.
    void catalogue(const std::string& name, const char* prices, int edition, const char* reference,
                   const std::string& moreSql = "") {
        writeFile(path(name + ".csv"), prices);
        ASSERT_EQ(qelmcat({"create", path(name)}).exitCode, 0);
        const ProgramRun import = qelmcat({"import", path(name), "tabela_precos", path(name + ".csv")});
        ASSERT_EQ(import.exitCode, 0) << import.err;
        // The edition table, as the publishing tool writes it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path(name).c_str(), &db), SQLITE_OK);
        const std::string sql = "CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);"
                                "INSERT INTO edicao VALUES ('Catálogo', " +
                                std::to_string(edition) + ", '" + reference + "', '');" + moreSql;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // The item list asks for 10, 0,5 and 1.000 (one thousand) of three priced services.
    void SetUp() override {
        // A price as text, which a file made by hand may hold (an import refuses it).
        catalogue("edicao1.swd", kFirstEdition, 1, "2026-01",
                  "INSERT INTO tabela_precos VALUES ('010105', 'A combinar', 'un', 'a combinar');");
        catalogue("edicao2.swd", kSecondEdition, 2, "2026-07");
        writeFile(path("itens.csv"), "codigo;quantidade\n010101;10\n010102;0,5\n010103;1.000\n");
    }

    test::ScopedRoot m_root;
    test::TempDir m_dir;
};

// 10 × 173,40 + round(0,5 × 2,68) + 1.000 × 1.234,56 = 1.734,00 + 1,34 + 1.234.560,00
constexpr const char* kFirstSummary = "custo direto: R$ 1.236.295,34\n"
                                      "BDI: 25,00 %\n"
                                      "total: R$ 1.545.369,18\n"
                                      "A 010103 R$ 1.234.560,00 99,86 % Placa de obra\n"
                                      "C 010101 R$ 1.734,00 100,00 % Barracão de obra\n"
                                      "C 010102 R$ 1,34 100,00 % Tapume\n";

// One budget goes through its whole life here: made from the item list with a 25 % BDI and an xlsx
// export, reopened, checked against the next edition, then repriced on it.
TEST_F(QelmcatBudget, MadeFromItemsReopenedAndRepriced) {
    const std::string budget = path("obra.orcamento");
    ProgramRun run = qelmcat({"orcamento", budget, "--catalogo", path("edicao1.swd"), "--itens", path("itens.csv"),
                              "--bdi", "25", "--xlsx", path("obra.xlsx")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The total is the direct cost plus 25 % BDI: 1.236.295,34 × 1,25 = 1.545.369,175, shown as
    // 1.545.369,18. The percentages accumulate: 1.234.560,00 / 1.236.295,34 gives 99,86 %, and the
    // two smaller items bring it to 100,00 %.
    EXPECT_EQ(run.out, kFirstSummary);
    EXPECT_EQ(run.err, "");
    // An xlsx file is a ZIP archive, which begins with the bytes PK.
    EXPECT_EQ(readFile(path("obra.xlsx")).substr(0, 2), "PK");
    EXPECT_NE(readFile(budget).find("\"referencia\": \"2026-01\""), std::string::npos);

    // Reopened with no --itens, the saved budget alone gives the same summary.
    run = qelmcat({"orcamento", budget, "--catalogo", path("edicao1.swd")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kFirstSummary);

    // The next edition: one price changed, one service gone. Without --atualizar nothing changes.
    const std::string saved = readFile(budget);
    // Without --atualizar, the missing 010103 only draws a warning and keeps its saved price, and
    // the changed 010101 is only counted. The file stays byte for byte as it was.
    run = qelmcat({"orcamento", budget, "--catalogo", path("edicao2.swd")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kFirstSummary);
    EXPECT_NE(run.err.find("aviso: o serviço 010103 não existe no catálogo; o item fica com o preço R$ 1.234,56 "
                           "(edição 1 (2026-01))"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 item tem outro preço no catálogo (edição 2 (2026-07))"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(budget), saved);

    // With --atualizar, 10 × 180,00 = 1.800,00 raises the direct cost by 66,00 to 1.236.361,34;
    // 1,25 times that is 1.545.451,675, shown as 1.545.451,68.
    run = qelmcat({"orcamento", budget, "--catalogo", path("edicao2.swd"), "--atualizar"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("preço atualizado: 010101 R$ 173,40 -> R$ 180,00"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "custo direto: R$ 1.236.361,34\n"
                       "BDI: 25,00 %\n"
                       "total: R$ 1.545.451,68\n"
                       "A 010103 R$ 1.234.560,00 99,85 % Placa de obra\n"
                       "C 010101 R$ 1.800,00 100,00 % Barracão de obra\n"
                       "C 010102 R$ 1,34 100,00 % Tapume\n");
    // Repricing also moves the budget to the new edition's reference.
    EXPECT_NE(readFile(budget).find("\"referencia\": \"2026-07\""), std::string::npos);
    EXPECT_NE(readFile(budget).find("\"codigo\": \"010103\""), std::string::npos) << "a service gone is kept";
}

// A valid budget is saved first, so each refusal can be checked to leave it untouched.
TEST_F(QelmcatBudget, BadInputIsRefusedAndTheSavedBudgetKept) {
    const std::string budget = path("obra.orcamento");
    ASSERT_EQ(qelmcat({"orcamento", budget, "--catalogo", path("edicao1.swd"), "--itens", path("itens.csv")}).exitCode,
              0);
    const std::string saved = readFile(budget);
    // Half of the saved file stands for a damaged budget.
    writeFile(path("damaged.orcamento"), saved.substr(0, saved.size() / 2));
    std::string future = saved;
    // 11 is the length of "versao": 1, so only the version number changes.
    future.replace(future.find("\"versao\": 1"), 11, "\"versao\": 2");
    writeFile(path("future.orcamento"), future);
    struct Case {
        const char* why;
        std::string items; // the list given with --itens (empty: none)
        std::vector<std::string> more;
        std::string budgetFile;
        const char* says;
    } cases[] = {
        {"not a number", "010101;dez\n", {}, budget, "linha 1: a quantidade \"dez\" não é um número"},
        {"negative", "010101;-2\n", {}, budget, "a quantidade \"-2\" é negativa"},
        {"huge", "010101;1e308\n", {}, budget, "\"1e308\" não é um número"},
        {"too many digits", "010101;1.000.000.000.000\n", {}, budget, "é grande demais"},
        {"unknown code", "codigo;quantidade\n019999;1\n", {}, budget, "linha 2: o serviço 019999 não existe"},
        {"null price", "010104;1\n", {}, budget, "o serviço 010104 não tem preço no catálogo"},
        {"text price", "010105;1\n", {}, budget, "não é um número: \"a combinar\""},
        {"twice", "010101;1\n010101;2\n", {}, budget, "linha 2: o serviço 010101 já está na linha 1"},
        {"bad rate", "", {"--bdi", "vinte"}, budget, "a taxa de BDI \"vinte\" não é um número"},
        {"rate above 100 %", "", {"--bdi", "150"}, budget, "grande demais"},
        {"unknown option", "", {"--preco"}, budget, "opção desconhecida: --preco"},
        {"no such budget", "", {}, path("nenhum.orcamento"), "não existe; para criá-lo, use --itens"},
        {"damaged", "", {}, path("damaged.orcamento"), "está danificado"},
        {"future version", "", {}, path("future.orcamento"), "versão 2 do formato, mais nova"},
    };
    // Every case runs against the first edition. Each must fail with exit code 1, the expected
    // message on stderr and nothing on stdout, and must leave the budget saved above unchanged,
    // even where the case names another budget file.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"orcamento", c.budgetFile, "--catalogo", path("edicao1.swd")};
        if (!c.items.empty()) {
            // A single file, bad.csv, is rewritten for each case that has items.
            writeFile(path("bad.csv"), c.items);
            args.insert(args.end(), {"--itens", path("bad.csv")});
        }
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ProgramRun run = qelmcat(args);
        EXPECT_EQ(run.exitCode, 1) << c.why;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.why << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.why;
        EXPECT_EQ(readFile(budget), saved) << c.why;
    }
}

} // namespace
} // namespace qelm::qelmcat
