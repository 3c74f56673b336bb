// Every statement form the viewer runs, on a small catalogue, and the plans
// that keep prefix patterns on the codes' indexes.
#include "testdb.h"

#include <algorithm>

namespace qelm::dao::test {
namespace {

// Each test gets a fresh database holding the same catalogue, so tests never see each other's
// rows. Patterns in the statements use '*' as the any-run wildcard, as the expected results show.
class DaoStatementsTest : public ::testing::Test {
protected:
    // Rows are inserted in deliberately mixed order and case, so that ORDER BY and
    // case-insensitive matching are actually exercised.
    void SetUp() override {
        // The database file lives inside m_folder, which is removed only after m_db is destroyed,
        // because members are destroyed in reverse order of declaration.
        m_db = std::make_unique<Database>(fastDatabase(m_engine, m_folder.file("dbqelmcd.swd")));
        createCatalogue(*m_db);
        // "mp02" is lower case so that 'MP*' must match regardless of case. Codes 01 and 02 are
        // the groups outside the named sections.
        for (auto row : std::vector<std::vector<com::Variant>>{{1, "MP01", "Manual de Procedimentos"},
                                                               {2, "TP01", "Tabela de Preços"},
                                                               {3, "ET01", "Especificações Técnicas"},
                                                               {4, "MO01", "Modelos"},
                                                               {5, "01", "Serviços Preliminares"},
                                                               {6, "02", "Movimento de Terra"},
                                                               {7, "mp02", "manual dois"}})
            m_db->Execute("INSERT INTO diretorios VALUES (?, ?, ?)", row);
        // The last field is materiais: 1, 0, or Null for ID 13. It is read back in
        // CodeSearchByGroupAndSubgroup.
        for (auto row : std::vector<std::vector<com::Variant>>{{10, 5, "0101", "Instalação de Canteiro", 1},
                                                               {11, 5, "0102", "Demolições", 0},
                                                               {12, 6, "0201", "Escavação", 0},
                                                               {13, 1, "MP0101", "Procedimento", com::Variant::null()}})
            m_db->Execute("INSERT INTO subdiretorios VALUES (?, ?, ?, ?, ?)", row);
        // Tipo mixes "ET" and "et" to test NOCASE equality, and row 105 has an empty code that
        // must stay "" rather than Null.
        for (auto row : std::vector<std::vector<com::Variant>>{{100, 10, "ET0102", "Especificação B", "etb.pdf", "ET"},
                                                               {101, 10, "ET0101", "Especificação A", "eta.pdf", "et"},
                                                               {102, 10, "DP0101", "Desenho", "dp.pdf", "DP"},
                                                               {103, 10, "CM0101", "Caderno", "cm.pdf", "CM"},
                                                               {104, 10, "TP0101", "Tabela", "tp.pdf", "TP"},
                                                               {105, 11, "", "Solto", "solto.pdf", "MP"}})
            m_db->Execute("INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) "
                          "VALUES (?, ?, ?, ?, ?, '01/0101/', ?)",
                          row);
        // Codes ending in 00 are heading rows with a Null price. They are inserted out of order,
        // so tests without ORDER BY sort the results before comparing.
        for (auto row :
             std::vector<std::vector<com::Variant>>{{"010100", "Instalação de canteiro", "", com::Variant::null()},
                                                    {"010102", "Tapume", "m2", 35.5},
                                                    {"010101", "Barracão", "m2", 120.0},
                                                    {"010200", "Demolições", "", com::Variant::null()},
                                                    {"020101", "Escavação manual", "m3", 42.0}})
            m_db->Execute("INSERT INTO tabela_precos VALUES (?, ?, ?, ?)", row);
        // The codes are ten characters long: M followed by nine digits, with trailing zeros
        // marking the level. Each material name embeds its own code, so name searches can tell the
        // rows apart.
        for (const char* code : {"M010101002", "M010101001", "M010101000", "M010100000", "M010000000", "M010200000",
                                 "M020000000", "M000000000"})
            m_db->Execute("INSERT INTO tabela_materiais VALUES (?, ?, 'un', 1.5)",
                          {code, std::string("Tubo de aço ") + code});
    }

    // Reads the codigo column by default. Passing another name reads an alias or another field as
    // text through column.
    Texts codes(std::string_view sql, const std::vector<com::Variant>& params = {}, const char* name = "codigo") {
        return column(m_db->OpenRecordset(sql, params), name);
    }

    // Prefixes the statement with EXPLAIN QUERY PLAN and joins the detail column, one line per
    // plan step, so callers can search for SEARCH or SCAN.
    std::string plan(std::string_view sql, const std::vector<com::Variant>& params = {}) {
        std::string details;
        for (const auto& line : column(m_db->OpenRecordset("EXPLAIN QUERY PLAN " + std::string(sql), params), "detail"))
            details += line + "\n";
        return details;
    }

    // Declared first, so it is destroyed last, after the database and the engine.
    TempFolder m_folder;
    DBEngine m_engine;
    // Created in SetUp, so it is destroyed before m_engine and m_folder.
    std::unique_ptr<Database> m_db;
};

TEST_F(DaoStatementsTest, TreeSections) {
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE codigo LIKE 'MP*' ORDER BY codigo ASC"), (Texts{"MP01", "mp02"}));
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE codigo LIKE 'TP*' ORDER BY codigo ASC"), (Texts{"TP01"}));
    // The chain of NOT LIKE clauses leaves only the numeric groups 01 and 02.
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE codigo NOT LIKE 'MP*' AND codigo NOT LIKE 'TP*' AND codigo NOT "
                    "LIKE 'MO*' AND codigo NOT LIKE 'ET*' ORDER BY codigo ASC"),
              (Texts{"01", "02"}));
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE codigo LIKE 'MO*' AND codigo NOT LIKE 'TP*' AND codigo NOT LIKE "
                    "'ET*' ORDER BY codigo ASC"),
              (Texts{"MO01"}));
    // Group 5 owns subgroups 10 and 11.
    EXPECT_EQ(codes("SELECT * FROM subdiretorios WHERE ID_DIR=? ORDER BY codigo ASC", {5}), (Texts{"0101", "0102"}));
}

TEST_F(DaoStatementsTest, DocumentSectionFilters) {
    const std::string base = "SELECT * FROM arquivos WHERE ID_SUB=?";
    // 'ET' also matches the "et" row (ID 101) through NOCASE. Sorting by codigo then puts ET0101
    // first.
    EXPECT_EQ(codes(base + " AND tipo='ET' ORDER BY codigo ASC", {10}), (Texts{"ET0101", "ET0102"}));
    EXPECT_EQ(codes(base + " AND tipo='DP' ORDER BY codigo ASC", {10}), (Texts{"DP0101"}));
    // <>'ET' also drops the lower-case "et" row, leaving CM and TP.
    EXPECT_EQ(codes(base + " AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC", {10}), (Texts{"CM0101", "TP0101"}));
    // The keywords are mixed case. "ET" and "et" compare equal under NOCASE, so both sit between
    // TP and CM.
    EXPECT_EQ(codes(base + " And TIPO <> 'DP' ORDER BY tipo DESC", {10}, "tipo"), (Texts{"TP", "ET", "et", "CM"}));
    EXPECT_EQ(codes(base + " And TIPO = 'DP' ORDER BY codigo ASC", {10}), (Texts{"DP0101"}));
    // The integer ID column comes back as text through column, for example "100". DP (102) is
    // excluded.
    EXPECT_EQ(codes(base + " And TIPO <> 'DP' ORDER BY ID", {10}, "ID"), (Texts{"100", "101", "103", "104"}));
    EXPECT_EQ(codes(base + " And TIPO <> 'DP' ORDER BY ID", {11}), (Texts{""})); // empty code, not Null
}

TEST_F(DaoStatementsTest, PriceTableLeavesOutTheHeadingRow) {
    const char* sql = "SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?";
    Texts rows = codes(sql, {"0101*", "010100"});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Texts{"010101", "010102"}));
    // Only the heading row: no price table.
    EXPECT_EQ(m_db->OpenRecordset(sql, {"0102*", "010200"}).RecordCount(), 0);
    Recordset heading = m_db->OpenRecordset("SELECT * FROM tabela_precos WHERE codigo = ?", {"010100"});
    // The field name is looked up case-insensitively: SERVICOS finds servicos.
    EXPECT_EQ(heading.Fields("SERVICOS").Value().toString(), "Instalação de canteiro");
    EXPECT_TRUE(heading.Fields("preco").Value().isNull());
    // The REAL value reads back as the text "35.5".
    EXPECT_EQ(codes("SELECT * FROM tabela_precos WHERE codigo = ?", {"010102"}, "preco"), (Texts{"35.5"}));
}

TEST_F(DaoStatementsTest, MaterialsLevels) {
    // '*' must match the two digits "00", "01" or "02"; M010100000 fails because its last seven
    // characters are not all zeros.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE codigo LIKE 'M*0000000' ORDER BY codigo ASC"),
              (Texts{"M000000000", "M010000000", "M020000000"}));
    // Two consecutive wildcards after M01 select the second level: M010000000, M010100000 and
    // M010200000. M010101000 fails the 00000 tail.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE codigo LIKE 'M01**00000' ORDER BY codigo ASC"),
              (Texts{"M010000000", "M010100000", "M010200000"}));
    // The pattern gives M010100000 and M010101000, and codigo= adds the parent M010000000.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? ORDER BY codigo ASC",
                    {"M0101**000", "M010000000"}),
              (Texts{"M010000000", "M010100000", "M010101000"}));
    // The pattern gives the three M010101 codes, and the two equalities add their ancestors, for
    // five rows.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? OR codigo=? ORDER BY codigo ASC",
                    {"M010101**", "M010100000", "M010000000"}),
              (Texts{"M010000000", "M010100000", "M010101000", "M010101001", "M010101002"}));
}

TEST_F(DaoStatementsTest, MaterialsSearch) {
    const std::string both = "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND material LIKE ? "
                             "AND codigo NOT LIKE '*000' ORDER BY codigo ASC";
    // The upper-case pattern with Ç matches the lower-case "aço", and NOT LIKE '*000' drops the
    // level rows M010100000 and M010101000.
    EXPECT_EQ(codes(both, {"M0101*", "*TUBO DE AÇO*"}), (Texts{"M010101001", "M010101002"}));
    // The lower-case m01* still matches the upper-case M codes.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND codigo NOT LIKE '*000' ORDER BY codigo ASC",
                    {"m01*"}),
              (Texts{"M010101001", "M010101002"}));
    // Only the name "Tubo de aço M020000000" contains M02.
    EXPECT_EQ(codes("SELECT * FROM tabela_materiais WHERE material LIKE ? ORDER BY codigo ASC", {"*M02*"}),
              (Texts{"M020000000"}));
    // The user's own "*" widens the match.
    EXPECT_EQ(codes(both, {"M0101*", "*tubo*002*"}), (Texts{"M010101002"}));
}

TEST_F(DaoStatementsTest, CodeSearchByGroupAndSubgroup) {
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {"0*"}), (Texts{"01", "02"}));
    EXPECT_EQ(codes("SELECT * FROM diretorios WHERE ID = ?", {6}), (Texts{"02"}));
    // There is no ORDER BY, so the result is sorted before comparison.
    Texts subgroups = codes("SELECT * FROM subdiretorios WHERE ID_DIR = ?", {5});
    std::sort(subgroups.begin(), subgroups.end());
    EXPECT_EQ(subgroups, (Texts{"0101", "0102"}));
    // '010*' keeps 0101 and 0102 but not 0201.
    EXPECT_EQ(codes("SELECT * FROM subdiretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {"010*"}),
              (Texts{"0101", "0102"}));
    Recordset subgroup = m_db->OpenRecordset("SELECT * FROM subdiretorios WHERE ID=?", {10});
    // The materiais value compares as the integer Variant 1.
    EXPECT_EQ(subgroup.Fields("materiais").Value(), com::Variant(1));
    EXPECT_TRUE(
        m_db->OpenRecordset("SELECT * FROM subdiretorios WHERE ID=?", {13}).Fields("MATERIAIS").Value().isNull());
}

TEST_F(DaoStatementsTest, GroupAndSubgroupJoinWithAliases) {
    const char* sql = "select d.codigo as grupo,s.codigo as sub,d.descricao as desc_grupo,s.descricao as desc_sub,"
                      "d.id as id_grupo, s.id as id_sub from diretorios d, subdiretorios s where d.id = s.id_dir and "
                      "(d.descricao like ? or s.descricao like ?)  order by d.codigo, s.codigo";
    // Only subgroup 10's description contains "Canteiro", and no group description does, so
    // exactly one row is expected.
    Recordset rs = m_db->OpenRecordset(sql, {"*CANTEIRO*", "*CANTEIRO*"});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("grupo").Value().toString(), "01");
    // The alias is found even though its case differs from desc_sub.
    EXPECT_EQ(rs.Fields("Desc_Sub").Value().toString(), "Instalação de Canteiro");
    EXPECT_EQ(rs.Fields("id_grupo").Value(), com::Variant(5));
    EXPECT_EQ(rs.Fields("id_sub").Value(), com::Variant(10));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // Matched by the group's name, accented capitals included: both subgroups, in code order.
    EXPECT_EQ(codes(sql, {"*SERVIÇOS PRELIMINARES*", "*SERVIÇOS PRELIMINARES*"}, "sub"), (Texts{"0101", "0102"}));
}

TEST_F(DaoStatementsTest, CountAsAlias) {
    Recordset rs = m_db->OpenRecordset("Select count(*) as xCount from tabela_precos WHERE codigo LIKE ?", {"0101*"});
    // 010100, 010101 and 010102 match '0101*', so the count is 3. The alias is read back in lower
    // case.
    EXPECT_EQ(rs.Fields("xcount").Value(), com::Variant(3));
}

TEST_F(DaoStatementsTest, RecordsetReadsForwardAndStartsAgain) {
    Recordset rs = m_db->OpenRecordset("SELECT * FROM diretorios WHERE codigo LIKE '0*' ORDER BY codigo ASC");
    EXPECT_EQ(rs.RecordCount(), 1); // reached so far, as the engine counts
    // Just after opening, the recordset is on its first row, so neither Bof nor Eof is set.
    EXPECT_TRUE(rs.Bof() == false && rs.Eof() == false);
    // The same statement open twice reads its own rows.
    Recordset again = m_db->OpenRecordset("SELECT * FROM diretorios WHERE codigo LIKE '0*' ORDER BY codigo ASC");
    // Moving this second recordset leaves rs on its own first row.
    again.MoveNext();
    EXPECT_EQ(again.Fields("codigo").Value().toString(), "02");
    EXPECT_EQ(rs.Fields("codigo").Value().toString(), "01");
    rs.MoveNext();
    // The second MoveNext goes past the last of the two rows.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // Once every row has been reached, RecordCount gives the full total.
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("codigo").Value().toString(), "01");
    EXPECT_EQ(rs.Fields().Count(), 3);
    // Item is zero-based, so index 2 is the third column, descricao.
    EXPECT_EQ(rs.Fields().Item(2).Name(), "descricao");
    EXPECT_EQ(m_db->OpenRecordset("SELECT * FROM diretorios WHERE codigo LIKE 'ZZ*'").RecordCount(), 0);
}

TEST_F(DaoStatementsTest, PrefixPatternsSearchTheCodeIndex) {
    // Literal and bound forms of the same patterns appear side by side, so index use is checked
    // with and without parameters.
    const std::pair<const char*, std::vector<com::Variant>> statements[] = {
        {"SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?", {"0101*", "010100"}},
        {"SELECT * FROM tabela_precos WHERE codigo LIKE '0101*' AND codigo <> '010100'", {}},
        {"SELECT * FROM tabela_materiais WHERE codigo LIKE 'M01**00000' ORDER BY codigo ASC", {}},
        {"SELECT * FROM tabela_materiais WHERE codigo LIKE ? ORDER BY codigo ASC", {"M01**00000"}},
        {"SELECT * FROM diretorios WHERE codigo LIKE 'MP*' ORDER BY codigo ASC", {}},
        {"SELECT * FROM subdiretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {"010*"}},
        {"SELECT * FROM tabela_precos WHERE codigo = ?", {"010101"}},
        {"SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? OR codigo=? ORDER BY codigo ASC",
         {"M010101**", "M010100000", "M010000000"}},
    };
    for (const auto& [sql, params] : statements) {
        std::string details = plan(sql, params);
        // Each plan must search an index and never scan a table; the statement and its plan are
        // printed on failure.
        EXPECT_NE(details.find("SEARCH"), std::string::npos) << sql << "\n" << details;
        EXPECT_EQ(details.find("SCAN"), std::string::npos) << sql << "\n" << details;
    }
    // A pattern that starts with a wildcard has no prefix to search for.
    EXPECT_NE(plan("SELECT * FROM tabela_precos WHERE codigo LIKE ?", {"*01"}).find("SCAN"), std::string::npos);
}

} // namespace
} // namespace qelm::dao::test
