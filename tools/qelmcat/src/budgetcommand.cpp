/*
 * Runs the budget command. readOptions turns the arguments into BudgetOptions, then
 * runBudgetCommand either builds a new budget from a CSV item list priced from the catalogue or
 * loads the existing budget file together with its file stamp. It then applies a new BDI rate,
 * compares the budget's prices with the catalogue's and, with --atualizar, adopts the catalogue's
 * prices. Price notes go to the error stream. The budget is saved only when something changed, an
 * optional spreadsheet is written, and a summary with the ABC curve goes to the output stream.
 */
#include <qelmcat/budgetcommand.h>

#include <qelmcat/csv.h>
#include <qelmcat/csvdialect.h>
#include <qelmcat/error.h>

#include <budget/budgetfile.h>
#include <budget/error.h>
#include <budget/export.h>
#include <budget/pricecatalogue.h>
#include <budget/reprice.h>

#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace qelm::qelmcat {

namespace {

using budget::BudgetError;

// The parsed command line; an empty catalogue path means --catalogo was not given, which
// readOptions refuses.
struct BudgetOptions {
    std::filesystem::path budget;
    std::filesystem::path catalogue;
    std::optional<std::filesystem::path> items;
    std::optional<std::string> rate;
    std::optional<std::filesystem::path> xlsx;
    bool update = false;
};

// args[0] is the command name and args[1] the budget path. Each of --catalogo, --itens, --bdi and
// --xlsx takes the next argument as its value, --atualizar takes none, and a repeated option
// overwrites the earlier one. Example: {"orcamento", "a.orcamento", "--catalogo", "c.db",
// "--atualizar"} gives budget a.orcamento, catalogue c.db and update true.
BudgetOptions readOptions(const std::vector<std::string>& args) {
    // A second argument that begins with "--" means the budget path was left out.
    if (args.size() < 2 || args[1].starts_with("--"))
        throw BudgetError("orcamento precisa do arquivo do orçamento: qelmcat orcamento ARQ.orcamento --catalogo "
                          "ARQUIVO [--itens ITENS.csv] [--bdi PCT] [--xlsx SAIDA.xlsx] [--atualizar]");
    BudgetOptions options;
    options.budget = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--atualizar") {
            options.update = true;
            continue;
        }
        if (option != "--catalogo" && option != "--itens" && option != "--bdi" && option != "--xlsx")
            throw BudgetError("opção desconhecida: " + option);
        if (i + 1 >= args.size())
            throw BudgetError(option + " precisa de um valor");
        // The pre-increment consumes the value, so the loop does not read it again as an option.
        const std::string& value = args[++i];
        if (option == "--catalogo")
            options.catalogue = value;
        else if (option == "--itens")
            options.items = value;
        else if (option == "--bdi")
            options.rate = value;
        else
            options.xlsx = value;
    }
    if (options.catalogue.empty())
        throw BudgetError("orcamento precisa do catálogo: --catalogo ARQUIVO");
    return options;
}

// Today's local date as YYYY-MM-DD; its 10 characters and the NUL fit in the 16-byte buffer.
std::string todayIso() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Refuses a path that is missing or is no regular file, and a file larger than
// budget::kMaxFileBytes, before reading any byte; otherwise returns the whole file as raw bytes.
std::string readItemList(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw BudgetError("a lista de itens " + file.string() + " não existe");
    if (std::filesystem::file_size(file, error) > budget::kMaxFileBytes)
        throw BudgetError("a lista de itens " + file.string() + " é grande demais");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A budget of the `codigo;quantidade` lines of a CSV file (a header line "codigo;quantidade" is allowed),
// each service priced from the catalogue.
budget::Budget budgetFromItems(const std::filesystem::path& file, budget::PriceCatalogue& catalogue,
                               const std::string& name) {
    // CSV errors arrive as CatalogueError and are rethrown as BudgetError prefixed with the item
    // list's path, so the caller only has to handle BudgetError.
    std::vector<CsvRecord> records;
    try {
        records = parseCsv(csvTextAsUtf8(readItemList(file)), ';');
    } catch (const CatalogueError& error) {
        throw BudgetError(file.string() + ": " + error.what());
    }
    std::vector<budget::Item> items;
    std::map<std::string, std::size_t> lines;
    for (const CsvRecord& record : records) {
        const std::string where = file.string() + ", linha " + std::to_string(record.line) + ": ";
        // A line with nothing on it parses as one empty cell and is skipped.
        if (record.cells.size() == 1 && record.cells[0].empty())
            continue;
        if (record.line == 1 && !record.cells.empty() && (record.cells[0] == "codigo" || record.cells[0] == "código"))
            continue;
        if (record.cells.size() != 2)
            throw BudgetError(where + "esperados dois campos, codigo;quantidade");
        // The limit is checked before the item is added, so a list with kMaxItems + 1 items fails
        // at the line of the extra item.
        if (items.size() == budget::kMaxItems)
            throw BudgetError(where + "um orçamento tem no máximo " + std::to_string(budget::kMaxItems) + " itens");
        try {
            const std::int64_t quantity = budget::parseQuantity(record.cells[1]);
            budget::Item item = catalogue.item(record.cells[0], quantity);
            // Duplicates are keyed by the code lowered byte by byte, so "ABC01" and "abc01"
            // collide; the map keeps the line of the first occurrence for the message.
            std::string key = item.code;
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (const auto seen = lines.find(key); seen != lines.end())
                throw BudgetError("o serviço " + item.code + " já está na linha " + std::to_string(seen->second));
            lines.emplace(key, record.line);
            items.push_back(std::move(item));
        } catch (const BudgetError& error) {
            throw BudgetError(where + error.what());
        }
    }
    // The budget is named after the item list's target file, dated today, and carries the
    // catalogue's edition.
    return budget::Budget::fromParts(name, todayIso(), 0, {catalogue.edition()}, std::move(items));
}

// Notes on standard error: what an update changed, or what it would change.
void reportRepricing(const budget::Budget& budget, const budget::RepriceComparison& comparison, bool updated,
                     std::ostream& err) {
    // Rows with no catalogue entry or no price always get a warning that keeps the budget's price;
    // changed prices are listed one by one only when updated is set.
    for (const budget::RepriceRow& row : comparison.rows) {
        const budget::Item& item = budget.items()[row.item];
        if (row.status == budget::RepriceRow::Status::Missing || row.status == budget::RepriceRow::Status::NoPrice)
            err << "aviso: " << row.problem << "; o item fica com o preço " << budget::moneyLabel(row.budgetPrice)
                << " (" << budget.editionOf(item).label() << ")\n";
        else if (updated && row.status == budget::RepriceRow::Status::Changed)
            err << "preço atualizado: " << item.code << " " << budget::moneyLabel(row.budgetPrice) << " -> "
                << budget::moneyLabel(row.cataloguePrice) << '\n';
    }
    // When not updating, one line sums up the changes, in singular or plural form: 1 gives "item
    // tem", 3 gives "itens têm".
    if (!updated && comparison.changed > 0)
        err << "aviso: " << comparison.changed << (comparison.changed == 1 ? " item tem" : " itens têm")
            << " outro preço no catálogo (" << comparison.edition.label()
            << "); total com os preços do catálogo: " << budget::moneyLabel(comparison.catalogueTotals.total)
            << "; use --atualizar para adotá-los\n";
}

// Prints the direct cost, the BDI rate and the total. It then prints one line per ABC-curve row
// with the class letter, code, row total, accumulated share and description.
void printSummary(const budget::Budget& budget, std::ostream& out) {
    const budget::Totals totals = budget.totals();
    out << "custo direto: " << budget::moneyLabel(totals.direct) << '\n';
    out << "BDI: " << budget::rateText(totals.rate) << '\n';
    out << "total: " << budget::moneyLabel(totals.total) << '\n';
    for (const budget::AbcRow& row : budget::abcCurve(budget.items(), totals)) {
        const budget::Item& item = budget.items()[row.item];
        out << budget::abcLetter(row.abcClass) << ' ' << item.code << ' ' << budget::moneyLabel(row.total) << ' '
            << budget::rateText(row.accumulated) << ' ' << item.description << '\n';
    }
}

} // namespace

// The order matters: the rate is parsed first, then the catalogue is opened, then the budget is
// built or loaded, then changed and compared, and finally saved, exported and summarised.
void runBudgetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const BudgetOptions options = readOptions(args);
    // Read first, so that a bad rate is told before anything is opened.
    const std::int64_t rate = options.rate ? budget::parseRate(*options.rate) : 0;
    budget::PriceCatalogue catalogue(options.catalogue);
    budget::Budget budget;
    std::optional<budget::FileStamp> stamp;
    bool changed = false;
    // With --itens an existing budget file is not read; the new budget is marked changed, so it is
    // saved over options.budget with no stamp. It is named after the path's stem, e.g.
    // "obra.orcamento" gives "obra".
    if (options.items) {
        budget = budgetFromItems(*options.items, catalogue, options.budget.stem().string());
        changed = true;
    } else {
        // Without --itens the budget must already exist; the stamp read at load time is handed to
        // saveBudget later.
        std::error_code error;
        if (!std::filesystem::exists(options.budget, error))
            throw BudgetError("o orçamento " + options.budget.string() + " não existe; para criá-lo, use --itens");
        budget::FileStamp read;
        budget = budget::loadBudget(options.budget, &read);
        stamp = read;
    }
    // A --bdi equal to the budget's current rate is not a change, so on its own it does not cause
    // a save.
    if (options.rate && rate != budget.rate()) {
        budget.setRate(rate);
        changed = true;
    }
    const budget::RepriceComparison comparison = budget::compareWithCatalogue(budget, catalogue);
    // Prices are updated only when --atualizar was given and the comparison reports something to
    // adopt.
    const bool update = options.update && comparison.needsUpdate(budget);
    if (update) {
        budget::updatePrices(budget, comparison);
        changed = true;
    }
    // The comparison was computed before updatePrices, so the report shows the old and new prices.
    // It is passed the flag as given, not whether an update happened.
    reportRepricing(budget, comparison, options.update, err);
    // The date is set to today only when the budget is saved.
    if (changed) {
        budget.setDate(todayIso());
        budget::saveBudget(budget, options.budget, stamp);
    }
    // The spreadsheet is written from the budget in memory, also when nothing changed or was
    // saved.
    if (options.xlsx)
        budget::writeXlsx(budget, *options.xlsx);
    printSummary(budget, out);
}

} // namespace qelm::qelmcat
