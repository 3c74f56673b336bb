/*
 * Builds the service search's HTML lists with a separate catalog query for each group, subgroup
 * and document list. searchCodeByStatement picks groups or subgroups from the characters of a
 * code, and searchDescByStatement picks them from words matched against group and subgroup
 * descriptions. Both hand each subgroup to listSubFiles, which appends its documents, price and
 * materials links and standard drawings in a fixed order. A code search always ends with a closing
 * paragraph tag; a word search with no match returns an empty string.
 */
#include "searchbystatement.h"

#include <viewer/acentdecoder.h>
#include <viewer/catalog.h>
#include <viewer/groupsearch.h>
#include <viewer/htmlattribute.h>
#include <viewer/text.h>

#include <shell/folders.h>
#include <text/lettercase.h>

#include <charconv>
#include <cstdint>

namespace qelm::viewer::reference {

namespace {

// Repeats the non-breaking space entity count times, so a count of zero or less gives an empty
// string.
std::string spaces(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "&nbsp;";
    return s;
}

// Document lines are indented by 12 spaces, and standard drawings under their heading by 25.
const std::string kIndent12 = spaces(12);
const std::string kIndent25 = spaces(25);
// Opens the bold tag that each subgroup line closes after its description.
constexpr const char* kSubgroupIndent = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>";

// The subgroup key as the statements compare it: a number when the text is one.
com::Variant keyValue(const std::string& id) {
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    // Only text that parses in full becomes a number: "10" gives 10, while "10a", a value past the
    // 32-bit range and an empty string stay text.
    if (error == std::errc() && end == id.data() + id.size() && !id.empty())
        return number;
    return id;
}

// A document's line: its picture and its link.
std::string documentLine(const PageContext& context, const std::string& images, const char* icon,
                         const dao::Recordset& rows) {
    // Reads the current row of rows, so the caller must use it before MoveNext. The href comes
    // from GroupSearch::documentLink, given the row's caminho and nome fields.
    return "<img src='" + images + icon + "' width='19' height='16'><a class='busca' href='" +
           GroupSearch(context).documentLink(fieldText(rows, "caminho"), fieldText(rows, "nome")) + "'>" +
           fieldText(rows, "descricao") + "</a>";
}

// The entries of one subgroup, given its ID (as text) and its code.
std::string listSubFiles(const PageContext& context, const std::string& id, const std::string& code) {
    Catalog& catalog = context.catalog;
    const std::string images = quotedAttribute(context.cAppPath + "imagens" + shell::kDirSep);
    const com::Variant key = keyValue(id);
    std::string list;

    // ET documents come first, then every type other than DP and ET, each set sorted by code. The
    // recordset is closed before it is reassigned to the next query.
    dao::Recordset rows =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? AND tipo='ET' ORDER BY codigo ASC", {key});
    for (; !rows.Eof(); rows.MoveNext())
        list += kIndent12 + documentLine(context, images, "page_et.gif", rows) + "<br>";
    rows.Close();

    rows =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC", {key});
    // The icon follows each document's tipo.
    for (; !rows.Eof(); rows.MoveNext())
        list += kIndent12 + documentLine(context, images, documentIcon(fieldText(rows, "tipo")), rows) + "<br>";
    rows.Close();

    // The price link appears when some price code shares the subgroup code's first four characters
    // and is not that prefix plus 00. For 010100 the pattern is 0101* with 010100 left out, so the
    // link names the first remaining row, such as *010101.
    std::string prefix = text::left(code, 4);
    rows =
        catalog.query("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?", {prefix + "*", prefix + "00"});
    if (!rows.Eof())
        list += kIndent12 + "<img src='" + images + "page_tp.gif" + "' width='19' height='16'><a class='busca' href='" +
                quotedAttribute("*" + fieldText(rows, "codigo")) + "'>Tabela de Preços</a><br>";
    rows.Close();

    rows = catalog.query("SELECT * FROM subdiretorios WHERE ID=?", {key});
    // fieldNumber yields an optional, so a null materiais never equals 1.0: subgroups with 0 or
    // null get no materials link. The link carries the subgroup's own code after '#'.
    if (!rows.Eof() && fieldNumber(rows, "materiais") == 1.0)
        list += kIndent12 + "<img src='" + images + "page_tp.gif" + "' width='19' height='16'><a class='busca' href='" +
                quotedAttribute("#" + fieldText(rows, "codigo")) + "'>Tabela de Materiais</a><br>";
    rows.Close();

    rows = catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? AND tipo='DP' ORDER BY codigo ASC", {key});
    // The heading is written once, and only when at least one DP document exists. Its drawings
    // follow in smaller type at the deeper indent.
    if (!rows.Eof())
        list += kIndent12 + "<img src='" + images + "folderopen.gif" + "' width='19' height='16'>Desenhos Padrão<br>";
    for (; !rows.Eof(); rows.MoveNext())
        list += "<font size='1'>" + kIndent25 + documentLine(context, images, "page_dp.gif", rows) + "</font><br>";
    rows.Close();
    return list;
}

std::string subgroupEntry(const PageContext& context, const dao::Recordset& subgroup) {
    // The subgroup's ID goes to listSubFiles as text, and keyValue turns it back into a number for
    // the statements.
    std::string code = fieldText(subgroup, "codigo");
    return kSubgroupIndent + code + " - " + fieldText(subgroup, "descricao") + "</b><br>" +
           listSubFiles(context, fieldText(subgroup, "ID"), code);
}

} // namespace

std::string searchCodeByStatement(const PageContext& context, const std::string& code) {
    Catalog& catalog = context.catalog;
    // The first two characters are the group and the next two the subgroup part: "0102" gives
    // group 01 and sub 02. Anything past the fourth character is ignored.
    std::string group = text::mid(code, 1, 2);
    std::string sub = text::mid(code, 3, 2);
    // Only subgroup parts 01 to 09 (and a lone 0) are looked up as subgroups.
    if (sub == "00" || (!sub.empty() && sub[0] != '0'))
        sub.clear();

    std::string list;
    // With a subgroup part, every subgroup whose code starts with group plus sub is listed in its
    // own paragraph, each under its group's line. For example, "020" searches 020* and "0102"
    // searches 0102*.
    if (!sub.empty()) {
        dao::Recordset subgroups =
            catalog.query("SELECT * FROM subdiretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {group + sub + "*"});
        for (; !subgroups.Eof(); subgroups.MoveNext()) {
            list += "<p>";
            dao::Recordset parent =
                catalog.query("SELECT * FROM diretorios WHERE ID = ?", {fieldValue(subgroups, "ID_DIR")});
            // A subgroup whose group is missing is listed without a group line.
            if (!parent.Eof())
                list += fieldText(parent, "codigo") + " - " + fieldText(parent, "descricao") + "</a><br>";
            list += subgroupEntry(context, subgroups);
            parent.Close();
        }
        subgroups.Close();
    } else if (!group.empty()) {
        // Otherwise each group whose code starts with the group part gets one paragraph holding
        // all its subgroups. An empty group part lists nothing, leaving only the closing tag.
        dao::Recordset groups =
            catalog.query("SELECT * FROM diretorios WHERE codigo LIKE ? ORDER BY codigo ASC", {group + "*"});
        for (; !groups.Eof(); groups.MoveNext()) {
            list += "<p>" + fieldText(groups, "codigo") + " - " + fieldText(groups, "descricao") + "</a><br>";
            dao::Recordset subgroups =
                catalog.query("SELECT * FROM subdiretorios WHERE ID_DIR = ?", {fieldValue(groups, "ID")});
            for (; !subgroups.Eof(); subgroups.MoveNext())
                list += subgroupEntry(context, subgroups);
            subgroups.Close();
        }
        groups.Close();
    }
    return list + "</p>";
}

std::string searchDescByStatement(const PageContext& context, const std::string& formWords) {
    std::string decoded = formWords;
    // Accent escapes from the form are turned into characters, the text is upper-cased and each
    // '+' becomes a space. So "de+terra" becomes DE TERRA, which is matched anywhere in either
    // description.
    const std::string words = text::replaceAll(qelm::text::upperCase(ConvertAcentHexToDec(decoded)), "+", " ");
    dao::Recordset rows =
        context.catalog.query("select d.codigo as grupo,s.codigo as sub,d.descricao as desc_grupo,"
                              "s.descricao as desc_sub,d.id as id_grupo, s.id as id_sub "
                              "from diretorios d, "
                              "subdiretorios s where d.id = s.id_dir and (d.descricao like ? or s.descricao like ?)  "
                              "order by d.codigo, s.codigo",
                              {"*" + words + "*", "*" + words + "*"});
    // With no match the result is empty, without the closing paragraph tag that the code search
    // always appends.
    if (rows.Eof())
        return {};

    std::string list;
    std::string lastGroup;
    for (; !rows.Eof(); rows.MoveNext()) {
        std::string group = fieldText(rows, "grupo");
        // Rows are sorted by group code, so each group's line is written once, just before its
        // first subgroup.
        if (group != lastGroup) {
            lastGroup = group;
            list += "<p>" + group + " - " + fieldText(rows, "desc_grupo") + "</a><br>";
        }
        std::string sub = fieldText(rows, "sub");
        list += std::string(kSubgroupIndent) + sub + " - " + fieldText(rows, "desc_sub") + "</b><br>";
        list += listSubFiles(context, fieldText(rows, "id_sub"), sub);
    }
    rows.Close();
    return list + "</p>";
}

} // namespace qelm::viewer::reference
