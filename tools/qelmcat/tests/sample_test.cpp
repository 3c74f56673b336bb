// The sample CD content: coding rules, documents, determinism and scale.
#include "samplechecks.h"
#include "testsupport.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/error.h>
#include <qelmcat/indexcommand.h>
#include <qelmcat/samplebuilder.h>

#include <fulltext/searcher.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace qelm::qelmcat {
namespace {

using test::queryRows;

// gtest builds a fresh fixture for each test, so every test writes its sample into its own
// temporary m_dir.
class QelmcatSample : public ::testing::Test {
protected:
    test::ScopedRoot m_root;
    test::TempDir m_dir;
};

// The counts returned by buildSample must match the catalogue it wrote. priceRows must equal all
// tabela_precos rows, and materials must equal the group rows plus the item rows.
TEST_F(QelmcatSample, FollowsTheCodingRulesAndHasEveryDocument) {
    SampleCounts counts = buildSample(m_dir.path(), 1);
    test::expectWellFormedSample(m_dir.path());
    test::SampleStats stats = test::sampleStats(m_dir.path() / "dbqelmcd.swd");
    EXPECT_EQ(static_cast<long long>(counts.priceRows), stats.priceRows);
    EXPECT_EQ(static_cast<long long>(counts.materials), stats.materialGroups + stats.materialItems);
    // Big enough that a hundredfold sample reaches the sizes the benchmarks want.
    EXPECT_GE(stats.generalSubgroups, 100);
    EXPECT_GE(stats.materialItems, 1000);
    // Six-character codes ending in 00 are the heading rows, so this counts only service rows;
    // there must be at least 1000.
    EXPECT_GE(test::queryCount(m_dir.path() / "dbqelmcd.swd",
                               "SELECT count(*) FROM tabela_precos WHERE codigo NOT LIKE '____00'"),
              1000);
}

TEST_F(QelmcatSample, GeneralGroupsAreNumberedFromZeroOne) {
    // Ordering by codigo and taking three rows checks both the numbering of the first general
    // groups and their accented descriptions.
    buildSample(m_dir.path(), 1);
    std::vector<std::string> groups = queryRows(
        m_dir.path() / "dbqelmcd.swd", "SELECT codigo || ' - ' || descricao FROM diretorios ORDER BY codigo LIMIT 3");
    EXPECT_EQ(groups,
              (std::vector<std::string>{"01 - Serviços Preliminares", "02 - Movimento de Terra", "03 - Fundações"}));
}

// Two independent builds at the same scale are compared table by table in rowid order, and one
// document byte for byte. Any difference in content or in insertion order fails the test.
TEST_F(QelmcatSample, IsTheSameOnEveryRun) {
    test::TempDir other;
    buildSample(m_dir.path(), 1);
    buildSample(other.path(), 1);
    for (const char* table : {"diretorios", "subdiretorios", "arquivos", "tabela_precos", "tabela_materiais"}) {
        std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        EXPECT_EQ(queryRows(m_dir.path() / "dbqelmcd.swd", sql), queryRows(other.path() / "dbqelmcd.swd", sql));
    }
    EXPECT_EQ(test::readFile(m_dir.path() / "arvore/01/010100/et010101.pdf"),
              test::readFile(other.path() / "arvore/01/010100/et010101.pdf"));
}

TEST_F(QelmcatSample, ReplacesAnEarlierSample) {
    // After rebuilding at scale 1 over a scale-2 sample, the catalogue must hold scale one's 12
    // general groups and still pass every structural check, so no rows from the larger build may
    // remain.
    buildSample(m_dir.path(), 2);
    buildSample(m_dir.path(), 1);
    test::SampleStats stats = test::sampleStats(m_dir.path() / "dbqelmcd.swd");
    EXPECT_EQ(stats.generalGroups, 12);
    test::expectWellFormedSample(m_dir.path());
}

TEST_F(QelmcatSample, ReplacesTheEarlierDocumentsAndLeavesNothingBehind) {
    // A stale document under arvore must disappear, while an unrelated top-level file is kept byte
    // for byte. Afterwards the directory holds exactly those three entries.
    buildSample(m_dir.path(), 1);
    test::writeFile(m_dir.path() / "arvore" / "stale.pdf", "an earlier sample's document");
    test::writeFile(m_dir.path() / "index.html", "<html></html>");
    buildSample(m_dir.path(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "arvore" / "stale.pdf"));
    EXPECT_EQ(test::readFile(m_dir.path() / "index.html"), "<html></html>");
    EXPECT_EQ(test::folderNames(m_dir.path()), (std::vector<std::string>{"arvore", "dbqelmcd.swd", "index.html"}));
}

TEST_F(QelmcatSample, ABuildThatFailsLeavesTheEarlierSampleWhole) {
    // This test needs a mounted small disk and is skipped, with the stated reason, when none is
    // available.
    test::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // An earlier sample small enough for the disk; a new one is not.
    const std::filesystem::path catalogue = disk.path() / "dbqelmcd.swd";
    createCatalogue(catalogue);
    std::filesystem::create_directories(disk.path() / "arvore" / "01");
    test::writeFile(disk.path() / "arvore" / "01" / "et0101.pdf", "earlier document");
    const std::string earlier = test::readFile(catalogue);

    // The failing build must throw CatalogueError and leave the catalogue bytes, the earlier
    // document and the top-level listing exactly as they were.
    EXPECT_THROW(buildSample(disk.path(), 1), CatalogueError);
    EXPECT_EQ(test::readFile(catalogue), earlier);
    EXPECT_EQ(test::readFile(disk.path() / "arvore" / "01" / "et0101.pdf"), "earlier document");
    EXPECT_EQ(test::folderNames(disk.path()), (std::vector<std::string>{"arvore", "dbqelmcd.swd"}));
}

// Doubling the scale doubles the general groups, subgroups, price rows, material items and general
// documents, while the counts that do not depend on scale stay fixed.
TEST_F(QelmcatSample, ScaleTwoDoublesGroupsSubgroupsPricesAndMaterials) {
    test::TempDir twice;
    buildSample(m_dir.path(), 1);
    buildSample(twice.path(), 2);
    test::expectWellFormedSample(twice.path());
    test::SampleStats one = test::sampleStats(m_dir.path() / "dbqelmcd.swd");
    test::SampleStats two = test::sampleStats(twice.path() / "dbqelmcd.swd");
    EXPECT_EQ(two.generalGroups, 2 * one.generalGroups);
    EXPECT_EQ(two.generalSubgroups, 2 * one.generalSubgroups);
    EXPECT_EQ(two.priceRows, 2 * one.priceRows);
    EXPECT_EQ(two.materialItems, 2 * one.materialItems);
    EXPECT_EQ(two.generalDocuments, 2 * one.generalDocuments);
    // The sections' own groups and the materials' group rows stay as they are.
    EXPECT_EQ(two.sectionGroups, one.sectionGroups);
    EXPECT_EQ(two.materialGroups, one.materialGroups);
}

// Codes for maxSampleScale() times 12 groups must be distinct, must be two characters long, and
// must never be a section prefix. Numbering runs 01 to 99 and then continues with letters: index
// 98 gives "99" and index 99 gives "0A". Scale 0 and maxSampleScale()+1 are both refused.
TEST_F(QelmcatSample, GroupCodesStayUniqueUpToTheLargestScale) {
    std::set<std::string> codes;
    const std::size_t count = static_cast<std::size_t>(maxSampleScale()) * 12;
    for (std::size_t i = 0; i < count; ++i) {
        std::string code = generalGroupCode(i);
        EXPECT_TRUE(codes.insert(code).second) << code;
        EXPECT_EQ(code.size(), 2u);
        EXPECT_TRUE(code != "MP" && code != "TP" && code != "ET" && code != "MO") << code;
    }
    EXPECT_GE(maxSampleScale(), 100);
    EXPECT_EQ(generalGroupCode(0), "01");
    EXPECT_EQ(generalGroupCode(98), "99");
    EXPECT_EQ(generalGroupCode(99), "0A");
    EXPECT_THROW(buildSample(m_dir.path(), maxSampleScale() + 1), CatalogueError);
    EXPECT_THROW(buildSample(m_dir.path(), 0), CatalogueError);
}

// The documents carry text of their own, which the full-text index finds page by page.
TEST_F(QelmcatSample, DocumentsHaveBodiesTheIndexFinds) {
    buildSample(m_dir.path(), 1);
    std::ostringstream out, errors;
    // indexCd writes its report to out and its problems to errors. An empty errors stream means
    // that no document failed to be read.
    indexCd(m_dir.path(), out, errors);
    EXPECT_EQ(errors.str(), "") << "every sample document is read";
    const std::filesystem::path catalogue = m_dir.path() / "dbqelmcd.swd";
    fulltext::Searcher searcher(catalogue);

    // A word only one document's body holds: no title has it.
    fulltext::Results only = searcher.search("vermiculita", 0, 20);
    // Exactly one hit is expected, and it must point at page 2 of ET070601. The matched parts of
    // its snippet must join to the query word, and no title in arquivos may contain it.
    ASSERT_EQ(only.total, 1);
    const fulltext::Hit& hit = only.hits.at(0);
    EXPECT_EQ(hit.documentCode, "ET070601");
    EXPECT_EQ(hit.file, "07/070600/et070601.pdf");
    EXPECT_EQ(hit.page, 2);
    std::string matched;
    for (const fulltext::SnippetPart& part : hit.snippet)
        if (part.matched)
            matched += part.text;
    EXPECT_EQ(matched, "vermiculita");
    EXPECT_EQ(queryRows(catalogue, "SELECT count(*) FROM arquivos WHERE descricao LIKE '%vermiculita%'"),
              std::vector<std::string>{"0"});

    // The terms a reader looks for are there, in several documents.
    for (const char* query : {"\"manta asfáltica\"", "impermeabilização", "\"NBR 6118\"", "traço 1:3", "argamassa"})
        EXPECT_GE(searcher.search(query, 0, 20).total, 2) << query;

    // Documents differ: few second pages share their text.
    std::vector<std::string> counts =
        queryRows(catalogue, "SELECT count(DISTINCT texto), count(*) FROM busca_paginas WHERE rowid & 1048575 = 2");
    ASSERT_EQ(counts.size(), 1u);
    long long distinct = std::stoll(counts[0].substr(0, counts[0].find('|')));
    long long secondPages = std::stoll(counts[0].substr(counts[0].find('|') + 1));
    EXPECT_GE(secondPages, 100);
    // This requires at least 90% of second pages to be distinct: for example, 200 second pages
    // need 180 distinct texts.
    EXPECT_GE(distinct * 10, secondPages * 9) << distinct << " of " << secondPages;
}

} // namespace
} // namespace qelm::qelmcat
