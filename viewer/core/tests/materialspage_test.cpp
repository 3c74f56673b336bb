#include "golden.h"
#include "viewerfixture.h"

namespace qelm::viewer::test {
namespace {

class ViewerMaterialsPage : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        material("M010000000", "Aglomerantes");
        material("M010100000", "Cimentos");
        material("M010101000", "Cimento Portland");
        material("M010101001", "Cimento saco 50 kg", "saco", 44.16);
        material("M010101002", "Cimento a granel", com::Variant::null(), com::Variant::null());
        material("M010102000", "Cimento branco");
        material("M010200000", "Cal");
        material("M020000000", "Agregados");
        material("M020100000", "Areia");
        m_file = page("tm.html");
    }

    void expectPage(const std::string& path, std::string_view golden) {
        expectGoldenPage(readBytes(path), golden, sysDir());
    }

    static std::string opening() {
        return crlf({"", "<table border='0' cellspacing='0' cellpadding='4' width='100%'>"});
    }

    static std::string noItems() {
        return "<tr>   <td bgcolor='#FFFFFF' class='claro'>      &nbsp   </td>   <td bgcolor='#FFFFFF' "
               "class='claro'>       Não há itens cadastrados.   </td></tr><tr>   <td colspan='2' bgcolor='#CCCCCC' "
               "height='1'>   </td></tr>";
    }

    std::string m_file;
};

// The golden pages show the search form, then the table of the asked level with links of
// the form tm.html?CODE?n=LEVEL: level 0 lists M01 and M02; level 1 M01 with its level 2
// groups Cimentos and Cal; level 2 Cimentos below a link up to M01, with links down to
// its level 3 groups; level 3 Cimento Portland's two items, the second without unit and
// price (empty cells).
TEST_F(ViewerMaterialsPage, GeneralIndexListsTheLevelOneGroups) {
    std::string path = core().CreateQueryAndShowTM("M000000000", "0");
    EXPECT_EQ(path, page("tm.html"));
    expectPage(path, "tm_M000000000_0.html");
}

TEST_F(ViewerMaterialsPage, LevelOneShowsItsGroupThenItsLevelTwoGroups) {
    expectPage(core().CreateQueryAndShowTM("M010000000", "1"), "tm_M010000000_1.html");
}

TEST_F(ViewerMaterialsPage, LevelTwoLinksUpToLevelOneAndDownToLevelThree) {
    expectPage(core().CreateQueryAndShowTM("M010100000", "2"), "tm_M010100000_2.html");
}

TEST_F(ViewerMaterialsPage, LevelThreeShowsItsItemsWithUnitAndPrice) {
    expectPage(core().CreateQueryAndShowTM("M010101000", "3"), "tm_M010101000_3.html");
}

TEST_F(ViewerMaterialsPage, LevelsWithoutRowsShowTheNoItemsRow) {
    for (const char* level : {"1", "2", "3"})
        EXPECT_EQ(core().ImprimeMT("M090000000", level, m_file), opening() + noItems() + "</table>") << level;
}

TEST_F(ViewerMaterialsPage, LevelsOutsideTheHierarchy) {
    struct Case {
        const char* level;
        bool noItemsRow; // else only the table's opening and end
    } cases[] = {
        {"x", false}, // a letter reads as 0: the index statement runs, no layout matches
        {"", false},  {"00", false},        {"4", true}, // no statement for these: the empty result instead
        {"-1", true}, {"9999999999", true}, {"1.5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core().ImprimeMT("M010000000", c.level, m_file),
                  opening() + (c.noItemsRow ? noItems() : "") + "</table>")
            << "level '" << c.level << "'";
}

TEST_F(ViewerMaterialsPage, GeneralIndexWithoutRowsShowsOnlyItsHeading) {
    exec("DELETE FROM tabela_materiais", {});
    std::string table = core().ImprimeMT("M000000000", "0", m_file);
    EXPECT_NE(table.find("<b>M000000000</b>"), std::string::npos) << table;
    EXPECT_EQ(table.find("<a "), std::string::npos) << "no group to link to: " << table;
    EXPECT_EQ(table.find("Não há itens"), std::string::npos) << table;
}

} // namespace
} // namespace qelm::viewer::test
