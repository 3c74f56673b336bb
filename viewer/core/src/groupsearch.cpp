/*
 * Lists, as an HTML fragment, every subgroup whose own description or whose group's description
 * holds the search words, under a heading per group. Subgroups and their group names are read in
 * one statement, then their documents in a second. Each subgroup's entries follow in a fixed
 * order: specifications, other documents, price table, materials table, drawings. Links use the
 * tree's tag forms: a document path under the arvore folder, "*" and a price code, or "#" and a
 * subgroup code.
 */
#include <viewer/acentdecoder.h>
#include <viewer/catalog.h>
#include <viewer/groupsearch.h>
#include <viewer/htmlattribute.h>
#include <viewer/text.h>

#include <shell/folders.h>
#include <text/lettercase.h>

namespace qelm::viewer {

namespace {

// Indents of 12 and 25 non-breaking spaces, built once during static initialisation.
const std::string kIndent12 = [] {
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += "&nbsp;";
    return s;
}();
const std::string kIndent25 = [] {
    std::string s;
    for (int i = 0; i < 25; ++i)
        s += "&nbsp;";
    return s;
}();

// Gives the number of subgroups in the catalogue, or 0 when the count cannot be read.
std::size_t subgroupCount(Catalog& catalog) {
    dao::Recordset rows = catalog.query("SELECT count(*) AS total FROM subdiretorios");
    std::optional<double> total = fieldNumber(rows, "total");
    return total ? static_cast<std::size_t>(*total) : 0;
}

} // namespace

// The type is matched with exact case, unlike the document kind. An unlisted type gets the plain
// page icon.
const char* documentIcon(const std::string& type) {
    if (type == "CM")
        return "page_cm.gif";
    if (type == "TP")
        return "page_tp.gif";
    if (type == "MP")
        return "page_mp.gif";
    return "page.gif";
}

// caminho and nome are joined with no separator between them, under the arvore folder of cAppPath,
// and the result is quoted for an attribute.
std::string GroupSearch::documentLink(const std::string& caminho, const std::string& nome) const {
    return quotedAttribute(m_context.cAppPath + "arvore" + shell::kDirSep + caminho + nome);
}

// Decodes the escapes, upper-cases the words and turns "+" into spaces, then writes the result
// back into cDescSearch for the caller. For example, "tubo+de" becomes "TUBO DE".
std::string GroupSearch::SearchDesc(std::string& cDescSearch) {
    std::string words = ConvertAcentHexToDec(cDescSearch);
    words = text::replaceAll(qelm::text::upperCase(words), "+", " ");
    cDescSearch = words;
    return searchDescInSets(words);
}

// The same statement and order, with each subgroup's row and price list read
// along, then the documents of every subgroup found in one statement.
std::string GroupSearch::searchDescInSets(const std::string& words) {
    // The words may fall anywhere in either description; the same pattern fills both placeholders.
    const std::string pattern = "*" + words + "*";
    // Filled by eachRow in step with readSubgroups, so groups[i] is the group of subgroups[i].
    std::vector<std::pair<std::string, std::string>> groups; // code and name of each row's group
    std::vector<SubgroupRow> subgroups = readSubgroups(
        m_context.catalog,
        std::string("select d.codigo as grupo,d.descricao as desc_grupo,s.*, ") + kFirstPriceColumn +
            " from diretorios d, subdiretorios s where d.id = s.id_dir and (d.descricao like ? or s.descricao like ?)"
            "  order by d.codigo, s.codigo",
        {pattern, pattern}, [&groups](const dao::Recordset& rs) {
            groups.emplace_back(fieldText(rs, "grupo"), fieldText(rs, "desc_grupo"));
        });
    // No match gives an empty string, not an empty list.
    if (subgroups.empty())
        return {};
    // Words that match most subgroups (a word of every name): reading every document once costs
    // less than matching the words against each subgroup a second time.
    const bool most = 2 * subgroups.size() >= subgroupCount(m_context.catalog);
    const DocumentsBySubgroup documents =
        most ? readDocuments(m_context.catalog, "SELECT * FROM arquivos", {}, DocumentOrder::ByCode)
             : readDocuments(m_context.catalog,
                             "SELECT a.* FROM arquivos a, diretorios d, subdiretorios s WHERE a.ID_SUB = s.ID AND "
                             "d.id = s.id_dir AND (d.descricao like ? or s.descricao like ?)",
                             {pattern, pattern}, DocumentOrder::ByCode);

    // Room for the whole list at once: a list of every subgroup runs to megabytes, and growing it
    // step by step would copy it again and again.
    std::size_t documentCount = 0;
    for (const auto& [subgroup, docs] : documents)
        documentCount += docs.size();
    std::string list;
    // The figure of 512 bytes per subgroup and per document is an estimate, not a bound.
    list.reserve(512 * subgroups.size() + 512 * documentCount);
    std::string lastGroup;
    for (std::size_t i = 0; i < subgroups.size(); ++i) {
        const auto& [group, groupName] = groups[i];
        // Rows come ordered by group code, so a heading is written whenever the code changes.
        if (group != lastGroup) {
            lastGroup = group;
            list.append("<p>").append(group).append(" - ").append(groupName).append("</a><br>");
        }
        const SubgroupRow& sub = subgroups[i];
        list.append("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>").append(sub.codigo).append(" - ");
        list.append(sub.descricao).append("</b><br>");
        appendSubgroupEntries(list, sub, documents);
    }
    list += "</p>";
    return list;
}

void GroupSearch::appendSubgroupEntries(std::string& list, const SubgroupRow& subgroup,
                                        const DocumentsBySubgroup& documents) const {
    const std::string images = quotedAttribute(m_context.cAppPath + "imagens" + shell::kDirSep);
    // Documents with no type fall in none of the parts below and are left out.
    const std::vector<DocumentRow>& docs = documentsOf(documents, subgroup);
    auto link = [&](const char* icon, const DocumentRow& doc) {
        list.append(kIndent12).append("<img src='").append(images).append(icon);
        list.append("' width='19' height='16'><a class='busca' href='").append(documentLink(doc.caminho, doc.nome));
        list.append("'>").append(doc.descricao).append("</a><br>");
    };
    for (const DocumentRow& doc : docs)
        if (doc.kind == DocumentKind::Spec)
            link("page_et.gif", doc);
    for (const DocumentRow& doc : docs)
        if (doc.kind == DocumentKind::Other)
            link(documentIcon(doc.tipo), doc);
    if (subgroup.firstPrice) {
        list.append(kIndent12).append("<img src='").append(images).append("page_tp.gif");
        list.append("' width='19' height='16'><a class='busca' href='")
            .append(quotedAttribute("*" + *subgroup.firstPrice));
        list.append("'>Tabela de Preços</a><br>");
    }
    // Only a materiais value of exactly 1 adds the link; null or any other number adds none.
    if (subgroup.materiais == 1.0) {
        list.append(kIndent12).append("<img src='").append(images).append("page_tp.gif");
        list.append("' width='19' height='16'><a class='busca' href='").append(quotedAttribute("#" + subgroup.codigo));
        list.append("'>Tabela de Materiais</a><br>");
    }
    // The drawings folder heading is written once, before the first drawing, and not at all for a
    // subgroup without drawings.
    bool heading = false;
    for (const DocumentRow& doc : docs) {
        if (doc.kind != DocumentKind::Drawing)
            continue;
        if (!heading)
            list.append(kIndent12)
                .append("<img src='")
                .append(images)
                .append("folderopen.gif")
                .append("' width='19' height='16'>Desenhos Padrão<br>");
        heading = true;
        list.append("<font size='1'>").append(kIndent25).append("<img src='").append(images).append("page_dp.gif");
        list.append("' width='19' height='16'><a class='busca' href='").append(documentLink(doc.caminho, doc.nome));
        list.append("'>").append(doc.descricao).append("</a></font><br>");
    }
}

} // namespace qelm::viewer
