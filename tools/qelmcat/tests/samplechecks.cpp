/*
 * Checks that a built sample catalogue and its arvore tree keep the coding and linking rules the
 * tests rely on, and gathers counts for comparing builds at different scales. Each check runs SQL
 * through queryRows or queryCount and reports through non-fatal gtest expectations, so one call
 * reports every broken rule rather than stopping at the first. expectWellFormedSample runs the
 * table checks in the order groups, subgroups, prices, materials and documents, then checks the
 * files on disk and the top-level listing. sampleStats splits groups into section and general by
 * the kGeneral condition, and splits materials into group and item rows by a trailing 000.
 */
#include "samplechecks.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace qelm::qelmcat::test {

namespace {

// A general group is one whose code starts with none of MP, TP, MO or ET. This condition is
// spliced into several queries, and its negation defines the section groups.
constexpr const char* kGeneral = "codigo NOT LIKE 'MP%' AND codigo NOT LIKE 'TP%' AND codigo NOT LIKE 'MO%' "
                                 "AND codigo NOT LIKE 'ET%'";

// Returns the IDs of the general groups, for use as an IN (...) subquery.
std::string generalGroupsSql() {
    return std::string("SELECT ID FROM diretorios WHERE ") + kGeneral;
}

void expectNone(const std::filesystem::path& db, const std::string& what, const std::string& sql) {
    // LIMIT 5 bounds the rows fetched. The message after EXPECT_TRUE is only evaluated when the
    // expectation fails, so rows.front() is reached only when rows is non-empty.
    std::vector<std::string> rows = queryRows(db, sql + " LIMIT 5");
    EXPECT_TRUE(rows.empty()) << what << ", e.g. " << rows.front();
}

void expectSome(const std::filesystem::path& db, const std::string& what, const std::string& sql) {
    // The caller's query is wrapped as a subquery, so any SELECT, including one that already has
    // GROUP BY, can be counted.
    EXPECT_GT(queryCount(db, "SELECT count(*) FROM (" + sql + ")"), 0) << what;
}

// Codes are compared through upper(), so codes that differ only in case count as duplicates. The
// default where of "1" checks every row.
void expectUnique(const std::filesystem::path& db, const std::string& table, const std::string& where = "1") {
    expectNone(db, table + " codes used twice",
               "SELECT upper(codigo) FROM " + table + " WHERE " + where +
                   " GROUP BY upper(codigo) HAVING count(*) > 1");
}

// Exactly one MP, one TP and one MO group is required, with at least one ET group and at least one
// general group. General codes must be two characters from 0-9 and A-Z, for example "01" or "0A".
void checkGroups(const std::filesystem::path& db) {
    for (const char* section : {"MP", "TP", "MO"})
        EXPECT_EQ(queryCount(db, std::string("SELECT count(*) FROM diretorios WHERE codigo LIKE '") + section + "%'"),
                  1)
            << "the tree shows one " << section << " group";
    expectSome(db, "an ET group names the general section", "SELECT 1 FROM diretorios WHERE codigo LIKE 'ET%'");
    expectSome(db, "general groups", "SELECT 1 FROM diretorios WHERE " + std::string(kGeneral));
    expectUnique(db, "diretorios");
    expectNone(db, "general group codes of two characters 0-9, A-Z",
               "SELECT codigo FROM diretorios WHERE " + std::string(kGeneral) +
                   " AND NOT (length(codigo) = 2 AND codigo GLOB '[0-9A-Z][0-9A-Z]')");
}

void checkSubgroups(const std::filesystem::path& db) {
    expectUnique(db, "subdiretorios");
    // A subgroup with no matching group would be dropped by an inner join, so a LEFT JOIN is used
    // to find rows whose d.ID is NULL.
    expectNone(db, "subgroups without their group",
               "SELECT s.codigo FROM subdiretorios s LEFT JOIN diretorios d ON d.ID = s.ID_DIR WHERE d.ID IS NULL");
    // Group code, then 01..09 (what the code search reads as a subgroup), then 00: the heading price row.
    expectNone(db, "subgroup codes of group code, 0, a digit 1-9, 00",
               "SELECT s.codigo FROM subdiretorios s JOIN diretorios d ON d.ID = s.ID_DIR WHERE NOT ("
               "length(s.codigo) = 6 AND substr(s.codigo, 1, 2) = d.codigo AND substr(s.codigo, 3, 2) GLOB '0[1-9]' "
               "AND substr(s.codigo, 5, 2) = '00')");
    // The first four characters must be unique across all subgroups, so that a price code's
    // four-character prefix points to a single subgroup.
    expectNone(db, "subgroups sharing a price prefix",
               "SELECT substr(codigo, 1, 4) FROM subdiretorios GROUP BY 1 HAVING count(*) > 1");
    expectNone(db, "materiais other than 0 or 1", "SELECT codigo FROM subdiretorios WHERE materiais NOT IN (0, 1)");
}

// A price code is a two-character group code, 0, a digit from 1 to 9, and two digits. For example,
// 070601 is a service in subgroup 070600, and 070600 itself is that subgroup's heading row.
void checkPrices(const std::filesystem::path& db) {
    expectUnique(db, "tabela_precos");
    expectNone(db, "price codes of three pairs",
               "SELECT codigo FROM tabela_precos WHERE NOT codigo GLOB '[0-9A-Z][0-9A-Z]0[1-9][0-9][0-9]'");
    expectNone(db, "price rows without their subgroup",
               "SELECT p.codigo FROM tabela_precos p WHERE NOT EXISTS "
               "(SELECT 1 FROM subdiretorios s WHERE substr(s.codigo, 1, 4) = substr(p.codigo, 1, 4))");
    // Every service row needs the heading row formed by its prefix followed by 00.
    expectNone(db, "price lists without their heading row (the page title)",
               "SELECT p.codigo FROM tabela_precos p WHERE substr(p.codigo, 5, 2) <> '00' AND NOT EXISTS "
               "(SELECT 1 FROM tabela_precos h WHERE h.codigo = substr(p.codigo, 1, 4) || '00')");
    expectNone(db, "headings that do not name their subgroup",
               "SELECT h.codigo FROM tabela_precos h JOIN subdiretorios s ON s.codigo = h.codigo "
               "WHERE h.servicos <> s.descricao");
    // Only service rows need a unit and a non-negative price; heading rows are exempt. At least
    // one service must have a NULL price.
    expectNone(db, "negative prices or services without unit",
               "SELECT codigo FROM tabela_precos WHERE substr(codigo, 5, 2) <> '00' AND (preco < 0 OR unidade = '')");
    expectSome(db, "a service with an empty (Null) price",
               "SELECT 1 FROM tabela_precos WHERE substr(codigo, 5, 2) <> '00' AND preco IS NULL");
    // items counts the non-heading price rows under subgroup s, and heading counts the row whose
    // code equals s.codigo. The four checks below require each combination to appear at least
    // once: heading only, materials with no price rows at all, prices with materials, and prices
    // alone.
    const std::string items = "(SELECT count(*) FROM tabela_precos p WHERE p.codigo LIKE substr(s.codigo, 1, 4) || '%' "
                              "AND p.codigo <> substr(s.codigo, 1, 4) || '00')";
    const std::string heading = "(SELECT count(*) FROM tabela_precos p WHERE p.codigo = s.codigo)";
    expectSome(db, "a subgroup with only its heading row",
               "SELECT 1 FROM subdiretorios s WHERE " + heading + " = 1 AND " + items + " = 0");
    expectSome(db, "a subgroup with materials and no price row",
               "SELECT 1 FROM subdiretorios s WHERE materiais = 1 AND " + heading + " = 0 AND " + items + " = 0");
    expectSome(db, "a subgroup with prices and materials",
               "SELECT 1 FROM subdiretorios s WHERE materiais = 1 AND " + items + " > 0");
    expectSome(db, "a subgroup with prices only",
               "SELECT 1 FROM subdiretorios s WHERE materiais = 0 AND " + items + " > 0");
}

// A material code is M followed by nine digits, split into fields at positions 2-3, 4-5, 6-7 and
// 8-10. For example, M010203004 is item 004 under M010203000, which sits under M010200000 and
// M010000000. A code of all zeros is refused.
void checkMaterials(const std::filesystem::path& db) {
    expectUnique(db, "tabela_materiais");
    expectNone(
        db, "material codes of M and nine digits",
        "SELECT codigo FROM tabela_materiais WHERE NOT codigo GLOB 'M[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"
        " OR codigo = 'M000000000'");
    // A field of zeros ends the code: no level below a zero field.
    expectNone(db, "zero fields followed by non-zero ones",
               "SELECT codigo FROM tabela_materiais WHERE substr(codigo, 2, 2) = '00' OR "
               "(substr(codigo, 4, 2) = '00' AND substr(codigo, 6, 5) <> '00000') OR "
               "(substr(codigo, 6, 2) = '00' AND substr(codigo, 8, 3) <> '000')");
    // Each row needs its first-level group row, and each non-zero field needs the row above it.
    // For M010203004 these are M010000000, M010200000 and M010203000. A group row satisfies the
    // first test by matching itself.
    expectNone(db, "members without their group rows",
               "SELECT m.codigo FROM tabela_materiais m WHERE "
               "NOT EXISTS (SELECT 1 FROM tabela_materiais g WHERE g.codigo = substr(m.codigo, 1, 3) || '0000000') OR "
               "(substr(m.codigo, 4, 2) <> '00' AND NOT EXISTS "
               "(SELECT 1 FROM tabela_materiais g WHERE g.codigo = substr(m.codigo, 1, 5) || '00000')) OR "
               "(substr(m.codigo, 6, 2) <> '00' AND NOT EXISTS "
               "(SELECT 1 FROM tabela_materiais g WHERE g.codigo = substr(m.codigo, 1, 7) || '000'))");
    // These are the four levels, from the top group down to items, which are codes not ending in
    // 000. At least one row of each level must exist.
    for (const char* level : {"codigo LIKE '%0000000'", "codigo LIKE '%00000' AND codigo NOT LIKE '%0000000'",
                              "codigo LIKE '%000' AND codigo NOT LIKE '%00000'", "codigo NOT LIKE '%000'"})
        expectSome(db, std::string("materials level ") + level,
                   std::string("SELECT 1 FROM tabela_materiais WHERE ") + level);
    // Rows ending in 000 are groups and must have no unit or price. Items must have a unit, but
    // may still have a NULL price.
    expectNone(db, "items without unit, or groups with unit or price",
               "SELECT codigo FROM tabela_materiais WHERE (codigo NOT LIKE '%000' AND unidade = '') OR "
               "(codigo LIKE '%000' AND (unidade <> '' OR preco IS NOT NULL))");
    expectSome(db, "an item with an empty price",
               "SELECT 1 FROM tabela_materiais WHERE codigo NOT LIKE '%000' AND preco IS NULL");
    expectSome(db, "accented descriptions", "SELECT 1 FROM tabela_materiais WHERE material LIKE '%ç%'");
}

void checkDocuments(const std::filesystem::path& db) {
    for (const char* tipo : {"ET", "DP", "CM", "TP", "MP"})
        expectSome(db, std::string("documents of type ") + tipo,
                   std::string("SELECT 1 FROM arquivos WHERE tipo = '") + tipo + "'");
    expectSome(db, "documents of another type",
               "SELECT 1 FROM arquivos WHERE tipo NOT IN ('ET', 'DP', 'CM', 'TP', 'MP')");
    // Documents with an empty codigo are left out of the uniqueness check, since several uncoded
    // MO documents may exist.
    expectUnique(db, "arquivos", "codigo <> ''");
    // A coded document's caminho must be group/subgroup/, for example 07/070600/. An uncoded
    // document must have caminho group/ and must belong to an MO group.
    expectNone(db, "documents whose caminho is not group/subgroup/ (group/ without code, only in MO)",
               "SELECT a.codigo FROM arquivos a JOIN subdiretorios s ON s.ID = a.ID_SUB "
               "JOIN diretorios d ON d.ID = s.ID_DIR WHERE NOT CASE WHEN a.codigo = '' "
               "THEN a.caminho = d.codigo || '/' AND d.codigo LIKE 'MO%' "
               "ELSE a.caminho = d.codigo || '/' || s.codigo || '/' END");
    expectNone(db, "documents without subgroup",
               "SELECT a.codigo FROM arquivos a LEFT JOIN subdiretorios s ON s.ID = a.ID_SUB WHERE s.ID IS NULL");
    // Section 1 shows the first subgroup of the MP group: documents, ET documents and drawings.
    const std::string firstMp = "(SELECT s.ID FROM subdiretorios s JOIN diretorios d ON d.ID = s.ID_DIR "
                                "WHERE d.codigo LIKE 'MP%' ORDER BY s.codigo LIMIT 1)";
    for (const char* filter : {"tipo = 'ET'", "tipo NOT IN ('ET', 'DP')"})
        expectSome(db, std::string("first MP subgroup with ") + filter,
                   "SELECT 1 FROM arquivos WHERE ID_SUB = " + firstMp + " AND " + filter);
    EXPECT_GE(queryCount(db, "SELECT count(*) FROM arquivos WHERE tipo = 'DP' AND ID_SUB = " + firstMp), 2);
    expectSome(db, "TP documents in the TP group",
               "SELECT 1 FROM arquivos a JOIN subdiretorios s ON s.ID = a.ID_SUB JOIN diretorios d ON d.ID = s.ID_DIR "
               "WHERE d.codigo LIKE 'TP%' AND a.tipo = 'TP'");
    for (const char* filter : {"a.codigo = ''", "a.codigo <> ''"})
        expectSome(db, std::string("MO documents with ") + filter,
                   "SELECT 1 FROM arquivos a JOIN subdiretorios s ON s.ID = a.ID_SUB JOIN diretorios d "
                   "ON d.ID = s.ID_DIR WHERE d.codigo LIKE 'MO%' AND " +
                       std::string(filter));
    // This join fragment limits the arquivos rows a to subgroups of general groups. Each of the
    // five main types must occur there, and at least one general subgroup must have no documents.
    const std::string general =
        "JOIN subdiretorios s ON s.ID = a.ID_SUB WHERE s.ID_DIR IN (" + generalGroupsSql() + ")";
    for (const char* tipo : {"ET", "DP", "CM", "TP", "MP"})
        expectSome(db, std::string("general subgroups with ") + tipo,
                   "SELECT 1 FROM arquivos a " + general + " AND a.tipo = '" + tipo + "'");
    expectSome(db, "a general subgroup without documents",
               "SELECT 1 FROM subdiretorios s WHERE s.ID_DIR IN (" + generalGroupsSql() +
                   ") AND NOT EXISTS (SELECT 1 FROM arquivos a WHERE a.ID_SUB = s.ID)");
}

// The check reads the whole file and requires it to start with %PDF- and end exactly in %%EOF, so
// even a trailing newline after the marker fails it.
bool isPdf(const std::filesystem::path& file) {
    const std::string content = readFile(file);
    return content.rfind("%PDF-", 0) == 0 && content.size() > 5 && content.substr(content.size() - 5) == "%%EOF";
}

} // namespace

SampleStats sampleStats(const std::filesystem::path& catalogue) {
    SampleStats stats;
    stats.sectionGroups =
        queryCount(catalogue, "SELECT count(*) FROM diretorios WHERE NOT (" + std::string(kGeneral) + ")");
    stats.generalGroups = queryCount(catalogue, "SELECT count(*) FROM (" + generalGroupsSql() + ")");
    stats.generalSubgroups =
        queryCount(catalogue, "SELECT count(*) FROM subdiretorios WHERE ID_DIR IN (" + generalGroupsSql() + ")");
    stats.generalDocuments = queryCount(catalogue, "SELECT count(*) FROM arquivos a JOIN subdiretorios s ON "
                                                   "s.ID = a.ID_SUB WHERE s.ID_DIR IN (" +
                                                       generalGroupsSql() + ")");
    stats.priceRows = queryCount(catalogue, "SELECT count(*) FROM tabela_precos");
    // Material group rows and item rows are separated by a trailing 000, the same split
    // checkMaterials uses.
    stats.materialGroups = queryCount(catalogue, "SELECT count(*) FROM tabela_materiais WHERE codigo LIKE '%000'");
    stats.materialItems = queryCount(catalogue, "SELECT count(*) FROM tabela_materiais WHERE codigo NOT LIKE '%000'");
    return stats;
}

void expectWellFormedSample(const std::filesystem::path& dir) {
    std::filesystem::path db = dir / "dbqelmcd.swd";
    // The checks run in order groups, subgroups, prices, materials, documents, then files on disk.
    // All of them are non-fatal, so a broken rule early on does not hide later ones.
    checkGroups(db);
    checkSubgroups(db);
    checkPrices(db);
    checkMaterials(db);
    checkDocuments(db);
    expectDocumentFiles(dir);
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        entries.insert(entry.path().filename().string());
    // The sample directory must contain only arvore and the catalogue, with no leftover files.
    EXPECT_EQ(entries, (std::set<std::string>{"arvore", "dbqelmcd.swd"}));
}

void expectDocumentFiles(const std::filesystem::path& dir) {
    // Each path is caminho followed by nome, relative to arvore, for example 07/070600/ then
    // et070601.pdf. Only the first five bad files are reported by name, but every one of them is
    // counted.
    std::vector<std::string> paths = queryRows(dir / "dbqelmcd.swd", "SELECT caminho || nome FROM arquivos");
    std::size_t missing = 0;
    for (const std::string& path : paths)
        if (!isPdf(dir / "arvore" / path) && ++missing <= 5)
            ADD_FAILURE() << "not a PDF: arvore/" << path;
    EXPECT_EQ(missing, 0u);
    std::size_t files = 0;
    // Regular files under arvore are compared with the number of distinct paths in the rows. Since
    // each named file was checked above, any surplus is a file that no row names.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "arvore"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, std::set<std::string>(paths.begin(), paths.end()).size()) << "files no row names";
}

} // namespace qelm::qelmcat::test
