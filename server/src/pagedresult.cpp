#include <server/htmltext.h>
#include <server/pagedresult.h>

#include <charconv>
#include <vector>

namespace qelm::server {

namespace {

constexpr std::string_view kPartName = "parte=";
constexpr std::int64_t kMaxPart = 1'000'000;

// A row of catalogue text: the pages write the cells of their rows on white.
constexpr std::string_view kDataCell = "bgcolor='#FFFFFF'";

// Where the rows of the page's last table start (each at a "<tr"), and where the table ends.
struct Rows {
    std::vector<std::size_t> starts; // each row's first byte; the one after the last row: `end`
    std::size_t end = 0;             // the table's "</table>"
};

bool rowStartsAt(std::string_view page, std::size_t at) {
    return page.compare(at, 3, "<tr") == 0 && at + 3 < page.size() &&
           (page[at + 3] == '>' || page[at + 3] == ' ' || page[at + 3] == '\n' || page[at + 3] == '\r' ||
            page[at + 3] == '\t');
}

Rows rowsOf(std::string_view page) {
    Rows rows;
    const std::size_t table = page.rfind("<table");
    if (table == std::string_view::npos)
        return rows;
    rows.end = page.find("</table>", table);
    if (rows.end == std::string_view::npos)
        return {};
    for (std::size_t at = page.find("<tr", table); at < rows.end; at = page.find("<tr", at + 3))
        if (rowStartsAt(page, at))
            rows.starts.push_back(at);
    return rows;
}

std::string partAddress(std::string_view address, std::int64_t part) {
    std::string out(address);
    if (part > 1)
        out += (out.find('?') == std::string::npos ? "?" : "&") + std::string(kPartName) + std::to_string(part);
    return out;
}

std::string pager(std::string_view address, std::int64_t part, std::int64_t parts, std::int64_t first,
                  std::int64_t last, std::int64_t total) {
    // ASCII and character references only: the page is Windows-1252.
    std::string out = "<p class='claro' style='margin:8px 0'><b>Linhas " + std::to_string(first) + " a " +
                      std::to_string(last) + " de " + std::to_string(total) + "</b> (parte " + std::to_string(part) +
                      " de " + std::to_string(parts) + ")";
    if (part > 1)
        out += " &nbsp; <a class='claro' rel='prev' href='" + escapeHtml(partAddress(address, part - 1)) +
               "'>&laquo; Anterior</a>";
    if (part < parts)
        out += " &nbsp; <a class='claro' rel='next' href='" + escapeHtml(partAddress(address, part + 1)) +
               "'>Pr&oacute;xima &raquo;</a>";
    return out + "</p>\n";
}

} // namespace

WebPart webPartOf(std::string_view target) {
    const std::size_t mark = target.rfind(kPartName);
    if (mark == std::string_view::npos || mark == 0 || (target[mark - 1] != '&' && target[mark - 1] != '?'))
        return {std::string(target), 1};
    const std::string_view digits = target.substr(mark + kPartName.size());
    std::int64_t part = 1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), part);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return {std::string(target), 1};
    // "?parte=N" alone leaves the path; "&parte=N" leaves the query before it.
    return {std::string(target.substr(0, mark - 1)), part < 1 || part > kMaxPart ? 1 : part};
}

std::string pageOfRows(std::string page, std::string_view address, std::int64_t part) {
    const Rows rows = rowsOf(page);
    // A row is a row of catalogue text with the rows that follow it up to the next one (a
    // separator line); the rows before the first are the table's heading, on every part.
    std::vector<std::size_t> dataRows;
    for (std::size_t i = 0; i < rows.starts.size(); ++i) {
        const std::size_t next = i + 1 < rows.starts.size() ? rows.starts[i + 1] : rows.end;
        if (std::string_view(page).substr(rows.starts[i], next - rows.starts[i]).find(kDataCell) !=
            std::string_view::npos)
            dataRows.push_back(rows.starts[i]);
    }
    const auto total = static_cast<std::int64_t>(dataRows.size());
    if (total <= kRowsPerPart)
        return page;
    const std::int64_t parts = (total + kRowsPerPart - 1) / kRowsPerPart;
    if (part > parts)
        part = parts;
    const std::int64_t first = (part - 1) * kRowsPerPart;
    const std::int64_t last = std::min(total, first + kRowsPerPart);
    const std::size_t from = dataRows[static_cast<std::size_t>(first)];
    const std::size_t to = last < total ? dataRows[static_cast<std::size_t>(last)] : rows.end;
    const std::size_t tableEnd = rows.end + std::string_view("</table>").size();
    std::string out;
    out.reserve(from + (to - from) + (page.size() - rows.end) + 512);
    out.append(page, 0, dataRows.front());
    out.append(page, from, to - from);
    out.append("</table>\n");
    out += pager(address, part, parts, first + 1, last, total);
    out.append(page, tableEnd, std::string::npos);
    return out;
}

} // namespace qelm::server
