// Building files and tables: what the support library's table building needs.
#include "testdb.h"

#include <sqlite3.h>

#include <filesystem>

namespace qelm::dao::test {
namespace {

// Each test gets a new file, novo.mdb, in its own temporary folder, made through fastDatabase and
// held open in m_db. Tests that reopen the file close m_db first.
class DaoBuildingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_folder.file("novo.mdb");
        m_db = std::make_unique<Database>(fastDatabase(m_engine, m_file));
    }

    // Runs action and returns the number of the DaoError it throws, or 0 when it succeeds. Any
    // other exception passes through to the test.
    template <typename F> int errorOf(F&& action) {
        try {
            action();
        } catch (const DaoError& error) {
            return error.number();
        }
        return 0;
    }

    // A table with one field of every type and the three kinds of index.
    void buildTypesTable() {
        TableDef table = m_db->CreateTableDef("tipos");
        // Field fN has type code N. Item(type - 1) in the reads below puts dbBoolean at 1, and
        // with 13 fields read back, livre being the last, dbMemo is 12. Only dbText gets a size,
        // 50; the others are given 0 and report their type's own size.
        for (int type = dbBoolean; type <= dbMemo; ++type) {
            Field field = table.CreateField("f" + std::to_string(type), type, type == dbText ? 50 : 0);
            table.Fields().Append(field);
        }
        Field free = table.CreateField("livre", dbText, 10);
        free.SetAllowZeroLength(true);
        table.Fields().Append(free);
        // PrimaryKey on f4, a unique index on f10 and a two-field index on f8 then f3, so the
        // readers see every kind of index and the order of fields within one.
        dao::Index primary = table.CreateIndex("PrimaryKey");
        primary.SetPrimary(true);
        primary.Fields().Append(primary.CreateField("f4"));
        table.Indexes().Append(primary);
        dao::Index unique = table.CreateIndex("texto_unico");
        unique.SetUnique(true);
        unique.Fields().Append(unique.CreateField("f10"));
        table.Indexes().Append(unique);
        dao::Index pair = table.CreateIndex("por_data");
        pair.Fields().Append(pair.CreateField("f8"));
        pair.Fields().Append(pair.CreateField("f3"));
        table.Indexes().Append(pair);
        m_db->TableDefs().Append(table);
    }

    TempFolder m_folder;
    DBEngine m_engine;
    std::string m_file;
    std::unique_ptr<Database> m_db;
};

// The file is written at creation, so it has a size before any table exists. The only table listed
// is sqlite_master, flagged as a system object.
TEST_F(DaoBuildingTest, NewFileIsAnEmptyDatabaseWithItsSystemTable) {
    EXPECT_GT(std::filesystem::file_size(m_file), 0u);
    dao::TableDefs tables = m_db->TableDefs();
    ASSERT_EQ(tables.Count(), 1);
    EXPECT_EQ(tables.Item(0).Name(), "sqlite_master");
    EXPECT_EQ(tables.Item(0).Attributes(), dbSystemObject);
    m_db->Close();
    // Opened as the viewer opens it.
    Database again = m_engine.Workspaces(0).OpenDatabase(m_file, false, false, "");
    EXPECT_EQ(again.TableDefs().Count(), 1);
}

TEST_F(DaoBuildingTest, FieldTypesSizesAndIndexesReadBack) {
    buildTypesTable();
    m_db->Close();
    Database db = m_engine.OpenDatabase(m_file);
    dao::TableDefs tables = db.TableDefs();
    // Two tables: sqlite_master first as the system table, then tipos.
    ASSERT_EQ(tables.Count(), 2);
    TableDef table = tables.Item("TIPOS"); // names without regard to case
    EXPECT_EQ(table.Name(), "tipos");
    EXPECT_EQ(table.Attributes(), 0);
    dao::Fields fields = table.Fields();
    ASSERT_EQ(fields.Count(), 13);
    // Expected sizes, indexed by type code. Entry 0 is unused because the loop starts at
    // dbBoolean. Example: type 10, dbText, expects the 50 given when building.
    const long sizes[] = {0, 1, 1, 2, 4, 8, 4, 8, 8, 255, 50, 0, 0};
    for (int type = dbBoolean; type <= dbMemo; ++type) {
        Field field = fields.Item(type - 1);
        EXPECT_EQ(field.Name(), "f" + std::to_string(type));
        EXPECT_EQ(field.Type(), type);
        EXPECT_EQ(field.Size(), sizes[type]) << type;
        EXPECT_EQ(field.AllowZeroLength(), false) << type;
    }
    // livre keeps its own size of 10 and is the only field that allows zero length. It is looked
    // up here by name in both cases.
    EXPECT_EQ(fields.Item("LIVRE").Size(), 10);
    EXPECT_TRUE(fields.Item("livre").AllowZeroLength());

    dao::Indexes indexes = table.Indexes();
    ASSERT_EQ(indexes.Count(), 3);
    // The primary key comes first in the list and also reports itself as unique.
    dao::Index primary = indexes.Item(0);
    EXPECT_EQ(primary.Name(), "PrimaryKey");
    EXPECT_TRUE(primary.Primary() && primary.Unique());
    EXPECT_EQ(primary.Fields().Item(0).Name(), "f4");
    dao::Index unique = indexes.Item("TEXTO_UNICO");
    EXPECT_TRUE(unique.Unique() && !unique.Primary());
    dao::Index pair = indexes.Item("por_data");
    EXPECT_FALSE(pair.Unique());
    ASSERT_EQ(pair.Fields().Count(), 2);
    EXPECT_EQ(pair.Fields().Item(0).Name(), "f8");
    EXPECT_EQ(pair.Fields().Item(1).Name(), "f3");
}

TEST_F(DaoBuildingTest, ColumnsAreWhatAPlainSQLiteReaderExpects) {
    buildTypesTable();
    m_db->Execute("INSERT INTO tipos (f1, f4, f7, f10, f12) VALUES (?, ?, ?, ?, ?)", {true, 7, 2.5, "Abc", "Memo"});
    m_db->Close();
    // After writing through this layer, the file is read with the SQLite library alone. True is
    // stored as the integer -1, numbers as integer and real, and text as text.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // The count is 1 only when f10 = 'ABC' finds 'Abc' and f12 = 'memo' finds 'Memo' in plain
    // SQLite, so comparing without regard to case holds for any reader of the file, not only
    // through this layer.
    ASSERT_EQ(sqlite3_prepare_v2(raw,
                                 "SELECT typeof(f1), typeof(f4), typeof(f7), typeof(f10), f1, "
                                 "(SELECT count(*) FROM tipos WHERE f10 = 'ABC' AND f12 = 'memo') FROM tipos",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    auto text = [&](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    };
    EXPECT_EQ(text(0), "integer");
    EXPECT_EQ(text(1), "integer");
    EXPECT_EQ(text(2), "real");
    EXPECT_EQ(text(3), "text");
    EXPECT_EQ(sqlite3_column_int(statement, 4), -1); // Yes is -1
    EXPECT_EQ(sqlite3_column_int(statement, 5), 1);  // text compares without regard to case
    sqlite3_finalize(statement);
    sqlite3_close(raw);

    // Reopened through this layer, the stored -1 comes back as the Boolean true, and f10 keeps its
    // declared size.
    Database db = m_engine.OpenDatabase(m_file);
    Recordset rs = db.OpenRecordset("SELECT * FROM tipos");
    EXPECT_EQ(rs.Fields("f1").Value(), com::Variant(true));
    EXPECT_EQ(rs.Fields("f1").Type(), dbBoolean);
    EXPECT_EQ(rs.Fields("f10").Size(), 50);
}

TEST_F(DaoBuildingTest, TextRulesAreEnforced) {
    buildTypesTable();
    // Writes f4 (primary key), f10 (unique, no zero length) and livre (size 10, zero length
    // allowed).
    const char* insert = "INSERT INTO tipos (f4, f10, livre) VALUES (?, ?, ?)";
    EXPECT_EQ(m_db->Execute(insert, {1, "a", ""}), 1); // zero length allowed
    // An empty string in f10 is refused with 3315, and 11 characters in livre with 3163. A Null
    // f10 is not a zero-length string and is accepted, as are exactly 10 characters.
    EXPECT_EQ(errorOf([&] { m_db->Execute(insert, {2, "", "b"}); }), 3315);
    EXPECT_EQ(errorOf([&] { m_db->Execute(insert, {3, "b", "12345678901"}); }), 3163);
    EXPECT_EQ(m_db->Execute(insert, {4, com::Variant::null(), "1234567890"}), 1);
    // Row 5's "A" collides with row 1's "a".
    EXPECT_EQ(errorOf([&] { m_db->Execute(insert, {5, "A", "x"}); }), 3022); // unique, case ignored
    EXPECT_EQ(errorOf([&] { m_db->Execute(insert, {1, "c", "x"}); }), 3022); // primary key
}

// Appending to the Fields or Indexes of a TableDef read from the file changes the file at once.
// The existing row gets Null in the new column.
TEST_F(DaoBuildingTest, AppendingToAnExistingTableAltersItAtOnce) {
    buildTypesTable();
    m_db->Execute("INSERT INTO tipos (f4, f10) VALUES (1, 'a')");
    TableDef table = m_db->TableDefs().Item("tipos");
    table.Fields().Append(table.CreateField("novo", dbText, 20));
    EXPECT_EQ(m_db->OpenRecordset("SELECT novo FROM tipos").Fields("novo").Value().isNull(), true);
    dao::Index index = table.CreateIndex("por_novo");
    index.Fields().Append(index.CreateField("novo"));
    table.Indexes().Append(index);
    // The new index is read back from a fresh TableDefs and found by its name in another case.
    EXPECT_EQ(m_db->TableDefs().Item("tipos").Indexes().Item("POR_NOVO").Fields().Item(0).Name(), "novo");

    // A primary key on a table without one: the table is made anew, rows kept.
    TableDef plain = m_db->CreateTableDef("simples");
    plain.Fields().Append(plain.CreateField("codigo", dbText, 10));
    plain.Fields().Append(plain.CreateField("valor", dbDouble));
    dao::Index byValue = plain.CreateIndex("por_valor");
    byValue.Fields().Append(byValue.CreateField("valor"));
    plain.Indexes().Append(byValue);
    m_db->TableDefs().Append(plain);
    m_db->Execute("INSERT INTO simples VALUES ('x', 1.5)");
    dao::Index key = plain.CreateIndex("chave");
    key.SetPrimary(true);
    key.Fields().Append(key.CreateField("codigo"));
    plain.Indexes().Append(key);
    // Although added last, the primary key is listed first after the rebuild. The row survives,
    // and 'X' finds 'x' because the text column ignores case.
    dao::Indexes indexes = m_db->TableDefs().Item("simples").Indexes();
    ASSERT_EQ(indexes.Count(), 2);
    EXPECT_EQ(indexes.Item(0).Name(), "chave");
    EXPECT_TRUE(indexes.Item(0).Primary());
    EXPECT_EQ(indexes.Item(1).Name(), "por_valor");
    EXPECT_EQ(m_db->OpenRecordset("SELECT * FROM simples WHERE codigo = 'X'").Fields("valor").Value(),
              com::Variant(1.5));
    // The rebuilt table enforces the new key, so a second 'x' is a duplicate.
    EXPECT_EQ(errorOf([&] { m_db->Execute("INSERT INTO simples VALUES ('x', 2)"); }), 3022);
}

TEST_F(DaoBuildingTest, RefusalsComeBackAsEngineErrors) {
    buildTypesTable();
    TableDef existing = m_db->TableDefs().Item("tipos");
    // Another case of an existing field is a new name here, and the engine refuses it.
    EXPECT_EQ(errorOf([&] { existing.Fields().Append(existing.CreateField("F4", dbLong)); }), 3191);
    // por_DATA names the existing por_data in another case, so the name is taken (3284). After
    // that: a second primary key gives 3283, a field the table lacks 3265, no fields 3264, and
    // resizing a field of an existing table 3219.
    dao::Index again = existing.CreateIndex("por_DATA");
    again.Fields().Append(again.CreateField("f3"));
    EXPECT_EQ(errorOf([&] { existing.Indexes().Append(again); }), 3284);
    dao::Index second = existing.CreateIndex("outra");
    second.SetPrimary(true);
    second.Fields().Append(second.CreateField("f3"));
    EXPECT_EQ(errorOf([&] { existing.Indexes().Append(second); }), 3283);
    dao::Index missing = existing.CreateIndex("sem_campo");
    missing.Fields().Append(missing.CreateField("nada"));
    EXPECT_EQ(errorOf([&] { existing.Indexes().Append(missing); }), 3265);
    EXPECT_EQ(errorOf([&] { existing.Indexes().Append(existing.CreateIndex("vazio")); }), 3264);
    EXPECT_EQ(errorOf([&] { existing.Fields().Item(0).SetSize(9); }), 3219);

    // Field names of a new TableDef are also compared without regard to case, so A clashes with a
    // (3191).
    TableDef table = m_db->CreateTableDef("TIPOS");
    table.Fields().Append(table.CreateField("a", dbLong));
    EXPECT_EQ(errorOf([&] { table.Fields().Append(table.CreateField("A", dbLong)); }), 3191);
    // A row left unfilled: the nameless field is refused, the fields before it stay.
    EXPECT_EQ(errorOf([&] { table.Fields().Append(table.CreateField("", 0)); }), 3125);
    // Type code 9999 is no field type, giving 3259. Neither refused field was added, which leaves
    // 1.
    EXPECT_EQ(errorOf([&] { table.Fields().Append(table.CreateField("b", 9999)); }), 3259);
    EXPECT_EQ(table.Fields().Count(), 1);
    // The name TIPOS clashes with tipos (3010), a table without fields gives 3264, and an unknown
    // table name gives 3265.
    EXPECT_EQ(errorOf([&] { m_db->TableDefs().Append(table); }), 3010);
    EXPECT_EQ(errorOf([&] { m_db->TableDefs().Append(m_db->CreateTableDef("sem_campos")); }), 3264);
    EXPECT_EQ(errorOf([&] { m_db->TableDefs().Item("nada"); }), 3265);
    EXPECT_EQ(m_db->TableDefs().Count(), 2); // nothing half-made
}

} // namespace
} // namespace qelm::dao::test
