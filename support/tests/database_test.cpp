// Database building: new files, tables from field lists and index lists,
// the existence tests and the type tables. What was built is read back
// through the engine layer.

#include "halviktest.h"

#include <halvik/daoobjects.h>

#include <com/comerror.h>
#include <dao/dbengine.h>

using namespace halviktest;
namespace dao = qelm::dao;
using qelm::com::ArrayBound;
using qelm::halvik::VARIANT_BOOL;
using qelm::halvik::VARIANT_FALSE;
using qelm::halvik::VARIANT_TRUE;

namespace {

// Rows from 0, with four columns each: name, type, length and description, as AddItemArray fills
// them. A list of 3 rows takes three AddItemArray calls, and the fourth raises error 9.
VariantArray fieldList(std::uint32_t rows) {
    return VariantArray({ArrayBound{0, rows}, ArrayBound{0, 4}});
}

// One field as listOf hands it to AddItemArray.
struct FieldRow {
    std::string name;
    std::int16_t type;
    std::int16_t length;
};

// One row of an index list. The flags are Variants, so tests can pass booleans, texts or numbers
// for them.
struct IndexRow {
    std::string name;
    std::vector<Variant> fields;
    Variant primary;
    Variant unique;
};

// Builds the index list CreateTable takes: one row per index, with its name, an array of its field
// names, and its primary and unique flags.
Variant indexList(const std::vector<IndexRow>& rows) {
    VariantArray list({ArrayBound{0, std::uint32_t(rows.size())}, ArrayBound{0, 4}});
    for (std::int32_t i = 0; i < std::int32_t(rows.size()); ++i) {
        list.at({i, 0}) = rows[i].name;
        list.at({i, 1}) = VariantArray::fromList(rows[i].fields);
        list.at({i, 2}) = rows[i].primary;
        list.at({i, 3}) = rows[i].unique;
    }
    return list;
}

class HalvikDatabaseTest : public HalvikTest {
protected:
    // Each test starts from a newly created database file, which the test also opens through the
    // engine to read back what the class built.
    void SetUp() override {
        HalvikTest::SetUp();
        m_file = (root() / "export.mdb").string();
        std::string name = m_file;
        std::int32_t result = 0;
        ASSERT_EQ(cls().CreateMDBFile(&name, &result), qelm::com::hr::S_OK);
        ASSERT_EQ(result, -1);
        m_db.emplace(m_engine.OpenDatabase(m_file));
        // The row counter belongs to the library, which stays loaded from one
        // test to the next: a CreateTable that adds nothing sets it back to 0.
        VariantArray empty = fieldList(0);
        // The engine's own table always exists, so an empty list changes nothing in the file and
        // only resets the counter.
        ASSERT_EQ(createTable(empty, "sqlite_master"), qelm::com::hr::S_OK);
    }
    void TearDown() override {
        // Closed only when SetUp got as far as opening it.
        if (m_db)
            m_db->Close();
        HalvikTest::TearDown();
    }

    // The client's way: one AddItemArray a field, into a list of that many rows.
    VariantArray listOf(const std::vector<FieldRow>& rows) {
        VariantArray list = fieldList(std::uint32_t(rows.size()));
        // Each row is copied, so its members can be passed by pointer as AddItemArray takes them.
        for (FieldRow row : rows) {
            Variant description = Variant::missing();
            EXPECT_EQ(cls().AddItemArray(&list, &row.name, &row.type, &row.length, &description), qelm::com::hr::S_OK);
        }
        return list;
    }

    // Without an index list a missing Variant is passed, and CreateTable builds fields only.
    HRESULT createTable(VariantArray& list, const std::string& table, Variant* indexes = nullptr) {
        std::string name = table;
        Variant missing = Variant::missing();
        return cls().CreateTable(&*m_db, &list, &name, indexes ? indexes : &missing);
    }

    // Names in the engine's order: the order the fields were added, whatever their order in a
    // later list.
    std::vector<std::string> fieldNames(const std::string& table) {
        std::vector<std::string> names;
        dao::Fields fields = m_db->TableDefs().Item(table).Fields();
        for (int i = 0; i < fields.Count(); ++i)
            names.push_back(fields.Item(i).Name());
        return names;
    }

    bool tableExists(const std::string& name) {
        std::string table = name;
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_EQ(cls().VerTableExist(&table, &*m_db, &found), qelm::com::hr::S_OK);
        return found != VARIANT_FALSE;
    }

    dao::DBEngine m_engine;
    std::string m_file;
    std::optional<dao::Database> m_db;
};

// CreateMDBFile returns -1 on success and the engine's error number otherwise, still with S_OK as
// the HRESULT.
TEST_F(HalvikDatabaseTest, CreateMDBFileReportsTheEngineErrorNumber) {
    EXPECT_TRUE(fs::is_regular_file(m_file));
    EXPECT_EQ(m_db->TableDefs().Count(), 1) << "only the engine's own table";
    struct Case {
        std::string name;
        std::int32_t result;
    };
    const Case cases[] = {
        {(root() / "new.mdb").string(), -1},
        {m_file, 3204}, // exists already
        {(root() / "no-folder" / "x.mdb").string(), 3044},
    };
    for (const Case& entry : cases) {
        std::string name = entry.name;
        std::int32_t result = 0;
        EXPECT_EQ(cls().CreateMDBFile(&name, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, entry.result) << entry.name;
    }
    // Late-bound, the same error number comes back as the call's value.
    EXPECT_EQ(call("CreateMDBFile", {m_file}), Variant(std::int32_t(3204)));
}

TEST_F(HalvikDatabaseTest, AddItemArrayFillsRowsAndCreateTableBuildsThem) {
    VariantArray list = fieldList(3);
    // Late-bound calls pass the list by reference, so the filled list is read back from args[0].
    std::vector<Variant> args = {list, "codigo", std::int16_t(10), std::int16_t(12), "the code"};
    EXPECT_EQ(call("AddItemArray", args), Variant());
    list = args[0].array();
    EXPECT_EQ(list.at({0, 0}), Variant("codigo"));
    EXPECT_EQ(list.at({0, 1}), Variant(std::int16_t(10)));
    EXPECT_EQ(list.at({0, 2}), Variant(std::int16_t(12)));
    EXPECT_EQ(list.at({0, 3}), Variant("the code"));

    std::string name = "preco";
    std::int16_t type = dao::dbDouble, length = 0;
    // A null description pointer is allowed and stores the empty text, as a missing one does.
    EXPECT_EQ(cls().AddItemArray(&list, &name, &type, &length, nullptr), qelm::com::hr::S_OK);
    EXPECT_EQ(list.at({1, 3}), Variant("")) << "no description: the empty text";
    name = "ativo";
    type = dao::dbBoolean;
    Variant missing = Variant::missing();
    EXPECT_EQ(cls().AddItemArray(&list, &name, &type, &length, &missing), qelm::com::hr::S_OK);
    // The list is full: the row is out of range and the counter stays.
    EXPECT_EQ(cls().AddItemArray(&list, &name, &type, &length, &missing), raised(9));

    ASSERT_EQ(createTable(list, "materiais"), qelm::com::hr::S_OK);
    EXPECT_EQ(fieldNames("materiais"), (std::vector<std::string>{"codigo", "preco", "ativo"}));
    dao::Field code = m_db->TableDefs().Item("materiais").Fields().Item("codigo");
    // Type 10 with length 12 becomes a text field of 12 characters that accepts the empty text.
    EXPECT_EQ(code.Type(), dao::dbText);
    EXPECT_EQ(code.Size(), 12);
    EXPECT_TRUE(code.AllowZeroLength());
    EXPECT_EQ(m_db->TableDefs().Item("materiais").Fields().Item("preco").Type(), dao::dbDouble);
    EXPECT_EQ(m_db->Execute("INSERT INTO materiais (codigo, preco) VALUES (?, 1.5)", {""}), 1)
        << "a text field takes the empty text";
    // Counts indexes after CreateTable ran without an index list.
    EXPECT_EQ(m_db->TableDefs().Item("materiais").Indexes().Count(), 0) << "no index list, no index";

    // The counter went back to 0: the next field list starts at its first row.
    VariantArray next = fieldList(1);
    name = "first";
    EXPECT_EQ(cls().AddItemArray(&next, &name, &type, &length, &missing), qelm::com::hr::S_OK);
    EXPECT_EQ(next.at({0, 0}), Variant("first"));
}

TEST_F(HalvikDatabaseTest, CreateTableAddsOnlyWhatIsMissing) {
    // The first call creates the table with a primary key on codigo.
    VariantArray first = listOf({{"codigo", dao::dbText, 10}, {"descricao", dao::dbMemo, 0}});
    Variant indexes = indexList({{"PrimaryKey", {"codigo"}, true, true}});
    ASSERT_EQ(createTable(first, "itens", &indexes), qelm::com::hr::S_OK);

    VariantArray second =
        listOf({{"codigo", dao::dbText, 10}, {"unidade", dao::dbText, 5}, {"descricao", dao::dbMemo, 0}});
    Variant more = indexList({{"primarykey", {"codigo"}, true, true}, // exists: names ignore case
                              {"PorUnidade", {"unidade", "codigo"}, "False", std::int32_t(-1)}});
    // The second list repeats codigo and descricao, so only unidade is new, and only PorUnidade
    // among the indexes.
    ASSERT_EQ(createTable(second, "ITENS", &more), qelm::com::hr::S_OK) << "the table is found whatever its case";
    // The new field is appended after the existing ones, although it stood between them in the
    // list.
    EXPECT_EQ(fieldNames("itens"), (std::vector<std::string>{"codigo", "descricao", "unidade"}));

    dao::Indexes made = m_db->TableDefs().Item("itens").Indexes();
    ASSERT_EQ(made.Count(), 2);
    dao::Index primary = made.Item("PrimaryKey");
    EXPECT_TRUE(primary.Primary());
    dao::Index byUnit = made.Item("PorUnidade");
    EXPECT_FALSE(byUnit.Primary());
    EXPECT_TRUE(byUnit.Unique());
    ASSERT_EQ(byUnit.Fields().Count(), 2);
    // The index keeps its fields in the order the list gave them.
    EXPECT_EQ(byUnit.Fields().Item(0).Name(), "unidade");
    EXPECT_EQ(byUnit.Fields().Item(1).Name(), "codigo");
    m_db->Execute("INSERT INTO itens (codigo, unidade) VALUES ('a', 'm')");
    // A second row with the same codigo breaks the primary key, and the engine throws.
    EXPECT_THROW(m_db->Execute("INSERT INTO itens (codigo, unidade) VALUES ('a', 'n')"), dao::DaoError)
        << "codigo is the primary key";
}

TEST_F(HalvikDatabaseTest, EngineFailuresGoBackToTheCaller) {
    VariantArray first = listOf({{"codigo", dao::dbText, 10}});
    ASSERT_EQ(createTable(first, "t"), qelm::com::hr::S_OK);
    Variant missing = Variant::missing();
    std::int16_t type = dao::dbLong, length = 0;

    // A name that differs only in case is a new field to the test, and a
    // duplicate to the engine; the counter is not reset.
    VariantArray clash = listOf({{"CODIGO", dao::dbText, 10}});
    std::string table = "t";
    // The engine's error number comes back to the caller as the raised error.
    EXPECT_EQ(cls().CreateTable(&*m_db, &clash, &table, &missing), raised(dao::err::DuplicateField));
    VariantArray after = fieldList(2);
    std::string name = "x";
    EXPECT_EQ(cls().AddItemArray(&after, &name, &type, &length, &missing), qelm::com::hr::S_OK);
    EXPECT_EQ(after.at({1, 0}), Variant("x")) << "the counter still stood at row 1";
    // Row 0 was never filled and holds an empty Variant.
    EXPECT_TRUE(after.at({0, 0}).isEmpty());

    // A row left unfilled: the engine refuses the nameless field, and the rows
    // before it were already added to the existing table.
    EXPECT_EQ(createTable(after, "t"), raised(dao::err::InvalidName));
    // The empty row is the first one, so the failure comes before any field is added.
    EXPECT_EQ(fieldNames("t"), (std::vector<std::string>{"codigo"}));
    VariantArray partial = fieldList(2);
    partial.at({0, 0}) = "antes";
    partial.at({0, 1}) = std::int16_t(dao::dbLong);
    EXPECT_EQ(createTable(partial, "t"), raised(dao::err::InvalidName));
    // antes went in before the nameless row 1 failed, and it stays.
    EXPECT_EQ(fieldNames("t"), (std::vector<std::string>{"codigo", "antes"}));
    // A new table is only created at the end: nothing of it remains.
    EXPECT_EQ(createTable(partial, "nova"), raised(dao::err::InvalidName));
    // The same list fails on a new table, and the table does not exist afterwards.
    EXPECT_FALSE(tableExists("nova"));

    // Values of the wrong kind and missing objects are the caller's failures too.
    VariantArray wrongType = fieldList(1);
    wrongType.at({0, 0}) = "campo";
    wrongType.at({0, 1}) = "texto";
    // A text where a type number belongs raises error 13.
    EXPECT_EQ(createTable(wrongType, "t"), raised(13));
    Variant notAList = "not an index list";
    VariantArray fine = fieldList(1);
    fine.at({0, 0}) = "outro";
    fine.at({0, 1}) = std::int16_t(dao::dbLong);
    // An index list that is not an array also raises error 13, even with a valid field list.
    EXPECT_EQ(createTable(fine, "t", &notAList), raised(13));
    table = "t";
    // No database object raises error 91.
    EXPECT_EQ(cls().CreateTable(nullptr, &fine, &table, &missing), raised(91));
}

// Table and index names are compared ignoring case, field names exactly, and the empty name
// matches neither an index nor a field.
TEST_F(HalvikDatabaseTest, ExistenceTestsCompareNames) {
    VariantArray list = listOf({{"Codigo", dao::dbText, 10}});
    Variant indexes = indexList({{"PorCodigo", {"Codigo"}, false, false}});
    ASSERT_EQ(createTable(list, "tabela_precos", &indexes), qelm::com::hr::S_OK);
    dao::TableDef table = m_db->TableDefs().Item("tabela_precos");

    EXPECT_TRUE(tableExists("TABELA_PRECOS"));
    EXPECT_TRUE(tableExists("tabela_precos"));
    EXPECT_FALSE(tableExists("tabela"));
    // sqlite_master in capitals is found, so the engine's own tables count as existing.
    EXPECT_TRUE(tableExists("SQLITE_MASTER")) << "the engine's own tables count";

    struct Case {
        std::string name;
        bool index;
        bool field;
    };
    const Case cases[] = {
        {"PorCodigo", true, false}, {"PORCODIGO", true, false}, {"Codigo", false, true},
        {"codigo", false, false},   {"", false, false},
    };
    for (const Case& entry : cases) {
        std::string name = entry.name;
        // found starts true, so a false result shows that the method wrote it.
        VARIANT_BOOL found = VARIANT_TRUE;
        EXPECT_EQ(cls().VerIndexTableExist(&name, &table, &found), qelm::com::hr::S_OK);
        EXPECT_EQ(found != VARIANT_FALSE, entry.index) << "index " << entry.name;
        EXPECT_EQ(cls().VerFieldTable(&table, &name, &found), qelm::com::hr::S_OK);
        EXPECT_EQ(found != VARIANT_FALSE, entry.field) << "field " << entry.name << " (case counts)";
    }
}

TEST_F(HalvikDatabaseTest, EngineObjectsByName) {
    // Wraps the engine's database as an automation object, so the late-bound calls can take it as
    // an argument.
    auto database = qelm::halvik::wrapDatabase(*m_db);
    VariantArray list = fieldList(2);
    for (const char* field : {"codigo", "descricao"}) {
        std::vector<Variant> args = {list, field, std::int16_t(dao::dbText), std::int16_t(20)};
        // The description is left out: only four arguments are passed.
        call("AddItemArray", args);
        list = args[0].array();
    }
    std::vector<Variant> args = {Variant(static_cast<qelm::com::IDispatch*>(database.get())), list, "grupos"};
    // Late-bound CreateTable returns an empty Variant and takes no index list here.
    EXPECT_EQ(call("CreateTable", args), Variant());
    EXPECT_EQ(fieldNames("grupos"), (std::vector<std::string>{"codigo", "descricao"}));

    EXPECT_EQ(call("VerTableExist", {"GRUPOS", Variant(static_cast<qelm::com::IDispatch*>(database.get()))}),
              Variant(true));
    auto table = qelm::halvik::wrapTableDef(m_db->TableDefs().Item("grupos"));
    Variant tableObject(static_cast<qelm::com::IDispatch*>(table.get()));
    EXPECT_EQ(call("VerFieldTable", {tableObject, "descricao"}), Variant(true));
    EXPECT_EQ(call("VerIndexTableExist", {"nenhum", tableObject}), Variant(false));

    // A table where a database belongs is the wrong kind of object.
    try {
        call("VerTableExist", {"grupos", tableObject});
        ADD_FAILURE() << "a TableDef was taken for a Database";
    } catch (const qelm::com::ComError& error) {
        // A TableDef passed where a Database belongs raises error 13.
        EXPECT_EQ(error.number(), 13);
    }
}

TEST_F(HalvikDatabaseTest, FieldTypeTables) {
    // Codes 1 to 12 have names, except 9; every other code tried gives the empty text. The initial
    // "stale" shows the result is overwritten even then.
    const std::pair<std::int16_t, const char*> names[] = {
        {0, ""},           {1, "dbBoolean"},     {2, "dbByte"},   {3, "dbInteger"}, {4, "dbLong"},
        {5, "dbCurrency"}, {6, "dbSingle"},      {7, "dbDouble"}, {8, "dbDate"},    {9, ""},
        {10, "dbText"},    {11, "dbLongBinary"}, {12, "dbMemo"},  {13, ""},         {-1, ""},
    };
    for (auto [code, name] : names) {
        std::int16_t type = code;
        std::string result = "stale";
        EXPECT_EQ(cls().ConvIntFieldToText(&type, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, name) << code;
    }
    // Codes 1 to 8 and 11 keep their number, 252 becomes 12, and 253 and 254 become 10. Every
    // other code tried, 10 and 12 among them, becomes 0.
    const std::pair<std::int16_t, std::int16_t> conversions[] = {
        {1, 1},    {2, 2},    {3, 3}, {4, 4}, {5, 5},  {6, 6},  {7, 7},  {8, 8},   {11, 11}, {252, 12},
        {253, 10}, {254, 10}, {0, 0}, {9, 0}, {10, 0}, {12, 0}, {15, 0}, {255, 0}, {-1, 0},
    };
    for (auto [mysql, engine] : conversions) {
        std::int16_t type = mysql;
        // Starting at -99 shows that the method writes 0 for a code it does not map.
        std::int16_t result = -99;
        EXPECT_EQ(cls().FieldTypeMysqlToMDB(&type, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, engine) << mysql;
    }
    // The late-bound calls return the same results as the direct ones.
    EXPECT_EQ(call("ConvIntFieldToText", {std::int16_t(10)}), Variant("dbText"));
    EXPECT_EQ(call("FieldTypeMysqlToMDB", {std::int16_t(253)}), Variant(std::int16_t(10)));
}

} // namespace
