// The authoring database connection, with the same cases on a folder of
// SQLite files and on the PostgreSQL server the test run starts on loopback.
#include <authoring/authoringerror.h>
#include <authoring/connection.h>
#include <authoring/sampledatabase.h>
#include <testsupport/missingtool.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

namespace qelm::authoring {
namespace {

// These credentials are used for both providers. The SQLite backend ignores them, while the
// PostgreSQL cases expect them to log on successfully.
const std::string user = "usrelm";
const std::string password = "tavrok";

// Number 0 with empty text means the action finished without an AuthoringError.
struct Failure {
    int number = 0;
    std::string text;
};

// Only AuthoringError is caught; any other exception escapes and fails the test.
Failure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AuthoringError& error) {
        return {error.number(), error.what()};
    }
    return {};
}

// Any provider other than SQLite is named PostgreSQL. These names label the instantiated tests and
// the printed parameters.
const char* nameOf(Provider provider) {
    return provider == Provider::SQLite ? "SQLite" : "PostgreSQL";
}

// Null is shown as a marker so that it cannot be confused with an empty string in the compared
// map.
std::string textOf(const com::Variant& value) {
    return value.isNull() ? "<Null>" : value.toString();
}

class AuthoringConnectionTest : public qelm::testing::TempRoot, public ::testing::WithParamInterface<Provider> {
protected:
    // SQLite uses a folder under the temporary root as its server. PostgreSQL gets a database name
    // from the process id and a counter shared by all tests in the process, so concurrent runs and
    // successive tests use different databases.
    void SetUp() override {
        TempRoot::SetUp();
        m_folder = folder().string();
        if (GetParam() == Provider::SQLite) {
            m_server = m_folder + "/server";
            m_database = "orvet";
        } else {
            m_server = TestPostgresServer();
            if (m_server.empty())
                QELM_MISSING_TOOL("PostgreSQL", "postgresql");
            static int serial = 0;
            m_database = "qelm_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        }
        // The flag is set only after creation succeeds, so TearDown drops only a database this
        // test made.
        CreateDatabase(m_server, user, password, m_database);
        m_created = true;
    }

    void TearDown() override {
        if (m_created)
            DropDatabase(m_server, user, password, m_database);
        TempRoot::TearDown();
    }

    // Returns a connection that is already logged on with the test credentials and has the test
    // database selected.
    Connection open() {
        Connection connection;
        connection.Connect(m_server, user, password);
        connection.SelectDatabase(m_database);
        return connection;
    }

    // The sample the converter's statements run on: two home-page pairs, and
    // documents pending, converted, with "17" and with a Null source.
    void fillSample(Connection& connection) {
        CreateAuthoringTables(connection);
        SetHomePages(connection, {{"C:\\Docs\\Capa.DOC", "I:\\arvore\\capa.pdf", "0"},
                                  {"C:\\Docs\\Conversão Índice.xls", "I:\\arvore\\indice.pdf", "1"}});
        // The Memo row's id is kept for the update test.
        m_memo = AddDocument(connection, {"AB0101", "010203/040506", "C:\\Docs\\Memo.DOC", "0"});
        AddDocument(connection, {"AB1701", "010203/040506", "C:\\Docs\\Skip.doc", "0"});
        AddDocument(connection, {"CD0202", "010203/040507", "C:\\Docs\\Done.xls", "1"});
        // This row is inserted through Execute with a bound Null, so it has no source path.
        // Together with the rows above, this gives three pending ('0') documents and one converted
        // one.
        connection.Execute("INSERT INTO arquivos (Codigo, Caminho, caminho_origem, PDFConvert) VALUES (?, ?, ?, ?)",
                           {"EF0303", "020000/000000", com::Variant::null(), "0"});
    }

    std::string m_folder;
    std::string m_server;
    std::string m_database;
    bool m_created = false;
    long m_memo = 0;
};

TEST_P(AuthoringConnectionTest, ConnectChecksTheLogOnWithoutShowingThePassword) {
    struct Case {
        const char* what;
        std::string user;
        std::string password;
        int sqlite; // a folder has no log-on to check
        int postgres;
    };
    // The wrong password holds a quote and a semicolon so that it tests how such text is passed.
    // On SQLite every log-on succeeds.
    const Case cases[] = {
        {"right user and password", user, password, 0, 0},
        {"wrong password", user, "Wr0ng'Secret;", 0, err::LogOnFailed},
        {"unknown user", "ninguem", "Outra#Senha", 0, err::LogOnFailed},
        {"no password", user, "", 0, err::LogOnFailed},
    };
    for (const Case& c : cases) {
        Connection connection;
        Failure failure = failureOf([&] { connection.Connect(m_server, c.user, c.password); });
        EXPECT_EQ(failure.number, GetParam() == Provider::SQLite ? c.sqlite : c.postgres) << c.what;
        EXPECT_EQ(connection.IsConnected(), failure.number == 0) << c.what;
        if (failure.number != 0) {
            // A failure must name the server but never repeat the password.
            EXPECT_NE(failure.text.find(m_server), std::string::npos) << failure.text;
            // The empty password is skipped because find of an empty string always matches at
            // position 0.
            if (!c.password.empty()) {
                EXPECT_EQ(failure.text.find(c.password), std::string::npos) << failure.text;
            }
        } else {
            EXPECT_EQ(connection.provider(), GetParam()) << c.what;
        }
    }
}

TEST_P(AuthoringConnectionTest, ConnectToAServerThatIsNotThere) {
    const bool sqlite = GetParam() == Provider::SQLite;
    // A port nothing listens on is refused at once.
    const std::string servers[] = {sqlite ? m_folder + "/nada" : "127.0.0.1:1",
                                   sqlite ? m_folder + "/nada/" : "127.0.0.1:nada", ""};
    // SQLite tries a missing folder with and without a trailing slash, and PostgreSQL tries a
    // closed port and a non-numeric one. Both also try an empty server. Every form must fail with
    // ServerNotFound and leave the connection unconnected.
    for (const std::string& server : servers) {
        Connection connection;
        Failure failure = failureOf([&] { connection.Connect(server, user, password); });
        EXPECT_EQ(failure.number, err::ServerNotFound) << server << ": " << failure.text;
        EXPECT_FALSE(failure.text.empty());
        EXPECT_EQ(failure.text.find(password), std::string::npos) << failure.text;
        EXPECT_FALSE(connection.IsConnected());
    }
}

TEST_P(AuthoringConnectionTest, SelectDatabaseOfAMissingDatabase) {
    Connection connection;
    // Selecting a database before Connect fails with NotConnected, and so does executing after
    // Connect but before any database is selected.
    EXPECT_EQ(failureOf([&] { connection.SelectDatabase(m_database); }).number, err::NotConnected);
    connection.Connect(m_server, user, password);
    EXPECT_EQ(failureOf([&] { connection.Execute("SELECT 1"); }).number, err::NotConnected);
    // Covers a missing database, a name that climbs out of the server and an empty name. The
    // message must quote the name, so the empty one shows as two double quotes.
    for (const char* name : {"nada", "../nada", ""}) {
        Failure failure = failureOf([&] { connection.SelectDatabase(name); });
        EXPECT_EQ(failure.number, err::CannotOpenDatabase) << name << ": " << failure.text;
        EXPECT_NE(failure.text.find(std::string("\"") + name + "\""), std::string::npos) << failure.text;
        EXPECT_EQ(failure.text.find(password), std::string::npos) << failure.text;
    }
    // Still no database current after the failures; a good one still opens.
    EXPECT_EQ(failureOf([&] { connection.Execute("SELECT 1"); }).number, err::NotConnected);
    connection.SelectDatabase(m_database);
    EXPECT_EQ(connection.Execute("SELECT 1").RecordCount(), 1);
}

TEST_P(AuthoringConnectionTest, HomePagesAreReadByPosition) {
    Connection connection = open();
    fillSample(connection);
    // The home-page table holds one row of 42 columns: 14 source paths, then 14 PDF paths, then 14
    // flags. Pair k therefore sits at columns k, 14 + k and 28 + k.
    Recordset pages = connection.Execute("SELECT * FROM initpages");
    ASSERT_EQ(pages.RecordCount(), 1);
    ASSERT_EQ(pages.FieldCount(), 42);
    pages.MoveFirst();
    EXPECT_EQ(pages.Fields(0).Value(), com::Variant("C:\\Docs\\Capa.DOC"));
    EXPECT_EQ(pages.Fields(14).Value(), com::Variant("I:\\arvore\\capa.pdf"));
    EXPECT_EQ(pages.Fields(28).Value(), com::Variant("0"));
    EXPECT_EQ(pages.Fields(1).Value(), com::Variant("C:\\Docs\\Conversão Índice.xls"));
    EXPECT_EQ(pages.Fields(29).Value(), com::Variant("1"));
    // Pairs not given are empty and not to be converted.
    EXPECT_EQ(pages.Fields(13).Value(), com::Variant(""));
    EXPECT_EQ(pages.Fields(41).Value(), com::Variant("1"));
    // With a single row, one MoveNext reaches the end.
    pages.MoveNext();
    EXPECT_TRUE(pages.Eof());
    pages.Close();
    // After Close, even RecordCount refuses with ObjectClosed.
    EXPECT_EQ(failureOf([&] { pages.RecordCount(); }).number, err::ObjectClosed);
}

TEST_P(AuthoringConnectionTest, PendingDocumentsAreCountedAndWalked) {
    Connection connection = open();
    fillSample(connection);

    Recordset count = connection.Execute("Select count(*) as xCount from arquivos WHERE PDFConvert='0'");
    ASSERT_EQ(count.RecordCount(), 1);
    count.MoveFirst();
    // count(*) must arrive as Long on both providers, and name lookup ignores case.
    EXPECT_EQ(count.Fields("xCount").Value().type(), com::VarType::Long);
    EXPECT_EQ(count.Fields("XCOUNT").Value().toLong(), 3);

    // Three rows are pending: the two added documents with '0' and the row with a Null source. The
    // converted document is excluded.
    Recordset rows = connection.Execute("Select * from arquivos WHERE PDFConvert='0'");
    ASSERT_EQ(rows.RecordCount(), 3);
    ASSERT_EQ(rows.FieldCount(), 5);
    // PostgreSQL gives unquoted names in lower case, SQLite as declared.
    const std::string name = rows.Fields(1).Name();
    EXPECT_TRUE(name == "Codigo" || name == "codigo") << name;
    // Rows are collected by code into a map because the query has no ORDER BY, so the walk order
    // is not fixed.
    std::map<std::string, std::string> walked;
    rows.MoveFirst();
    while (!rows.Eof()) {
        EXPECT_EQ(rows.Fields("ID").Value().type(), com::VarType::Long);
        // Column 0 is ID and column 1 is Codigo, whatever case the provider gives the names.
        EXPECT_EQ(rows.Fields("id").Value(), rows.Fields(0).Value());
        EXPECT_EQ(rows.Fields("codigo").Value(), rows.Fields(1).Value());
        EXPECT_EQ(rows.Fields("PDFCONVERT").Value(), com::Variant("0"));
        walked[rows.Fields("Codigo").Value().toString()] =
            textOf(rows.Fields("Caminho").Value()) + " " + textOf(rows.Fields("caminho_origem").Value());
        rows.MoveNext();
    }
    const std::map<std::string, std::string> expected = {
        {"AB0101", "010203/040506 C:\\Docs\\Memo.DOC"},
        {"AB1701", "010203/040506 C:\\Docs\\Skip.doc"},
        {"EF0303", "020000/000000 <Null>"},
    };
    EXPECT_EQ(walked, expected);

    // Past the last row there is no current record.
    EXPECT_EQ(failureOf([&] { rows.MoveNext(); }).number, err::NoCurrentRecord);
    EXPECT_EQ(failureOf([&] { rows.Fields(0); }).number, err::NoCurrentRecord);
    rows.MoveFirst();
    EXPECT_FALSE(rows.Eof());
    // An unknown name, the ordinal just past the five columns and a negative ordinal each report
    // ItemNotFound.
    for (const std::function<void()>& missing : std::initializer_list<std::function<void()>>{
             [&] { rows.Fields("nada"); }, [&] { rows.Fields(5); }, [&] { rows.Fields(-1); }})
        EXPECT_EQ(failureOf(missing).number, err::ItemNotFound);

    // A query that matches nothing still gives an open recordset, and its cursor is at the end
    // right after MoveFirst.
    Recordset none = connection.Execute("Select * from arquivos WHERE PDFConvert='9'");
    EXPECT_EQ(none.RecordCount(), 0);
    none.MoveFirst();
    EXPECT_TRUE(none.Eof());
}

TEST_P(AuthoringConnectionTest, UpdateBindsValuesLiterally) {
    Connection connection = open();
    fillSample(connection);
    // Reads one row's source path back, binding the id as a 32-bit integer.
    auto sourceOf = [&](long id) {
        Recordset row = connection.Execute("Select caminho_origem from arquivos where ID=?", {std::int32_t(id)});
        row.MoveFirst();
        return textOf(row.Fields(0).Value());
    };

    // The converter's update, with the ID bound where it is spliced between quotes.
    Recordset update = connection.Execute("Update arquivos set PDFConvert = '1' where ID=?", {std::to_string(m_memo)});
    // The update returns no rows, only the affected count, and the pending count drops from three
    // to two.
    EXPECT_EQ(update.RecordsAffected(), 1);
    EXPECT_EQ(update.RecordCount(), 0);
    Recordset count = connection.Execute("Select count(*) as xCount from arquivos WHERE PDFConvert='0'");
    count.MoveFirst();
    EXPECT_EQ(count.Fields("xCount").Value().toLong(), 2);

    // Each value carries quotes, a statement separator, a comment opener, a "?" or "$1", and must
    // be stored and read back unchanged.
    for (const char* hostile : {"O'Brien'); DROP TABLE arquivos; --", "x' OR '1'='1", "?; $1 \"quoted\" \\ ç"}) {
        Recordset changed =
            connection.Execute("Update arquivos set caminho_origem = ? where ID = ?", {hostile, std::int32_t(m_memo)});
        EXPECT_EQ(changed.RecordsAffected(), 1) << hostile;
        EXPECT_EQ(sourceOf(m_memo), hostile);
    }
    // Four rows remain, so no part of the values above ran as SQL.
    EXPECT_EQ(connection.Execute("Select * from arquivos").RecordCount(), 4);

    // A "?" inside a literal is text, not a parameter.
    Recordset literal =
        connection.Execute("Select Codigo from arquivos where Caminho <> 'a?b' and Codigo = ?", {"CD0202"});
    // CD0202's Caminho differs from 'a?b', so the single bound value finds exactly that row.
    EXPECT_EQ(literal.RecordCount(), 1);
    // An id that matches nothing affects zero rows and raises no error.
    EXPECT_EQ(connection.Execute("Update arquivos set PDFConvert = '1' where ID=?", {"999999"}).RecordsAffected(), 0);
}

TEST_P(AuthoringConnectionTest, StatementErrors) {
    Connection connection = open();
    fillSample(connection);
    struct Case {
        const char* sql;
        std::vector<com::Variant> params;
        int number;
        const char* text; // a part of the text
    };
    // Each case gives the expected number and a fragment of the message. The cases are unknown
    // tables in a query and in an update, a misspelt keyword, an unknown column, too few and too
    // many values, and an array value.
    const Case cases[] = {
        {"SELECT * FROM nada", {}, err::UnknownTable, "nada"},
        {"Update nada set PDFConvert = '1' where ID=?", {"1"}, err::UnknownTable, "nada"},
        {"SELEC * FROM arquivos", {}, err::CommandFailed, "SELEC"},
        {"Select nada from arquivos", {}, err::CommandFailed, "nada"},
        {"Select * from arquivos where ID=?", {}, err::InvalidArgument, "1 parameters but 0"},
        {"Select * from arquivos", {"1"}, err::InvalidArgument, "0 parameters but 1"},
        {"Select * from arquivos where ID=?", {com::VariantArray::fromList({1})}, err::InvalidArgument, "Array"},
    };
    for (const Case& c : cases) {
        Failure failure = failureOf([&] { connection.Execute(c.sql, c.params); });
        EXPECT_EQ(failure.number, c.number) << c.sql << ": " << failure.text;
        EXPECT_NE(failure.text.find(c.text), std::string::npos) << c.sql << ": " << failure.text;
    }
    // The session survives its failed statements.
    EXPECT_EQ(connection.Execute("Select * from arquivos").RecordCount(), 4);
}

TEST_P(AuthoringConnectionTest, DisconnectEndsTheSession) {
    Connection connection = open();
    // The second Disconnect must complete without throwing. Connect plus SelectDatabase must then
    // start a working session again.
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(failureOf([&] { connection.Execute("SELECT 1"); }).number, err::NotConnected);
    connection.Disconnect();
    connection.Connect(m_server, user, password);
    connection.SelectDatabase(m_database);
    EXPECT_EQ(connection.Execute("SELECT 1").RecordCount(), 1);
}

TEST_P(AuthoringConnectionTest, DatabaseFileNamesTheSelectedSqliteFileOnly) {
    Connection connection;
    connection.Connect(m_server, user, password);
    // databaseFile stays empty until a database is selected, names the .db file only for SQLite,
    // and is empty again after Disconnect.
    EXPECT_EQ(connection.databaseFile(), "") << "no database selected yet";
    connection.SelectDatabase(m_database);
    const std::string expected = GetParam() == Provider::SQLite ? m_server + "/orvet.db" : "";
    EXPECT_EQ(connection.databaseFile(), expected);
    connection.Disconnect();
    EXPECT_EQ(connection.databaseFile(), "");
}

// Every TEST_P runs once for each provider, with test names taken from nameOf.
INSTANTIATE_TEST_SUITE_P(authoring, AuthoringConnectionTest, ::testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace

// gtest finds this function through argument-dependent lookup, so failure messages print the
// provider by name instead of as raw bytes.
void PrintTo(Provider provider, std::ostream* out) {
    *out << nameOf(provider);
}

} // namespace qelm::authoring
