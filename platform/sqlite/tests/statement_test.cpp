#include <sqlite/connection.h>

#include <testsupport/temproot.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace qelm::sqlite {
namespace {

// A fresh table per test: t (k INTEGER, v any type).
class StatementTest : public qelm::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_EQ(m_db.open(root() / "statements.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
        ASSERT_EQ(m_db.execute("CREATE TABLE t (k INTEGER, v)"), SQLITE_OK);
    }
    Statement prepared(std::string_view sql) {
        Statement statement;
        EXPECT_EQ(m_db.prepare(sql, statement), SQLITE_OK) << m_db.errorText();
        return statement;
    }
    std::vector<std::int64_t> keys() {
        Statement select = prepared("SELECT k FROM t WHERE k IS NOT NULL ORDER BY k");
        std::vector<std::int64_t> found;
        while (select.step() == SQLITE_ROW)
            found.push_back(select.columnInt64(0));
        return found;
    }

    Connection m_db;
};

TEST_F(StatementTest, AResetStatementRunsAgainWithNoValuesLeftBound) {
    Statement insert = prepared("INSERT INTO t (k, v) VALUES (?1, ?2)");
    for (std::int64_t k : {3, 1, 2}) {
        ASSERT_EQ(insert.bindInt64(1, k), SQLITE_OK);
        ASSERT_EQ(insert.bindText(2, "row"), SQLITE_OK);
        ASSERT_EQ(insert.step(), SQLITE_DONE);
        insert.reset();
    }
    EXPECT_EQ(keys(), (std::vector<std::int64_t>{1, 2, 3}));
    // The values of the last run are gone: an unbound parameter is Null.
    ASSERT_EQ(insert.step(), SQLITE_DONE);
    Statement nulls = prepared("SELECT count(*) FROM t WHERE k IS NULL AND v IS NULL");
    ASSERT_EQ(nulls.step(), SQLITE_ROW);
    EXPECT_EQ(nulls.columnInt64(0), 1);

    // A query stopped half-way starts from its first row after a reset.
    Statement select = prepared("SELECT k FROM t WHERE k IS NOT NULL ORDER BY k");
    ASSERT_EQ(select.step(), SQLITE_ROW);
    ASSERT_EQ(select.step(), SQLITE_ROW);
    EXPECT_EQ(select.columnInt64(0), 2);
    select.reset();
    ASSERT_EQ(select.step(), SQLITE_ROW);
    EXPECT_EQ(select.columnInt64(0), 1);
}

TEST_F(StatementTest, ABorrowedRunResetsTheKeptStatementWhenItEnds) {
    Statement kept = prepared("SELECT ?1");
    {
        StatementRun run(&kept);
        ASSERT_TRUE(run);
        run->bindInt64(1, 5);
        ASSERT_EQ(run->step(), SQLITE_ROW);
        EXPECT_EQ(run->columnInt64(0), 5);
    }
    // Reset and unbound: it runs again from the start and gives Null.
    ASSERT_EQ(kept.step(), SQLITE_ROW);
    EXPECT_TRUE(kept.isNull(0));

    StatementRun none(nullptr);
    EXPECT_FALSE(none);
}

TEST_F(StatementTest, AMovedStatementKeepsItsPlaceAndTheSourceIsEmpty) {
    ASSERT_EQ(m_db.execute("INSERT INTO t (k) VALUES (1), (2)"), SQLITE_OK);
    Statement first = prepared("SELECT k FROM t ORDER BY k");
    ASSERT_EQ(first.step(), SQLITE_ROW);

    Statement second(std::move(first));
    EXPECT_FALSE(first);
    ASSERT_EQ(second.step(), SQLITE_ROW);
    EXPECT_EQ(second.columnInt64(0), 2);

    // Assigning over a statement finalizes the one it held.
    Statement third = prepared("SELECT 1");
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.step(), SQLITE_DONE);
}

struct RoundTrip {
    const char* what;
    void (*bind)(Statement&);
    int type;
    std::string bytes;
};

// What goes in comes back with the same storage class and the same bytes.
const RoundTrip kRoundTrips[] = {
    // An empty text is a text, never Null.
    {"empty text", [](Statement& s) { s.bindText(1, std::string_view()); }, SQLITE_TEXT, ""},
    // A zero byte inside a text does not cut it.
    {"text with a zero byte", [](Statement& s) { s.bindText(1, std::string_view("a\0b", 3)); }, SQLITE_TEXT,
     std::string("a\0b", 3)},
    {"UTF-8 text", [](Statement& s) { s.bindText(1, "preço unitário"); }, SQLITE_TEXT, "preço unitário"},
    // An empty blob is a zero-length blob, never Null.
    {"empty blob", [](Statement& s) { s.bindBlob(1, {}); }, SQLITE_BLOB, ""},
    {"blob",
     [](Statement& s) {
         const unsigned char data[] = {0, 0xFF, 7};
         s.bindBlob(1, data);
     },
     SQLITE_BLOB, std::string("\0\xFF\x07", 3)},
    {"null", [](Statement& s) { s.bindNull(1); }, SQLITE_NULL, ""},
};

TEST_F(StatementTest, BoundValuesComeBackAsTheyWent) {
    Statement insert = prepared("INSERT INTO t (k, v) VALUES (?2, ?1)");
    Statement select = prepared("SELECT v FROM t WHERE k = ?1");
    std::int64_t key = 0;
    for (const RoundTrip& trip : kRoundTrips) {
        SCOPED_TRACE(trip.what);
        trip.bind(insert);
        ASSERT_EQ(insert.bindInt64(2, ++key), SQLITE_OK);
        ASSERT_EQ(insert.step(), SQLITE_DONE);
        insert.reset();

        select.bindInt64(1, key);
        ASSERT_EQ(select.step(), SQLITE_ROW);
        EXPECT_EQ(select.columnType(0), trip.type);
        if (trip.type == SQLITE_BLOB) {
            auto blob = select.columnBlob(0);
            EXPECT_EQ(std::string(blob.begin(), blob.end()), trip.bytes);
        } else {
            EXPECT_EQ(select.columnText(0), trip.bytes);
        }
        select.reset();
    }
}

TEST_F(StatementTest, NumbersAndColumnsReadBack) {
    ASSERT_EQ(m_db.execute("CREATE TABLE typed (name TEXT COLLATE NOCASE, price DOUBLE)"), SQLITE_OK);
    Statement insert = prepared("INSERT INTO typed VALUES (?1, ?2)");
    EXPECT_EQ(insert.parameterCount(), 2);
    EXPECT_FALSE(insert.isReadOnly());
    insert.bindText(1, "tijolo");
    insert.bindDouble(2, 0.35);
    ASSERT_EQ(insert.step(), SQLITE_DONE);

    Statement select = prepared("SELECT name, price, 9007199254740993 AS big FROM typed");
    EXPECT_TRUE(select.isReadOnly());
    ASSERT_EQ(select.columnCount(), 3);
    EXPECT_EQ(select.columnName(2), "big");
    EXPECT_EQ(select.declaredType(0), "TEXT");
    EXPECT_EQ(select.declaredType(2), ""); // an expression has none
    ASSERT_EQ(select.step(), SQLITE_ROW);
    EXPECT_EQ(select.columnTextView(0), "tijolo");
    EXPECT_DOUBLE_EQ(select.columnDouble(1), 0.35);
    EXPECT_EQ(select.columnInt64(2), 9007199254740993); // past a double's exact range
}

} // namespace
} // namespace qelm::sqlite
