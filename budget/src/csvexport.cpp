/*
 * Writes a budget as semicolon-separated CSV for spreadsheets set to Brazilian conventions. The
 * output starts with a UTF-8 byte order mark, uses CRLF line ends, lists the items by group and
 * subgroup in the order budget.totals gives, and ends with rows for direct cost, BDI and total.
 * Text cells are always quoted, and numbers use a decimal comma.
 */
#include <budget/export.h>

#include <budget/error.h>

#include <ostream>

namespace qelm::budget {

namespace {

// Inner quotes are doubled; for example, =SUM("a") becomes "'=SUM(""a"")".
std::string textCell(std::string_view value) {
    std::string quoted = "\"";
    // A spreadsheet would run a cell that begins like a formula; the apostrophe keeps it text.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        quoted += '\'';
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A decimal comma and no thousands points: "1234,5", "0,05".
std::string numberCell(std::int64_t value, int places) {
    std::string text = canonicalDecimal(value, places);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

} // namespace

void writeCsv(const Budget& budget, std::ostream& out) {
    const Totals totals = budget.totals();
    const char* lineEnd = "\r\n";
    // The byte order mark makes spreadsheets read the file as UTF-8.
    out << "\xEF\xBB\xBF"
        << "grupo;subgrupo;codigo;descricao;unidade;preco;edicao;quantidade;total" << lineEnd;
    for (const GroupTotal& group : totals.groups)
        for (const SubgroupTotal& subgroup : group.subgroups)
            for (std::size_t index : subgroup.items) {
                // subgroup.items holds indexes into budget.items(), and the same index selects the
                // item's total in totals.itemTotals.
                const Item& item = budget.items()[index];
                out << textCell(group.name) << ';' << textCell(subgroup.name) << ';' << textCell(item.code) << ';'
                    << textCell(item.description) << ';' << textCell(item.unit) << ';' << numberCell(item.price, 2)
                    << ';' << textCell(budget.editionOf(item).label()) << ';'
                    << numberCell(item.quantity, kQuantityPlaces) << ';' << numberCell(totals.itemTotals[index], 2)
                    << lineEnd;
            }
    // Each summary row puts its label in the fourth column (descricao) and its amount in the ninth
    // (total).
    out << ";;;" << textCell("custo direto") << ";;;;;" << numberCell(totals.direct, 2) << lineEnd;
    out << ";;;" << textCell("BDI " + rateText(totals.rate)) << ";;;;;" << numberCell(totals.bdi, 2) << lineEnd;
    out << ";;;" << textCell("total com BDI") << ";;;;;" << numberCell(totals.total, 2) << lineEnd;
    // The stream state is checked once at the end, so a failure part-way leaves the rows already
    // written in the stream.
    if (!out)
        throw BudgetError("o CSV do orçamento não pode ser escrito");
}

} // namespace qelm::budget
