/*
 * Tests of Connection and Statement against real SQLite files created under the TempRoot fixture's
 * root folder. They check that a refused open leaves the connection closed with errorText naming
 * the requested file. They check that a file which is not a database opens but fails on its first
 * read, and that prepare and step report SQLite's codes and messages. They also check prepare's
 * handling of blank text and of the text after the first statement, the transfer of handle and
 * file by moves, a statement outliving its connection, and change counts and read-only state.
 */
#include <sqlite/connection.h>

#include <testsupport/temproot.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <utility>

namespace qelm::sqlite {
namespace {

using ConnectionTest = qelm::testing::TempRoot;

struct BadOpen {
    const char* what;
    const char* relativePath;
    int flags;
    int primaryCode;
    const char* reason;
};

// Each open that SQLite itself refuses: the caller reports the file it asked for.
const BadOpen kBadOpens[] = {
    // Read-write without create: the file must already be there.
    {"missing file", "missing.db", SQLITE_OPEN_READWRITE, SQLITE_CANTOPEN, "unable to open database file"},
    // Create cannot make the folders above the file.
    {"missing folder", "no/such/folder/new.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, SQLITE_CANTOPEN,
     "unable to open database file"},
    // A folder opens as a file but cannot be read as one.
    {"folder", ".", SQLITE_OPEN_READONLY, SQLITE_IOERR, "disk I/O error"},
};

TEST_F(ConnectionTest, AFailedOpenNamesTheFileAndLeavesTheConnectionClosed) {
    for (const BadOpen& bad : kBadOpens) {
        SCOPED_TRACE(bad.what);
        const std::filesystem::path file = root() / bad.relativePath;
        Connection db;
        // Masking with 0xFF keeps the primary code, the low byte of any extended code open may
        // return.
        EXPECT_EQ(db.open(file, bad.flags) & 0xFF, bad.primaryCode);
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(db.handle(), nullptr);
        EXPECT_EQ(db.errorText(), file.string() + ": " + bad.reason);
        // Nothing runs on a connection that did not open.
        Statement statement;
        // prepare refuses before calling SQLite and leaves the statement empty.
        EXPECT_EQ(db.prepare("SELECT 1", statement), SQLITE_MISUSE);
        EXPECT_FALSE(statement);
        EXPECT_EQ(db.execute("SELECT 1"), SQLITE_MISUSE);
    }
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseOpensButItsFirstReadFailsNamingIt) {
    const std::filesystem::path file = root() / "notes.txt";
    // The open succeeds because SQLite reads nothing from the file until the first query needs its
    // header.
    std::ofstream(file) << "these are notes, not a database, long enough to fill a header of one hundred bytes........";
    Connection db;
    ASSERT_EQ(db.open(file, SQLITE_OPEN_READONLY), SQLITE_OK);
    EXPECT_EQ(db.execute("PRAGMA schema_version"), SQLITE_NOTADB);
    EXPECT_EQ(db.errorText(), file.string() + ": file is not a database");
}

TEST_F(ConnectionTest, ErrorsOfPreparingAndRunningCarrySQLiteCodesAndTexts) {
    Connection db;
    ASSERT_EQ(db.open(root() / "errors.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    // Extended codes are turned on, so step below reports SQLITE_CONSTRAINT_NOTNULL rather than
    // plain SQLITE_CONSTRAINT.
    db.useExtendedResultCodes();
    ASSERT_EQ(db.execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"), SQLITE_OK);

    Statement statement;
    EXPECT_EQ(db.prepare("SELEC 1", statement), SQLITE_ERROR);
    EXPECT_FALSE(statement);
    // Matched with find, since errorText begins with the full temporary path before "errors.db".
    EXPECT_NE(db.errorText().find("errors.db: near \"SELEC\": syntax error"), std::string::npos) << db.errorText();

    EXPECT_EQ(db.prepare("SELECT x FROM missing", statement), SQLITE_ERROR);
    EXPECT_EQ(db.errorMessage(), "no such table: missing");

    ASSERT_EQ(db.prepare("INSERT INTO t (k, v) VALUES (1, ?1)", statement), SQLITE_OK);
    EXPECT_EQ(statement.step(), SQLITE_CONSTRAINT_NOTNULL); // ?1 left unbound is Null
    EXPECT_EQ(db.errorCode(), SQLITE_CONSTRAINT_NOTNULL);
    EXPECT_EQ(db.errorMessage(), "NOT NULL constraint failed: t.v");
}

TEST_F(ConnectionTest, PrepareTellsBlankTextFromAStatementAndGivesTheRest) {
    Connection db;
    ASSERT_EQ(db.open(root() / "rest.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    Statement statement;
    std::string_view rest = "unchanged";
    // rest starts as "unchanged", so the empty result shows that prepare wrote it even though no
    // statement was made.
    EXPECT_EQ(db.prepare("  -- only a comment\n ", statement, 0, &rest), SQLITE_OK);
    EXPECT_FALSE(statement);
    EXPECT_EQ(rest, "");
    // A default string_view has a null data pointer, which prepare swaps for "" before calling
    // SQLite.
    EXPECT_EQ(db.prepare(std::string_view(), statement), SQLITE_OK);
    EXPECT_FALSE(statement);

    const std::string twoStatements = "SELECT 1; SELECT 2";
    EXPECT_EQ(db.prepare(twoStatements, statement, SQLITE_PREPARE_PERSISTENT, &rest), SQLITE_OK);
    EXPECT_TRUE(statement);
    // rest begins right after the ";", so the space is kept.
    EXPECT_EQ(rest, " SELECT 2");
    // Only the first statement runs.
    ASSERT_EQ(statement.step(), SQLITE_ROW);
    EXPECT_EQ(statement.columnInt64(0), 1);
    // SQLITE_DONE after one row: "SELECT 2" was never run.
    EXPECT_EQ(statement.step(), SQLITE_DONE);
}

TEST_F(ConnectionTest, AMovedConnectionKeepsItsFileAndTheSourceIsClosed) {
    const std::filesystem::path file = root() / "moved.db";
    Connection first;
    ASSERT_EQ(first.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    ASSERT_EQ(first.execute("CREATE TABLE t (v); INSERT INTO t VALUES (7)"), SQLITE_OK);
    sqlite3* handle = first.handle();

    Connection second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.handle(), handle);
    EXPECT_EQ(second.file(), file);
    // 1 is the rowid of the INSERT run through first, so the handle's state moved along with it.
    EXPECT_EQ(second.lastInsertRowId(), 1);

    // Assigning over an open connection closes it first; the other file stays readable.
    Connection third;
    ASSERT_EQ(third.open(root() / "other.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    // third's handle on other.db is closed before it takes second's, so the reads below see
    // moved.db's table.
    third = std::move(second);
    EXPECT_FALSE(second.isOpen());
    Statement statement;
    ASSERT_EQ(third.prepare("SELECT v FROM t", statement), SQLITE_OK);
    ASSERT_EQ(statement.step(), SQLITE_ROW);
    EXPECT_EQ(statement.columnInt64(0), 7);
}

TEST_F(ConnectionTest, AStatementMayOutliveItsConnection) {
    Statement statement;
    {
        Connection db;
        ASSERT_EQ(db.open(root() / "outlived.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
        ASSERT_EQ(db.prepare("SELECT 42", statement), SQLITE_OK);
    }
    // The connection waits for its last statement before it really closes.
    ASSERT_EQ(statement.step(), SQLITE_ROW);
    EXPECT_EQ(statement.columnInt64(0), 42);
}

TEST_F(ConnectionTest, ChangesAndReadOnlyFollowTheFile) {
    const std::filesystem::path file = root() / "changes.db";
    {
        Connection db;
        ASSERT_EQ(db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
        ASSERT_EQ(db.execute("CREATE TABLE t (v); INSERT INTO t VALUES (1), (2), (3); UPDATE t SET v = 0 WHERE v > 1"),
                  SQLITE_OK);
        // changes counts the final UPDATE only (rows 2 and 3); totalChanges counts 3 inserted plus
        // 2 updated, which makes 5.
        EXPECT_EQ(db.changes(), 2);
        EXPECT_EQ(db.totalChanges(), 5);
        EXPECT_FALSE(db.isReadOnly());
    }
    Connection reader;
    ASSERT_EQ(reader.open(file, SQLITE_OPEN_READONLY), SQLITE_OK);
    EXPECT_TRUE(reader.isReadOnly());
    // Masked to the primary code, since the result may carry an extended read-only code.
    EXPECT_EQ(reader.execute("DELETE FROM t") & 0xFF, SQLITE_READONLY);
}

} // namespace
} // namespace qelm::sqlite
