// Comparing two editions: every kind of change on small catalogues, the order of the list,
// documents of CD folders by content, and the inputs that are refused.
#include "cataloguefixture.h"

#include <edition/comparison.h>
#include <edition/error.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace qelm::edition {
namespace {

// A change in a few words: "preco 010101 +10.0%" (the percentage only where there is one).
std::string shown(const Change& change) {
    // The kind name, then the code, then the percentage with its sign forced and one decimal: kind
    // preco, code 010101 and 10.0 give "preco 010101 +10.0%".
    std::string text = std::string(changeKindName(change.kind)) + " " + change.codigo;
    if (change.variacao) {
        char percent[32];
        std::snprintf(percent, sizeof percent, " %+.1f%%", *change.variacao);
        text += percent;
    }
    return text;
}

// Whole lists are compared as text so that a failing EXPECT_EQ prints both sequences readably.
std::vector<std::string> shown(const std::vector<Change>& changes) {
    std::vector<std::string> texts;
    for (const Change& change : changes)
        texts.push_back(shown(change));
    return texts;
}

class ComparisonTest : public ::testing::Test {
protected:
    // m_dir is a fresh temporary folder for each test, so file names can repeat between tests.
    std::filesystem::path path(const std::string& name) const { return m_dir.path() / name; }

    // The changes of the services between two price tables, given as rows "(codigo, servicos, unidade, preco)".
    Differences compareServices(const std::string& antigos, const std::string& novos) {
        // Empty input skips the INSERT altogether, because "VALUES " followed by nothing is not
        // valid SQL; the table is simply left empty.
        test::makeCatalogue(path("a.swd"), antigos.empty() ? "" : "INSERT INTO tabela_precos VALUES " + antigos);
        test::makeCatalogue(path("n.swd"), novos.empty() ? "" : "INSERT INTO tabela_precos VALUES " + novos);
        // Two plain .swd files, not CD folders, so documents are not compared.
        return compareEditions(path("a.swd"), path("n.swd"));
    }

    qelm::testing::TempDir m_dir;
};

// One row of the table-driven test: a label, the old and new rows, and the expected changes in
// order.
struct ServiceCase {
    const char* what;
    const char* antigos;
    const char* novos;
    std::vector<std::string> changes;
};

TEST_F(ComparisonTest, EveryKindOfChangeOfAService) {
    // The cases fix the rules: a letter-case change in a name is a rename, a change from Null, to
    // Null or from zero has no percentage, 10 and 10.0 are equal, a Null unit equals an empty one,
    // one row can give a rename, a unit change and a price change each carrying the percentage,
    // and inclusions are listed before removals, each group in code order.
    const ServiceCase cases[] = {
        {"nothing changed", "('010101', 'Demolição', 'm²', 10)", "('010101', 'Demolição', 'm²', 10)", {}},
        {"added", "", "('010101', 'Demolição', 'm²', 10)", {"incluido 010101"}},
        {"removed", "('010101', 'Demolição', 'm²', 10)", "", {"excluido 010101"}},
        {"renamed",
         "('010101', 'Demolição', 'm²', 10)",
         "('010101', 'Demolição manual', 'm²', 10)",
         {"renomeado 010101"}},
        {"a change of letter case is a new name",
         "('010101', 'demolição', 'm²', 10)",
         "('010101', 'Demolição', 'm²', 10)",
         {"renomeado 010101"}},
        {"new unit", "('010101', 'Demolição', 'm²', 10)", "('010101', 'Demolição', 'm³', 10)", {"unidade 010101"}},
        {"price up", "('010101', 'Demolição', 'm²', 10)", "('010101', 'Demolição', 'm²', 11)", {"preco 010101 +10.0%"}},
        {"price down",
         "('010101', 'Demolição', 'm²', 40)",
         "('010101', 'Demolição', 'm²', 30)",
         {"preco 010101 -25.0%"}},
        {"all three at once: one change of each kind",
         "('010101', 'Demolição', 'm²', 10)",
         "('010101', 'Demolição manual', 'm³', 20)",
         {"renomeado 010101 +100.0%", "unidade 010101 +100.0%", "preco 010101 +100.0%"}},
        {"Null to a price: no percentage",
         "('010101', 'Demolição', 'm²', NULL)",
         "('010101', 'Demolição', 'm²', 9)",
         {"preco 010101"}},
        {"a price to Null",
         "('010101', 'Demolição', 'm²', 9)",
         "('010101', 'Demolição', 'm²', NULL)",
         {"preco 010101"}},
        {"Null both times", "('010101', 'Demolição', 'm²', NULL)", "('010101', 'Demolição', 'm²', NULL)", {}},
        {"text price to a number",
         "('010101', 'Demolição', 'm²', 'a combinar')",
         "('010101', 'Demolição', 'm²', 12.5)",
         {"preco 010101"}},
        {"the same text price",
         "('010101', 'Demolição', 'm²', 'a combinar')",
         "('010101', 'Demolição', 'm²', 'a combinar')",
         {}},
        {"another text price",
         "('010101', 'Demolição', 'm²', '45,20')",
         "('010101', 'Demolição', 'm²', '45,30')",
         {"preco 010101"}},
        {"from zero: no percentage",
         "('010101', 'Demolição', 'm²', 0)",
         "('010101', 'Demolição', 'm²', 5)",
         {"preco 010101"}},
        {"an integer and a real of one value are the same price",
         "('010101', 'Demolição', 'm²', 10)",
         "('010101', 'Demolição', 'm²', 10.0)",
         {}},
        {"codes compare without regard to case",
         "('01a101', 'Demolição', 'm²', 10)",
         "('01A101', 'Demolição', 'm²', 10)",
         {}},
        {"a Null unit reads as an empty one",
         "('010101', 'Demolição', NULL, 10)",
         "('010101', 'Demolição', '', 10)",
         {}},
        {"an added, a removed and a kept code in one walk",
         "('010101', 'A', 'm', 1), ('010103', 'C', 'm', 1), ('010105', 'E', 'm', 1)",
         "('010102', 'B', 'm', 1), ('010103', 'C', 'm', 1), ('010106', 'F', 'm', 1)",
         {"incluido 010102", "incluido 010106", "excluido 010101", "excluido 010105"}},
    };
    for (const ServiceCase& c : cases) {
        // Labels any failure inside the loop with the case's description.
        SCOPED_TRACE(c.what);
        // Every case reuses the same two file names, and makeCatalogue runs CREATE TABLE, which
        // would fail on a file left over from the previous case.
        std::filesystem::remove(path("a.swd"));
        std::filesystem::remove(path("n.swd"));
        const Differences differences = compareServices(c.antigos, c.novos);
        EXPECT_EQ(shown(differences.changes), c.changes);
        // None of these cases repeats a code, so nothing may be reported as repeated.
        EXPECT_TRUE(differences.repeated.empty());
    }
}

TEST_F(ComparisonTest, ChangesCarryBothSidesAndTextPrices) {
    const Differences differences =
        compareServices("('010101', 'Demolição', 'm²', 'a combinar')", "('010101', 'Demolição', 'm²', 12.5)");
    ASSERT_EQ(differences.changes.size(), 1u);
    const Change& change = differences.changes[0];
    EXPECT_EQ(change.subject, Subject::Servicos);
    EXPECT_EQ(change.precoAntigo, Price::of(std::string("a combinar")));
    EXPECT_EQ(change.precoNovo, Price::of(12.5));
    EXPECT_EQ(change.descricaoAntiga, "Demolição");
    EXPECT_EQ(change.unidadeNova, "m²");
    // Money is formatted with a decimal comma and two decimals.
    EXPECT_EQ(priceText(change.precoNovo), "12,50");
}

TEST_F(ComparisonTest, NewPricesComeLargestChangeFirstThenThoseWithoutPercentage) {
    // B goes 100 to 60 (-40%), D 100 to 130 (+30%), A 100 to 101 (+1%), C goes from Null to 5 with
    // no percentage, and E is unchanged and absent. Changes are ordered by the size of the change
    // whatever its sign, then come those without a percentage.
    const Differences differences = compareServices(
        "('010101', 'A', 'm', 100), ('010102', 'B', 'm', 100), ('010103', 'C', 'm', NULL), ('010104', 'D', 'm', 100),"
        "('010105', 'E', 'm', 100)",
        "('010101', 'A', 'm', 101), ('010102', 'B', 'm', 60), ('010103', 'C', 'm', 5), ('010104', 'D', 'm', 130),"
        "('010105', 'E', 'm', 100)");
    EXPECT_EQ(shown(differences.changes), (std::vector<std::string>{"preco 010102 -40.0%", "preco 010104 +30.0%",
                                                                    "preco 010101 +1.0%", "preco 010103"}));
}

TEST_F(ComparisonTest, ARepeatedCodeIsComparedByItsFirstRowAndReported) {
    // The old 010101 has rows at 10 and then 99; it is compared by its first row, so 10 to 12
    // gives +20% and the 99 row is ignored. The new 010102's first row equals the old one, so it
    // yields no change. Repeats are listed by code with each side's row count.
    const Differences differences =
        compareServices("('010101', 'Primeira', 'm', 10), ('010101', 'Segunda', 'm', 99), ('010102', 'B', 'm', 1)",
                        "('010101', 'Primeira', 'm', 12), ('010102', 'B', 'm', 1), ('010102', 'B de novo', 'm', 1)");
    EXPECT_EQ(shown(differences.changes), std::vector<std::string>{"preco 010101 +20.0%"});
    ASSERT_EQ(differences.repeated.size(), 2u);
    EXPECT_EQ(differences.repeated[0].codigo, "010101");
    EXPECT_EQ(differences.repeated[0].rowsAntiga, 2);
    EXPECT_EQ(differences.repeated[0].rowsNova, 1);
    EXPECT_EQ(differences.repeated[1].codigo, "010102");
    EXPECT_EQ(differences.repeated[1].rowsAntiga, 1);
    EXPECT_EQ(differences.repeated[1].rowsNova, 2);
}

TEST_F(ComparisonTest, MaterialsAreComparedBesideServices) {
    test::makeCatalogue(path("a.swd"), "INSERT INTO tabela_materiais VALUES ('M010101001', 'Cimento', 'saco', 30);"
                                       "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 1);");
    test::makeCatalogue(path("n.swd"), "INSERT INTO tabela_materiais VALUES ('M010101001', 'Cimento', 'saco', 33);"
                                       "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 2);");
    const Differences differences = compareEditions(path("a.swd"), path("n.swd"));
    // Services are listed before materials.
    ASSERT_EQ(differences.changes.size(), 2u);
    EXPECT_EQ(differences.changes[0].subject, Subject::Servicos);
    EXPECT_EQ(differences.changes[1].subject, Subject::Materiais);
    EXPECT_EQ(shown(differences.changes[1]), "preco M010101001 +10.0%");
    // documentsCompared is false because the inputs are files rather than CD folders.
    EXPECT_FALSE(differences.documentsCompared);
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the bytes exactly as given; the temporary stream flushes and closes at
    // the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(ComparisonTest, CdFoldersCompareTheirDocumentsByContent) {
    const std::string rows = "INSERT INTO arquivos (ID, codigo, descricao, nome, caminho, tipo) VALUES ";
    // Each edition is a folder holding dbqelmcd.swd, and caminho keeps its trailing slash so that
    // it joins directly with nome.
    test::makeCatalogue(path("a/dbqelmcd.swd"),
                        rows + "(1, 'ET010101', 'Especificação', 'et010101.pdf', '01/010100/', 'ET'),"
                               "(2, 'DP010101', 'Desenho', 'dp010101.pdf', '01/010100/', 'DP'),"
                               "(3, 'CM010101', 'Critérios', 'cm010101.pdf', '01/010100/', 'CM'),"
                               "(4, 'MP010101', 'Manual', 'mp010101.pdf', '01/010100/', 'MP'),"
                               "(5, 'TP010101', 'Tabela', 'tp010101.pdf', '01/010100/', 'TP');");
    test::makeCatalogue(path("n/dbqelmcd.swd"),
                        rows + "(1, 'ET010101', 'Especificação', 'et010101.pdf', '01/010100/', 'ET'),"
                               "(2, 'DP010101', 'Desenho', 'dp010101.pdf', '01/010100/', 'DP'),"
                               "(3, 'CM010101', 'Critérios revistos', 'cm010101.pdf', '01/010100/', 'CM'),"
                               "(5, 'TP010101', 'Tabela', 'tp010101.pdf', '01/010100/', 'TP'),"
                               "(6, 'DP010102', 'Desenho 2', 'dp010102.pdf', '01/010100/', 'DP');");
    // Documents are looked up under arvore, in the folder named by their caminho.
    const std::filesystem::path a = path("a/arvore/01/010100");
    const std::filesystem::path n = path("n/arvore/01/010100");
    // Equal content in two separate files must compare equal, since comparison is by content hash
    // and not by file identity.
    writeText(a / "et010101.pdf", "especificação");
    writeText(n / "et010101.pdf", "especificação"); // same content, another file
    writeText(a / "dp010101.pdf", "desenho");
    writeText(n / "dp010101.pdf", "desenho revisado"); // changed
    writeText(a / "cm010101.pdf", "critérios");
    // The same inode in both editions: the content is unchanged, so the edited description alone
    // makes it a rename.
    std::filesystem::create_hard_link(a / "cm010101.pdf", n / "cm010101.pdf"); // one file, renamed row
    writeText(a / "mp010101.pdf", "manual");
    // TP keeps its row but has no file in the new edition, so its missing hash makes it changed.
    writeText(a / "tp010101.pdf", "tabela"); // missing in the new edition
    writeText(n / "dp010102.pdf", "desenho 2");

    const Differences differences = compareEditions(path("a"), path("n"));
    EXPECT_TRUE(differences.documentsCompared);
    // Expected: DP010102 is new, MP010101's row is gone, CM010101 has a new description only,
    // DP010101's content differs, and TP010101's file disappeared.
    EXPECT_EQ(shown(differences.changes),
              (std::vector<std::string>{"incluido DP010102", "excluido MP010101", "renomeado CM010101",
                                        "alterado DP010101", "alterado TP010101"}));
    // arquivo holds the document's path relative to arvore.
    EXPECT_EQ(differences.changes[0].arquivo, "01/010100/dp010102.pdf");
    EXPECT_EQ(differences.changes[2].descricaoAntiga, "Critérios");
    EXPECT_EQ(differences.changes[2].descricaoNova, "Critérios revistos");
}

TEST_F(ComparisonTest, ADocumentPathLeadingOutOfTheFolderIsNeverRead) {
    // caminho "../" joined with nome gives "../segredo.txt", which staysInside refuses, so neither
    // side gets a hash and the two rows compare equal.
    const std::string row = "INSERT INTO arquivos (ID, codigo, descricao, nome, caminho) VALUES "
                            "(1, 'X', 'Fora', 'segredo.txt', '../');";
    test::makeCatalogue(path("a/dbqelmcd.swd"), row);
    test::makeCatalogue(path("n/dbqelmcd.swd"), row);
    // Read, these two files beside the catalogues would make the document a changed one.
    writeText(path("a/segredo.txt"), "antes");
    writeText(path("n/segredo.txt"), "depois");
    const Differences differences = compareEditions(path("a"), path("n"));
    // The streamed message is evaluated only when the expectation fails, that is when the list is
    // non-empty, so front() is never called on an empty list.
    EXPECT_TRUE(differences.changes.empty()) << shown(differences.changes).front();
}

// Each case names two inputs and a substring that the error message must contain.
struct BadInput {
    const char* what;
    std::string antigo;
    std::string novo;
    std::string message;
};

TEST_F(ComparisonTest, BadInputsAreRefusedWithAClearMessage) {
    // a and b share the month 2026-04, which must be refused, while c's 2026-05 makes a against c
    // the accepted control at the end.
    test::makeCatalogue(path("a.swd"), test::identitySql(1, "2026-04"));
    test::makeCatalogue(path("b.swd"), test::identitySql(2, "2026-04"));
    test::makeCatalogue(path("c.swd"), test::identitySql(3, "2026-05"));
    // An extra column in the new price table makes the two schemas differ.
    test::makeCatalogue(path("extra.swd"), "ALTER TABLE tabela_precos ADD COLUMN observacao TEXT;");
    // The last argument replaces kFiveTables, so this file's tabela_precos has no unidade column.
    test::makeCatalogue(path("nounit.swd"), "",
                        "CREATE TABLE diretorios (codigo, descricao); CREATE TABLE subdiretorios (codigo, descricao);"
                        "CREATE TABLE arquivos (codigo, descricao, nome, caminho);"
                        "CREATE TABLE tabela_precos (codigo, servicos, preco);"
                        "CREATE TABLE tabela_materiais (codigo, material, unidade, preco);");
    // A folder becomes a CD folder by holding dbqelmcd.swd.
    test::makeCatalogue(path("cd/dbqelmcd.swd"));
    std::filesystem::create_directories(path("empty"));
    // A text file with the catalogue extension, so the file name alone is not enough to be
    // accepted.
    writeText(path("text.swd"), "codigo,servicos\n010101,Demolição\n");
    {
        sqlite::Connection db;
        db.open(path("other.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.execute("CREATE TABLE clientes (nome TEXT)");
    }
    // A symbolic link to a.swd shows that sameness is judged by the file itself, not by its name.
    std::filesystem::create_symlink(path("a.swd"), path("link.swd"));
    const BadInput cases[] = {
        {"missing file", path("none.swd"), path("c.swd"), "ANTIGO: " + path("none.swd").string() + " não existe"},
        {"missing new file", path("a.swd"), path("none.swd"), "NOVO: " + path("none.swd").string() + " não existe"},
        {"a file beside a folder", path("a.swd"), path("cd"), "não um arquivo e uma pasta"},
        {"a folder without catalogue", path("empty"), path("cd"), "não é uma pasta de CD"},
        {"the same file twice", path("a.swd"), path("a.swd"), "ANTIGO e NOVO são o mesmo catálogo"},
        {"the same file by another name", path("link.swd"), path("a.swd"), "são o mesmo catálogo"},
        {"not an SQLite file", path("text.swd"), path("a.swd"), "text.swd não é um catálogo"},
        {"an SQLite file of something else", path("a.swd"), path("other.db"),
         "other.db não é um catálogo: falta a tabela diretorios"},
        {"a price table without unit", path("nounit.swd"), path("a.swd"),
         "não é um catálogo: a tabela tabela_precos não tem a coluna unidade"},
        {"different schemas", path("a.swd"), path("extra.swd"),
         "esquemas diferentes: a tabela tabela_precos tem as colunas (codigo, servicos, unidade, preco) em ANTIGO e "
         "(codigo, servicos, unidade, preco, observacao) em NOVO"},
        {"the same reference month", path("a.swd"), path("b.swd"), "o mesmo mês de referência (2026-04"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must throw EditionError; an exception of any other type would escape the catch
        // and fail the test.
        try {
            compareEditions(c.antigo, c.novo);
            ADD_FAILURE() << "no error";
        } catch (const EditionError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // Two catalogues with different reference months must compare without error.
    EXPECT_NO_THROW(compareEditions(path("a.swd"), path("c.swd")));
}

} // namespace
} // namespace qelm::edition
