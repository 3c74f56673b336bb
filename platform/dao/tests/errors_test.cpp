// Failures come back as the engine's errors, with its numbers and texts.
#include "testdb.h"

#include <sqlite3.h>

#include <fstream>
#include <random>

namespace qelm::dao::test {
namespace {

// Each test starts from t.db holding table t with one row, ('x', 1). The file is closed again, so
// each test opens it in its own way.
class DaoErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A locked file is given up on after 2 x 20 ms here.
        m_engine.SetOption(dbLockRetry, 2);
        m_engine.SetOption(dbLockDelay, 20);
        m_file = m_folder.file("t.db");
        Database db = fastDatabase(m_engine, m_file);
        db.Execute("CREATE TABLE t (a TEXT COLLATE NOCASE, b INTEGER)");
        db.Execute("INSERT INTO t VALUES ('x', 1)");
        db.Close();
    }

    // Returns the DaoError number, or 0 on success. When text is given, the error's message is
    // copied into it.
    template <typename F> int errorOf(F&& action, std::string* text = nullptr) {
        try {
            action();
        } catch (const DaoError& error) {
            if (text)
                *text = error.what();
            return error.number();
        }
        return 0;
    }

    TempFolder m_folder;
    DBEngine m_engine;
    std::string m_file;
};

TEST_F(DaoErrorsTest, StatementErrors) {
    struct Case {
        const char* sql;
        std::vector<com::Variant> params;
        int number;
        const char* text; // a part of the text
    };
    // An unknown column name reads as a parameter, as does an unbound ?, and both give 3061. An
    // array bound as a value is a type mismatch, and two values for one ? are an invalid argument.
    const Case cases[] = {
        {"SELECT * FROM nada", {}, 3078, "cannot find the input table or query 'nada'"},
        {"SELECT * FROM t WHERE nada = 1", {}, 3061, "Too few parameters. Expected 1."},
        {"SELECT * FROM t WHERE a = ?", {}, 3061, "Too few parameters. Expected 1."},
        {"SELECT * FROM t WHERE", {}, 3075, "Syntax error"},
        {"SELEC * FROM t", {}, 3075, "Syntax error"},
        {"SELECT * FROM t WHERE a = 'x", {}, 3075, "Syntax error"},     // quote left open
        {"SELECT * FROM t; SELECT * FROM t", {}, 3075, "Syntax error"}, // two statements
        {"SELECT nada(a) FROM t", {}, 3085, "Undefined function 'nada'"},
        {"SELECT * FROM t WHERE a = ?", {com::Variant(com::VariantArray::fromList({1}))}, 3464, "Data type mismatch"},
        {"SELECT * FROM t WHERE a = ?", {"x", "y"}, 3001, "Invalid argument."},
        {"INSERT INTO t VALUES ('z', 3)", {}, 3219, "Invalid operation."}, // not a query: Execute's
    };
    Database db = m_engine.OpenDatabase(m_file);
    // Every statement goes through OpenRecordset. The message only has to contain the case's text,
    // which is looked for with find.
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(errorOf([&] { db.OpenRecordset(c.sql, c.params); }, &text), c.number) << c.sql;
        EXPECT_NE(text.find(c.text), std::string::npos) << c.sql << ": " << text;
    }
    // The database is still usable after each failure, and unchanged.
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) AS n FROM t").Fields("n").Value(), com::Variant(1));
}

// An unknown field name gives 3265 even on a valid row. With one row, a single MoveNext reaches
// Eof, and reading or moving past it gives 3021, as does MoveFirst on an empty result.
TEST_F(DaoErrorsTest, ReadingPastTheRowsAndUnknownFields) {
    Database db = m_engine.OpenDatabase(m_file);
    Recordset rs = db.OpenRecordset("SELECT * FROM t");
    EXPECT_EQ(errorOf([&] { rs.Fields("nada"); }), 3265);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.Fields("a").Value(); }), 3021);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), 3021);
    Recordset empty = db.OpenRecordset("SELECT * FROM t WHERE b = 2");
    EXPECT_EQ(errorOf([&] { empty.MoveFirst(); }), 3021);
    EXPECT_EQ(errorOf([&] { empty.Fields("a").Value(); }), 3021);
    // Using a closed recordset gives 3420. Closing the database closes the recordsets opened from
    // it, and the closed database refuses new ones.
    rs.Close();
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), 3420);
    Recordset open = db.OpenRecordset("SELECT * FROM t");
    db.Close();
    EXPECT_EQ(errorOf([&] { open.Fields("a").Value(); }), 3420); // closed with its database
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("SELECT * FROM t"); }), 3420);
}

// Creating over an existing file gives 3204, and creating in a folder that does not exist gives
// 3044. Opening a missing file gives 3024, with the path in the message.
TEST_F(DaoErrorsTest, FileErrors) {
    std::string text;
    EXPECT_EQ(errorOf([&] { m_engine.CreateDatabase(m_file, dbLangGeneral, dbVersion30); }, &text), 3204);
    EXPECT_EQ(text, "Database already exists.");
    EXPECT_EQ(errorOf([&] { m_engine.CreateDatabase(m_folder.file("nada/x.db"), dbLangGeneral); }), 3044);
    const std::string missing = m_folder.file("nada.swd");
    EXPECT_EQ(errorOf([&] { m_engine.OpenDatabase(missing); }, &text), 3024);
    EXPECT_EQ(text, "Could not find file '" + missing + "'.");

    const std::string damaged = m_folder.file("damaged.swd");
    {
        // The bytes come from a fixed seed, so they are the same on every run, and the file is not
        // recognised as a database (3343).
        std::ofstream out(damaged, std::ios::binary);
        std::mt19937 random(7);
        for (int i = 0; i < 8192; ++i)
            out.put(static_cast<char>(random()));
    }
    EXPECT_EQ(errorOf([&] { m_engine.OpenDatabase(damaged); }, &text), 3343);
    EXPECT_EQ(text, "Unrecognized database format '" + damaged + "'.");
}

// A second SQLite connection holds an exclusive transaction. Reading gives up after the 2 x 20 ms
// retries with 3050, opening fails with 3045 and writing with 3260. After COMMIT the same Database
// reads normally again.
TEST_F(DaoErrorsTest, FileLockedByAnotherSession) {
    Database before = m_engine.OpenDatabase(m_file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(errorOf([&] { before.OpenRecordset("SELECT * FROM t"); }), 3050);
    EXPECT_EQ(errorOf([&] { m_engine.OpenDatabase(m_file); }), 3045);
    EXPECT_EQ(errorOf([&] { before.Execute("INSERT INTO t VALUES ('y', 2)"); }), 3260);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(before.OpenRecordset("SELECT * FROM t").RecordCount(), 1);

    // Opened exclusively by this layer: nobody else gets in until it is closed.
    Database exclusive = m_engine.OpenDatabase(m_file, true);
    // This second engine tries only once. It gets 3045 until the exclusive Database is closed.
    DBEngine second;
    second.SetOption(dbLockRetry, 1);
    EXPECT_EQ(errorOf([&] { second.OpenDatabase(m_file); }), 3045);
    exclusive.Close();
    EXPECT_EQ(second.OpenDatabase(m_file).OpenRecordset("SELECT * FROM t").RecordCount(), 1);
}

// Opened with readOnly set, Updatable reports false and a write is refused with 3027.
TEST_F(DaoErrorsTest, ReadOnlyDatabaseRefusesChanges) {
    Database db = m_engine.OpenDatabase(m_file, false, true);
    EXPECT_FALSE(db.Updatable());
    EXPECT_EQ(errorOf([&] { db.Execute("INSERT INTO t VALUES ('y', 2)"); }), 3027);
}

// Closing the workspace closes the databases opened through it (3420). There is a single
// workspace, so Workspaces(1) gives 3265, while Workspaces(0) opens files again after the close.
TEST_F(DaoErrorsTest, ClosedWorkspaceClosesItsDatabases) {
    Database db = m_engine.Workspaces(0).OpenDatabase(m_file);
    m_engine.Workspaces(0).Close();
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("SELECT * FROM t"); }), 3420);
    EXPECT_EQ(errorOf([&] { m_engine.Workspaces(1); }), 3265);
    EXPECT_EQ(m_engine.Workspaces(0).OpenDatabase(m_file).OpenRecordset("SELECT * FROM t").RecordCount(), 1);
}

} // namespace
} // namespace qelm::dao::test
