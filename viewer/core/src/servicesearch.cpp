/*
 * Produces the search-result page for a code, a keyword, or both. SearchSM removes spaces from the
 * code, writes a heading, adds the code results and then the keyword results (the keyword search
 * is delegated to m_groups), and writes the page under the same file name as the search form. In a
 * code, the first two characters pick a group and the next two a subgroup. A subgroup search lists
 * the matching subgroups under their group's line. A group search lists the matching groups, each
 * with all of its subgroups. Both load subgroups, groups and documents with one query each and
 * join them in memory by key.
 */
#include <viewer/acentdecoder.h>
#include <viewer/catalog.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/servicesearch.h>
#include <viewer/text.h>

#include <algorithm>
#include <unordered_map>

namespace qelm::viewer {

namespace {

// Six non-breaking spaces and an opening bold tag, which indent each subgroup line under its
// group.
constexpr const char* kSubgroupIndent = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>";

std::string withoutSpaces(const std::string& s) {
    return text::replaceAll(s, " ", "");
}

// A pair of the code, or "[..]" where the code ends before it.
std::string codePair(const std::string& code, std::size_t start) {
    // text::mid counts characters from 1, so for the code "0102", codePair(code, 5) is empty and
    // becomes "[..]".
    std::string pair = text::mid(code, start, 2);
    return pair.empty() ? "[..]" : pair;
}

} // namespace

// For example, the code "010203" gives "Resultado da busca pelo código 010203:", and "0102" gives
// "0102[..]".
std::string ServiceSearch::heading(const std::string& code, std::string& words) const {
    // A keyword takes precedence in the heading even when a code was also given.
    if (!words.empty())
        return "Resultado da busca por " + ConvertAcentHexToDec(words) + " :";
    // The limit counts characters, not bytes, because text::length is used.
    if (text::length(code) < 2)
        return "Resultado da busca:";
    return "Resultado da busca pelo código " + codePair(code, 1) + codePair(code, 3) + codePair(code, 5) + ":";
}

std::string ServiceSearch::SearchSM(std::string& cCodeSearch, std::string& cDescSearch, const std::string&) {
    // The result page is written under kSearchFile, so it replaces the search form's file.
    std::string path = m_context.pagePath(kSearchFile);
    // The parameter is a reference, so the caller's code also loses its spaces.
    cCodeSearch = withoutSpaces(cCodeSearch);

    PageText page;
    page.piece("<html>").piece("<head>").piece("<title>Resultado da Busca</title>").piece(kMetaLine).piece("</head>");
    page.piece("<body bgcolor='#EEEEEE' text='#000000'>");
    page.piece("<p><font face='Verdana, Arial, Helvetica, sans-serif' size='2'><b>");
    page.piece(heading(cCodeSearch, cDescSearch));
    page.piece("</b></font></p>").piece("<p> <font face='Verdana, Arial, Helvetica, sans-serif' size='2'>");
    // Both searches run when both fields are filled, the code results first. A code needs at least
    // 2 characters and a keyword at least 3.
    if (!cCodeSearch.empty()) {
        if (text::length(cCodeSearch) < 2)
            page.piece("<p>:: Código muito pequeno para ser pesquisado.<p>");
        else
            page.piece(SearchCode(cCodeSearch));
    }
    if (!cDescSearch.empty()) {
        if (text::length(cDescSearch) < 3)
            page.piece("<p>:: Palavra-chave muito pequena para ser pesquisada.<p>");
        else
            page.piece(m_groups.SearchDesc(cDescSearch));
    }
    page.piece("</font></p>").piece("</body>").piece("</html>");
    writePageFile(path, page.str());
    return path;
}

std::string ServiceSearch::SearchCode(std::string& code) {
    code = withoutSpaces(code);
    // The group is characters 1 and 2 and the subgroup is characters 3 and 4: "0103" gives "01"
    // and "03".
    std::string group = text::mid(code, 1, 2);
    std::string sub = text::mid(code, 3, 2);
    // Only subgroup parts 01 to 09 (and a lone 0) are looked up as subgroups.
    if (sub == "00" || (!sub.empty() && sub[0] != '0'))
        sub.clear();

    // For example, "0103" searches subgroups matching "0103*". "0112" clears the subgroup part and
    // searches groups matching "01*". With no group part, the list is empty.
    std::string list = !sub.empty()     ? subgroupsByCode(group + sub + "*")
                       : !group.empty() ? groupsByCode(group + "*")
                                        : std::string();
    // The closing tag is added even when the list is empty.
    return list + "</p>";
}

void ServiceSearch::appendSubgroupEntry(std::string& list, const SubgroupRow& subgroup,
                                        const DocumentsBySubgroup& documents) const {
    // Writes the indented code and description in bold, then m_groups adds the subgroup's own
    // entries from the preloaded documents.
    list.append(kSubgroupIndent).append(subgroup.codigo).append(" - ").append(subgroup.descricao).append("</b><br>");
    m_groups.appendSubgroupEntries(list, subgroup, documents);
}

// The subgroups whose code matches, each under its group's line: the
// subgroups, their groups and their documents in one statement each.
std::string ServiceSearch::subgroupsByCode(const std::string& pattern) {
    Catalog& catalog = m_context.catalog;
    std::vector<SubgroupRow> subgroups =
        readSubgroups(catalog,
                      std::string("SELECT s.*, ") + kFirstPriceColumn +
                          " FROM subdiretorios s WHERE s.codigo LIKE ? ORDER BY s.codigo ASC",
                      {pattern});
    // When no subgroup matches, the group and document queries are skipped entirely.
    if (subgroups.empty())
        return {};
    // Group lines are keyed by the group's ID. A group whose ID gives no join key is left out, and
    // its subgroups are listed without a group line.
    std::unordered_map<std::int64_t, std::string> groupLines;
    dao::Recordset groups = catalog.query(
        "SELECT * FROM diretorios WHERE ID IN (SELECT s.ID_DIR FROM subdiretorios s WHERE s.codigo LIKE ?)", {pattern});
    for (; !groups.Eof(); groups.MoveNext())
        if (std::optional<std::int64_t> key = joinKey(fieldValue(groups, "ID")))
            groupLines.emplace(*key, fieldText(groups, "codigo") + " - " + fieldText(groups, "descricao") + "</a><br>");
    groups.Close();
    // This loads the documents of every matching subgroup at once, in code order, and
    // appendSubgroupEntry later picks each subgroup's own documents from it.
    const DocumentsBySubgroup documents =
        readDocuments(catalog, "SELECT a.* FROM arquivos a, subdiretorios s WHERE a.ID_SUB = s.ID AND s.codigo LIKE ?",
                      {pattern}, DocumentOrder::ByCode);

    std::string list;
    for (const SubgroupRow& subgroup : subgroups) {
        list += "<p>";
        // A subgroup whose group is missing is listed without a group line.
        auto line = subgroup.groupKey ? groupLines.find(*subgroup.groupKey) : groupLines.end();
        // Each subgroup opens its own paragraph and repeats its group's line, so two subgroups of
        // the same group show that line twice.
        if (line != groupLines.end())
            list += line->second;
        appendSubgroupEntry(list, subgroup, documents);
    }
    return list;
}

// The groups whose code matches, each with all its subgroups (in the order
// they were added), their subgroups and documents in one statement each.
std::string ServiceSearch::groupsByCode(const std::string& pattern) {
    Catalog& catalog = m_context.catalog;
    // Subgroups that have no group key are dropped, because they cannot be attached to any listed
    // group.
    std::unordered_map<std::int64_t, std::vector<SubgroupRow>> subgroupsByGroup;
    for (SubgroupRow& row : readSubgroups(catalog,
                                          std::string("SELECT s.*, ") + kFirstPriceColumn +
                                              " FROM subdiretorios s, diretorios d WHERE s.ID_DIR = d.ID AND "
                                              "d.codigo LIKE ?",
                                          {pattern}))
        if (row.groupKey)
            subgroupsByGroup[*row.groupKey].push_back(std::move(row));
    // Each group's subgroups as its own statement lists them, in the order they were added.
    for (auto& [group, subgroups] : subgroupsByGroup)
        std::sort(subgroups.begin(), subgroups.end(),
                  [](const SubgroupRow& a, const SubgroupRow& b) { return a.key < b.key; });
    const DocumentsBySubgroup documents =
        readDocuments(catalog,
                      "SELECT a.* FROM arquivos a, subdiretorios s, diretorios d WHERE a.ID_SUB = s.ID AND "
                      "s.ID_DIR = d.ID AND d.codigo LIKE ?",
                      {pattern}, DocumentOrder::ByCode);

    std::string list;
    // Groups appear in code order. A group with no subgroups, or with no usable key, still gets
    // its own line.
    dao::Recordset groups =
        catalog.query("SELECT * FROM diretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {pattern});
    for (; !groups.Eof(); groups.MoveNext()) {
        list += "<p>" + fieldText(groups, "codigo") + " - " + fieldText(groups, "descricao") + "</a><br>";
        std::optional<std::int64_t> key = joinKey(fieldValue(groups, "ID"));
        auto found = key ? subgroupsByGroup.find(*key) : subgroupsByGroup.end();
        if (found == subgroupsByGroup.end())
            continue;
        for (const SubgroupRow& subgroup : found->second)
            appendSubgroupEntry(list, subgroup, documents);
    }
    return list;
}

} // namespace qelm::viewer
