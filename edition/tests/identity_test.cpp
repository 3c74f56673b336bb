// The edition's identity in a catalogue file: read, written, checked and shown.
#include "cataloguefixture.h"

#include <edition/error.h>
#include <edition/identity.h>

namespace qelm::edition {
namespace {

// Each test gets its own temporary directory, and file() names the one catalogue file inside it,
// so tests never share a catalogue.
class IdentityTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return m_dir.path() / "dbqelmcd.swd"; }
    qelm::testing::TempDir m_dir;
};

// A catalogue made with no edicao rows has no identity: readIdentity yields nullopt, and
// identityText accepts that empty optional and gives the "edição não informada" wording instead of
// failing.
TEST_F(IdentityTest, AFileWithoutIdentityReadsEditionNotGiven) {
    test::makeCatalogue(file());
    sqlite::Connection db = openCatalogue(file());
    EXPECT_EQ(readIdentity(db), std::nullopt);
    EXPECT_EQ(identityText(readIdentity(db)), "edição não informada");
}

TEST_F(IdentityTest, WrittenIdentityReadsBackAndReplacesTheEarlierOne) {
    test::makeCatalogue(file());
    // The second argument true is passed wherever the test writes; the read-only tests open with
    // the single-argument form.
    sqlite::Connection db = openCatalogue(file(), true);
    writeIdentity(db, {"Catálogo de Obras", 1, "2026-04", "2026-05-05"});
    const Identity second{"Catálogo de Obras", 2, "2026-05", "2026-06-02"};
    // Writing a second identity replaces the first rather than adding beside it, so edicao keeps
    // exactly one row and reading returns the later value.
    writeIdentity(db, second);
    EXPECT_EQ(readIdentity(db), second);
    EXPECT_EQ(rowCount(db, "edicao"), 1);
    // Worked example: reference "2026-05" becomes "maio de 2026", publication "2026-06-02" becomes
    // "02/06/2026", and the title is followed by an em dash.
    EXPECT_EQ(identityText(second), "Catálogo de Obras — edição 2, preços de maio de 2026, publicada em 02/06/2026");
    // With an empty title, both the title and its dash are left out and the text starts at
    // "edição".
    EXPECT_EQ(identityText(Identity{"", 12, "2025-12", "2026-01-10"}),
              "edição 12, preços de dezembro de 2025, publicada em 10/01/2026");
}

TEST_F(IdentityTest, ABadIdentityIsRefusedAndNothingIsWritten) {
    test::makeCatalogue(file());
    sqlite::Connection db = openCatalogue(file(), true);
    // Month 13 is refused before anything reaches the file: the edicao table is not even created,
    // so the check runs before any table is made.
    EXPECT_THROW(writeIdentity(db, {"T", 1, "2026-13", "2026-05-05"}), EditionError);
    EXPECT_FALSE(hasTable(db, "edicao"));
}

TEST_F(IdentityTest, AnEdicaoTableWithoutItsColumnsIsAClearError) {
    // An edicao table exists here, but without the numero, referencia and publicacao columns.
    // Reading must raise EditionError naming the missing columns, not some lower-level failure.
    test::makeCatalogue(file(), "CREATE TABLE edicao (nome TEXT); INSERT INTO edicao VALUES ('x');");
    sqlite::Connection db = openCatalogue(file());
    try {
        readIdentity(db);
        // Reached only if readIdentity returns normally, which this test counts as a failure.
        FAIL() << "no error";
    } catch (const EditionError& error) {
        EXPECT_NE(std::string(error.what()).find("não tem as colunas"), std::string::npos) << error.what();
    }
}

TEST(IdentityCheck, ReferenceMonthsAndDates) {
    // Each case gives a text, whether it is a valid reference month (YYYY-MM), and whether it is a
    // valid calendar date (YYYY-MM-DD).
    struct Case {
        const char* text;
        bool month;
        bool date;
    };
    // Months need two digits in 01..12. A full date is never a month, and a month is never a date.
    // The leap-year cases follow the Gregorian rule: 1900 is refused as a century not divisible by
    // 400, while 2000 is accepted.
    const Case cases[] = {
        {"2026-05", true, false},     {"2026-12", true, false},     {"2026-01", true, false},
        {"2026-13", false, false},    {"2026-00", false, false},    {"2026-5", false, false},
        {"26-05", false, false},      {"2026/05", false, false},    {"1899-12", false, false},   // before any catalogue
        {"2026-05-31", false, true},  {"2026-06-31", false, false}, {"2024-02-29", false, true}, // leap year
        {"2025-02-29", false, false}, {"1900-02-29", false, false}, {"2000-02-29", false, true},
        {"2026-05-00", false, false}, {"2026-05-1", false, false},  {"", false, false},
        {"２026-05", false, false}, // not ASCII digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isReferenceMonth(c.text), c.month) << c.text;
        EXPECT_EQ(isCalendarDate(c.text), c.date) << c.text;
    }
    // checkIdentity accepts an empty title. It refuses edition number 0 and a publication date
    // written as DD/MM/YYYY.
    EXPECT_NO_THROW(checkIdentity({"", 1, "2026-05", "2026-06-02"}));
    EXPECT_THROW(checkIdentity({"", 0, "2026-05", "2026-06-02"}), EditionError);
    EXPECT_THROW(checkIdentity({"", 1, "2026-05", "02/06/2026"}), EditionError);
}

TEST(IdentityCheck, EditionNumbersFromTheCommandLine) {
    EXPECT_EQ(parseEditionNumber("1"), 1);
    // Leading zeros are accepted and dropped.
    EXPECT_EQ(parseEditionNumber("0042"), 42);
    // Each must fail: not a whole number from 1, or more than a number holds.
    for (const char* bad : {"0", "-1", "+1", "1.5", "1,0", "", " 1", "1 ", "x", "99999999999999999999"})
        EXPECT_THROW(parseEditionNumber(bad), EditionError) << bad;
}

TEST(IdentityCheck, EditionsOrderByMonthThenNumber) {
    const Identity april{"", 5, "2026-04", "2026-05-05"};
    const Identity may{"", 3, "2026-05", "2026-06-05"};
    const Identity mayAgain{"", 4, "2026-05", "2026-06-20"};
    // The reference month decides first, so edition 5 of April comes before edition 3 of May even
    // though its number is higher.
    EXPECT_TRUE(isEarlier(april, may));
    EXPECT_FALSE(isEarlier(may, april));
    EXPECT_TRUE(isEarlier(may, mayAgain));
    EXPECT_FALSE(isEarlier(may, may));
    EXPECT_EQ(monthName("2026-03"), "março de 2026");
    // Text that is not a month comes back unchanged rather than raising an error.
    EXPECT_EQ(monthName("sem mês"), "sem mês");
}

} // namespace
} // namespace qelm::edition
