// The engine's LIKE, "=", "<>" and ORDER BY rules on text.
#include "testdb.h"

namespace qelm::dao::test {
namespace {

// One row of the match table: whether text matches pattern under the engine's LIKE.
struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// In patterns, * is any run, ? one character and # one digit. [...] is a class with a-f ranges and
// ! for negation, and a wildcard inside brackets is literal. Case is ignored, for accented letters
// and ranges too, but accents count. SQLite's % and _ are plain characters, an unclosed [ is
// literal and [] consumes no character. Example: M*0000000 fails on M010100000 because its last
// seven characters are 0100000.
const LikeCase likeCases[] = {
    {"P*", "P0101", true},
    {"P*", "p0101", true}, // case ignored
    {"P*", "XP", false},
    {"M01**00000", "M010200000", true}, // "**" is "*"
    {"M01**00000", "M010201000", false},
    {"M*0000000", "M010000000", true},
    {"M*0000000", "M000000000", true},
    {"M*0000000", "M010100000", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    {"#1", "21", true},
    {"#1", "x1", false},
    {"[abc]x", "bx", true},
    {"[abc]x", "dx", false},
    {"[!abc]x", "dx", true},
    {"[!abc]x", "ax", false},
    {"[a-f]1", "C1", true}, // ranges ignore case too
    {"[a-f]1", "g1", false},
    {"[*]x", "*x", true}, // a wildcard in brackets is itself
    {"[*]x", "ax", false},
    {"a[?]", "a?", true},
    {"a[?]", "ab", false},
    {"[#]1", "#1", true},
    {"*ÇÃO", "instalação", true}, // accented letters ignore case
    {"ção", "ÇÃO", true},
    {"*é*", "CAFÉ", true},
    {"e", "é", false}, // accents count
    {"*", "", true},
    {"**", "abc", true},
    {"", "", true},
    {"", "a", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXbYY", false},
    {"*ab*", "xAxaB", true}, // a first letter found in either case
    {"*AB", "aAb", true},
    {"*ab*", "a-b", false},
    {"*aço*", "AÇAÇO", true},
    {"*tubo de aço*", "Tubo de AÇO galvanizado", true},
    {"O'Brien*", "o'brien e filhos", true}, // a quote is a character
    {"x' OR '1'='1", "abc", false},         // SQL text is only text
    {"x' OR '1'='1", "X' or '1'='1", true},
    {"50%", "50%", true}, // SQLite's wildcards are plain characters
    {"50%", "500", false},
    {"a_b", "axb", false},
    {"[a-", "[A-", true}, // an unclosed bracket is itself
    {"[]ab", "ab", true},
    // A byte that is not UTF-8 is one character of its own, and no letter.
    {"?x", "\xC9x", true},
    {"É*", "\xC9", false},
    {"[a]*", "\xC1\x81x", false}, // an overlong form of "A" is no letter either
};

class DaoLikeTest : public ::testing::TestWithParam<LikeCase> {
protected:
    void SetUp() override {
        // Each case gets its own file with table t. codigo carries NOCASE and an index, while
        // descricao has neither.
        m_db = std::make_unique<Database>(fastDatabase(m_engine, m_folder.file("like.db")));
        m_db->Execute("CREATE TABLE t (codigo TEXT COLLATE NOCASE, descricao TEXT)");
        m_db->Execute("CREATE INDEX t_codigo ON t (codigo)");
    }

    TempFolder m_folder;
    DBEngine m_engine;
    std::unique_ptr<Database> m_db;
};

TEST_P(DaoLikeTest, BoundAndWrittenPatternsMatchAsTheEngine) {
    const LikeCase& c = GetParam();
    // The text goes into both columns, so the one row must match, or not, on each of them.
    m_db->Execute("INSERT INTO t VALUES (?, ?)", {c.text, c.text});
    // Indexed NOCASE column (prefix range) and plain column (pattern alone), bound and written.
    for (const char* sql : {"SELECT * FROM t WHERE codigo LIKE ?", "SELECT * FROM t WHERE descricao LIKE ?"})
        EXPECT_EQ(m_db->OpenRecordset(sql, {c.pattern}).RecordCount() > 0, c.matches) << sql << " " << c.pattern;
    std::string pattern = c.pattern;
    // A quote in the pattern would end the SQL literal early, so only quote-free patterns are also
    // written into the statement itself.
    if (pattern.find('\'') == std::string::npos) {
        std::string sql = "SELECT * FROM t WHERE codigo LIKE '" + pattern + "'";
        EXPECT_EQ(m_db->OpenRecordset(sql).RecordCount() > 0, c.matches) << sql;
    }
    // Because the row is not Null, NOT LIKE must give exactly the opposite result.
    EXPECT_EQ(m_db->OpenRecordset("SELECT * FROM t WHERE codigo NOT LIKE ?", {c.pattern}).RecordCount() > 0,
              !c.matches);
}

// One test instance runs for each row of likeCases.
INSTANTIATE_TEST_SUITE_P(Patterns, DaoLikeTest, ::testing::ValuesIn(likeCases));

// Reuses the LIKE fixture's file and table for single tests.
class DaoTextRulesTest : public DaoLikeTest {};

// A Null column makes both LIKE and NOT LIKE unknown, so neither selects the row, even against *.
TEST_F(DaoTextRulesTest, NullMatchesNeitherLikeNorNotLike) {
    m_db->Execute("INSERT INTO t VALUES (NULL, NULL)");
    EXPECT_EQ(m_db->OpenRecordset("SELECT * FROM t WHERE descricao LIKE '*'").RecordCount(), 0);
    EXPECT_EQ(m_db->OpenRecordset("SELECT * FROM t WHERE descricao NOT LIKE 'x'").RecordCount(), 0);
}

TEST_F(DaoTextRulesTest, EqualAndNotEqualIgnoreCaseOnEveryTextColumn) {
    m_db->Execute("INSERT INTO t VALUES ('AbC', 'AbC')");
    m_db->Execute("INSERT INTO t VALUES ('Aço', 'Aço')");
    struct Case {
        const char* sql;
        com::Variant value;
        long rows;
    };
    // Two rows, AbC and Aço. "=" takes wildcards literally, so ab* finds nothing. Example: > 'aBd'
    // counts one row, because without regard to case abc is below abd (c < d), so the row counted
    // is Aço.
    const Case cases[] = {
        {"SELECT * FROM t WHERE codigo = ?", "abc", 1},
        {"SELECT * FROM t WHERE descricao = ?", "ABC", 1}, // a column without NOCASE
        {"SELECT * FROM t WHERE descricao='abc'", {}, 1},
        {"SELECT * FROM t WHERE descricao = ?", "AÇO", 1}, // accented letters too
        {"SELECT * FROM t WHERE codigo = ?", "aÇo", 1},
        {"SELECT * FROM t WHERE descricao <> ?", "abc", 1},
        {"SELECT * FROM t WHERE codigo <> ?", "AÇO", 1},
        {"SELECT * FROM t WHERE descricao = ?", "ab*", 0}, // "=" has no wildcards
        {"SELECT * FROM t WHERE descricao = ?", "a?o", 0},
        {"SELECT * FROM t WHERE descricao > ?", "aBd", 1},
    };
    for (const auto& c : cases) {
        std::vector<com::Variant> params;
        // An empty Variant marks a case whose value is written in the SQL, so no parameter is
        // bound.
        if (!c.value.isEmpty())
            params.push_back(c.value);
        Recordset rs = m_db->OpenRecordset(c.sql, params);
        long rows = 0;
        for (; !rs.Eof(); rs.MoveNext())
            ++rows;
        EXPECT_EQ(rows, c.rows) << c.sql << " " << (c.value.isEmpty() ? "" : c.value.toString());
    }
}

TEST_F(DaoTextRulesTest, OrderByTextIgnoresCase) {
    // Without regard to case, A < a2 < b < C, and DESC reverses that. The alias d is then looked
    // up as D.
    for (const char* text : {"b", "A", "C", "a2"})
        m_db->Execute("INSERT INTO t VALUES (?, ?)", {text, text});
    EXPECT_EQ(column(m_db->OpenRecordset("SELECT * FROM t ORDER BY descricao ASC"), "descricao"),
              (Texts{"A", "a2", "b", "C"}));
    EXPECT_EQ(column(m_db->OpenRecordset("SELECT * FROM t ORDER BY codigo DESC"), "codigo"),
              (Texts{"C", "b", "a2", "A"}));
    EXPECT_EQ(column(m_db->OpenRecordset("SELECT descricao AS d FROM t ORDER BY d"), "D"),
              (Texts{"A", "a2", "b", "C"}));
}

TEST_F(DaoTextRulesTest, JetSyntaxTranslates) {
    m_db->Execute("INSERT INTO t VALUES ('x', 'y')");
    // Square-bracket names, & joining text, double-quoted literals and True, which reads back as
    // -1, are all accepted. A bare table name opens the whole table.
    Recordset rs = m_db->OpenRecordset("SELECT [codigo] & \"-\" & descricao AS [joined text], True AS yes FROM t");
    EXPECT_EQ(rs.Fields("JOINED TEXT").Value().toString(), "x-y");
    EXPECT_EQ(rs.Fields("yes").Value().toLong(), -1);
    EXPECT_EQ(column(m_db->OpenRecordset("t"), "codigo"), Texts{"x"}); // a table name alone
    // Assignments stay assignments, whatever the value.
    EXPECT_EQ(m_db->Execute("UPDATE t SET descricao = ?, codigo = ? WHERE codigo = ?", {"Ação", "É", "X"}), 1);
    // WHERE codigo = 'X' found the row stored as 'x', and the assigned É is found again by é.
    EXPECT_EQ(column(m_db->OpenRecordset("SELECT * FROM t WHERE codigo = ?", {"é"}), "descricao"), Texts{"Ação"});
}

} // namespace
} // namespace qelm::dao::test
