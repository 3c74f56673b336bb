/*
 * Writes a budget as an XLSX workbook with libxlsxwriter. The "Orçamento" sheet lists groups,
 * subgroups and items with live formulas for item totals, subtotals and BDI, and the "Curva ABC"
 * sheet refers back to it. SheetWriter must write the budget sheet first, because that pass
 * records each item's row and the direct-cost cell the ABC sheet uses. Each formula carries its
 * cent result from Totals as its cached value when the options ask for it. writeXlsx builds the
 * file beside its target and renames it into place; xlsxBytes builds it in an anonymous memory
 * file and returns its bytes.
 */
#include <budget/export.h>

#include <budget/error.h>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::budget {

namespace {

// Zero-based rows and columns, as libxlsxwriter counts them; A1 names in formulas.
std::string cell(char column, lxw_row_t row) {
    // For example, cell('G', 4) gives "G5". Only single-letter columns can be named.
    return std::string(1, column) + std::to_string(row + 1);
}

double reais(Cents cents) {
    // For example, 17340 cents gives 173.4.
    return static_cast<double>(cents) / 100.0;
}

class SheetWriter final {
public:
    // Totals are computed once here, so item rows, subtotals and the ABC curve all come from one
    // snapshot of the budget.
    SheetWriter(lxw_workbook* workbook, const Budget& budget, const XlsxOptions& options)
        : m_workbook(workbook), m_budget(budget), m_options(options), m_totals(budget.totals()) {
        m_bold = workbook_add_format(workbook);
        format_set_bold(m_bold);
        m_money = workbook_add_format(workbook);
        format_set_num_format(m_money, "#,##0.00");
        m_boldMoney = workbook_add_format(workbook);
        format_set_num_format(m_boldMoney, "#,##0.00");
        format_set_bold(m_boldMoney);
        m_quantity = workbook_add_format(workbook);
        // Shows two to four decimals, matching the four fixed places of a quantity.
        format_set_num_format(m_quantity, "#,##0.00##");
        m_percent = workbook_add_format(workbook);
        format_set_num_format(m_percent, "0.00%");
    }

    void write() {
        writeBudgetSheet();
        writeAbcSheet();
    }

private:
    void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& value,
              lxw_format* format = nullptr) {
        // A string cell whatever the text: libxlsxwriter never reads a string as a formula.
        check(worksheet_write_string(sheet, row, column, value.c_str(), format));
    }

    void formula(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& expression, double value,
                 lxw_format* format) {
        // The value goes in only as the cached result; the formula is what the spreadsheet
        // evaluates.
        check(worksheet_write_formula_num(sheet, row, column, expression.c_str(), format,
                                          m_options.cachedResults ? value : 0.0));
    }

    static void check(lxw_error error) {
        // Every write goes through here, so the first libxlsxwriter error ends the export as a
        // BudgetError, and writeWorkbook then closes the workbook.
        if (error != LXW_NO_ERROR)
            throw BudgetError(lxw_strerror(error));
    }

    void writeBudgetSheet() {
        lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, "Orçamento");
        worksheet_set_column(sheet, 0, 0, 10, nullptr);
        worksheet_set_column(sheet, 1, 1, 60, nullptr);
        worksheet_set_column(sheet, 2, 2, 9, nullptr);
        worksheet_set_column(sheet, 3, 6, 16, nullptr);
        text(sheet, 0, 0, m_budget.name().empty() ? "Orçamento" : m_budget.name(), m_bold);
        text(sheet, 1, 0, "Data");
        text(sheet, 1, 1, m_budget.date());
        const char* headings[] = {"Código",          "Descrição",  "Unidade",   "Preço unitário (R$)",
                                  "Edição do preço", "Quantidade", "Total (R$)"};
        for (lxw_col_t c = 0; c < 7; ++c)
            text(sheet, 3, c, headings[c], m_bold);
        // Headings sit on row 3, so items start on row 4, shown as row 5.
        lxw_row_t row = 4;
        const lxw_row_t firstRow = row;
        for (const GroupTotal& group : m_totals.groups) {
            const lxw_row_t groupFirst = row;
            text(sheet, row, 0, group.code, m_bold);
            // The row advances only after the second cell, so code and name share one row.
            text(sheet, row++, 1, group.name, m_bold);
            for (const SubgroupTotal& subgroup : group.subgroups) {
                text(sheet, row, 0, subgroup.code, m_bold);
                text(sheet, row++, 1, subgroup.name);
                const lxw_row_t itemsFirst = row;
                for (std::size_t index : subgroup.items)
                    writeItem(sheet, row++, index);
                text(sheet, row, 1, "Subtotal " + subgroup.code, m_bold);
                // SUBTOTAL leaves out the SUBTOTAL cells inside its range: a group sums its items once.
                formula(sheet, row, 6, "=SUBTOTAL(9," + cell('G', itemsFirst) + ":" + cell('G', row - 1) + ")",
                        reais(subgroup.subtotal), m_boldMoney);
                ++row;
            }
            text(sheet, row, 1, "Subtotal do grupo " + group.code, m_bold);
            // The group's range takes in its heading, subgroup headings, items and subgroup
            // subtotals; text cells add nothing, and the nested SUBTOTALs are skipped.
            formula(sheet, row, 6, "=SUBTOTAL(9," + cell('G', groupFirst) + ":" + cell('G', row - 1) + ")",
                    reais(group.subtotal), m_boldMoney);
            ++row;
        }
        // With no groups the range stays G5:G5 instead of ending above where it starts.
        const lxw_row_t lastRow = row == firstRow ? firstRow : row - 1;
        // Leaves one blank row before the totals.
        ++row;
        // Kept for the BDI formulas here and the share formulas on the ABC sheet.
        m_directCell = cell('G', row);
        text(sheet, row, 1, "Custo direto", m_bold);
        formula(sheet, row, 6, "=SUBTOTAL(9," + cell('G', firstRow) + ":" + cell('G', lastRow) + ")",
                reais(m_totals.direct), m_boldMoney);
        const lxw_row_t bdiRow = row + 1;
        text(sheet, bdiRow, 1, "BDI", m_bold);
        // For example, a rate of 2235 is stored as 0.2235 and shown as 22.35 %. The BDI formula
        // reads this cell, so editing the rate recomputes the sheet.
        check(worksheet_write_number(sheet, bdiRow, 5, static_cast<double>(m_totals.rate) / 10000.0, m_percent));
        // Rounding to two places matches the cent rounding of the BDI in computeTotals.
        formula(sheet, bdiRow, 6, "=ROUND(" + m_directCell + "*" + cell('F', bdiRow) + ",2)", reais(m_totals.bdi),
                m_boldMoney);
        text(sheet, bdiRow + 1, 1, "Total com BDI", m_bold);
        formula(sheet, bdiRow + 1, 6, "=" + m_directCell + "+" + cell('G', bdiRow), reais(m_totals.total), m_boldMoney);
    }

    void writeItem(lxw_worksheet* sheet, lxw_row_t row, std::size_t index) {
        const Item& item = m_budget.items()[index];
        text(sheet, row, 0, item.code);
        text(sheet, row, 1, item.description);
        text(sheet, row, 2, item.unit);
        check(worksheet_write_number(sheet, row, 3, reais(item.price), m_money));
        text(sheet, row, 4, m_budget.editionOf(item).label());
        // Four fixed places: 12,345,000 is written as 1234.5.
        check(worksheet_write_number(sheet, row, 5, static_cast<double>(item.quantity) / 10000.0, m_quantity));
        formula(sheet, row, 6, "=ROUND(" + cell('F', row) + "*" + cell('D', row) + ",2)",
                reais(m_totals.itemTotals[index]), m_money);
        // Items are written in group order, not index order, so the vector must cover every index
        // before one is assigned. After the first call this resize changes nothing.
        m_itemRows.resize(m_budget.items().size());
        m_itemRows[index] = row;
    }

    void writeAbcSheet() {
        lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, "Curva ABC");
        worksheet_set_column(sheet, 1, 1, 10, nullptr);
        worksheet_set_column(sheet, 2, 2, 60, nullptr);
        worksheet_set_column(sheet, 3, 5, 16, nullptr);
        const char* headings[] = {"Classe", "Código", "Descrição", "Total (R$)", "Participação", "Acumulado"};
        for (lxw_col_t c = 0; c < 6; ++c)
            text(sheet, 0, c, headings[c], m_bold);
        // For example, "G12" becomes 'Orçamento'!$G$12, so the reference stays fixed on every row.
        const std::string direct = "'Orçamento'!$" + m_directCell.substr(0, 1) + "$" + m_directCell.substr(1);
        lxw_row_t row = 1;
        // Rows come in ABC order; m_itemRows maps each one back to its row on the budget sheet.
        for (const AbcRow& abc : abcCurve(m_budget.items(), m_totals)) {
            const Item& item = m_budget.items()[abc.item];
            text(sheet, row, 0, std::string(1, abcLetter(abc.abcClass)));
            text(sheet, row, 1, item.code);
            text(sheet, row, 2, item.description);
            formula(sheet, row, 3, "='Orçamento'!" + cell('G', m_itemRows[abc.item]), reais(abc.total), m_money);
            // An empty budget has a direct cost of 0, so the share formula returns 0 instead of
            // dividing.
            formula(sheet, row, 4, "=IF(" + direct + "=0,0," + cell('D', row) + "/" + direct + ")",
                    static_cast<double>(abc.share) / 10000.0, m_percent);
            // A running sum from E2 down to this row, so the accumulated share follows edits in
            // the sheet.
            formula(sheet, row, 5, "=SUM($E$2:" + cell('E', row) + ")", static_cast<double>(abc.accumulated) / 10000.0,
                    m_percent);
            ++row;
        }
    }

    lxw_workbook* m_workbook;
    const Budget& m_budget;
    const XlsxOptions& m_options;
    Totals m_totals;
    std::vector<lxw_row_t> m_itemRows;
    std::string m_directCell;
    lxw_format* m_bold = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_boldMoney = nullptr;
    lxw_format* m_quantity = nullptr;
    lxw_format* m_percent = nullptr;
};

void writeWorkbook(const Budget& budget, const std::filesystem::path& file, char* partsFolder,
                   const XlsxOptions& options) {
    lxw_workbook_options workbookOptions{};
    workbookOptions.tmpdir = partsFolder;
    // A null tmpdir leaves libxlsxwriter's temporary parts in its default folder.
    lxw_workbook* workbook = workbook_new_opt(file.c_str(), &workbookOptions);
    if (!workbook)
        throw BudgetError("o arquivo não pode ser criado");
    try {
        // The workbook is closed on any exception so its memory and open file are released before
        // the error propagates.
        SheetWriter(workbook, budget, options).write();
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    // The file is assembled and written at close, so its result decides success as much as the
    // sheet writes do.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw BudgetError(lxw_strerror(closed));
}

} // namespace

void writeXlsx(const Budget& budget, const std::filesystem::path& file, const XlsxOptions& options) {
    // Written beside and renamed, so that a failure leaves an earlier spreadsheet as it was.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // For example, /x/obra.xlsx is built as /x/.obra.xlsx.parcial, in the same folder, so the
    // rename stays within one file system.
    const std::filesystem::path temporary = folder / ("." + file.filename().string() + ".parcial");
    try {
        writeWorkbook(budget, temporary, nullptr, options);
    } catch (const BudgetError& error) {
        // A removal error is ignored so that the write error is the one reported.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw BudgetError("a planilha " + file.string() + " não pode ser gravada: " + error.what());
    }
    std::error_code error;
    // Replaces any existing file at the target in one step.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw BudgetError("a planilha " + file.string() + " não pode ser gravada: " + error.message());
    }
}

std::string xlsxBytes(const Budget& budget, const XlsxOptions& options) {
    // The workbook goes into a file in memory, its parts into the memory file system: nothing on disk.
    const int fd = ::memfd_create("orcamento.xlsx", MFD_CLOEXEC);
    if (fd < 0)
        throw BudgetError(std::string("a planilha não pode ser criada: ") + std::strerror(errno));
    std::string bytes;
    try {
        std::error_code error;
        std::string parts = "/dev/shm";
        // The /proc/self/fd path lets libxlsxwriter open the memory file by name. /dev/shm is used
        // for its parts only when that folder exists.
        writeWorkbook(budget, "/proc/self/fd/" + std::to_string(fd),
                      std::filesystem::is_directory(parts, error) ? parts.data() : nullptr, options);
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            throw BudgetError(std::string("a planilha não pode ser lida: ") + std::strerror(errno));
        // Taken after the workbook is closed, so the size covers the whole file.
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            // pread can return fewer bytes than asked, so reading repeats from where it stopped; 0
            // or an error is a failure.
            const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (got <= 0)
                throw BudgetError("a planilha não pode ser lida");
            done += static_cast<std::size_t>(got);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return bytes;
}

} // namespace qelm::budget
