// Large generated pages in parts of 500 rows: the part read from the address,
// and the parts of a real materials search, which together hold the viewer's
// rows in the viewer's order and text, each with the page's heading and links.

#include <server/catalogworker.h>
#include <server/pagedresult.h>

#include <qelmcat/samplebuilder.h>
#include <viewer/catalog.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace qelm::server {
namespace {

namespace fs = std::filesystem;

// Checks two paging helpers against each other. webPartOf strips a trailing "parte" parameter from
// an address and reads its number, falling back to part 1. pageOfRows cuts a generated catalogue
// page into parts of kRowsPerPart rows. The second test builds a one-scale sample catalogue in a
// temporary folder and runs a real materials search through CatalogWorker. It then asks pageOfRows
// for every part and checks each one: same heading, same tail, correct row counts, a shared total,
// and prev/next links. Finally it checks that the parts joined in order give back the whole
// search's rows.
TEST(WebPart, ReadsTheLastParameterOnly) {
    // Each case pairs an address with the address expected once the part parameter is removed, and
    // the part expected. Cases whose number is zero, negative or too large lose the parameter but
    // fall back to part 1. Cases whose number overflows, or whose name only ends in or contains
    // "parte", keep the address untouched.
    struct Case {
        std::string target, without;
        std::int64_t part;
    } cases[] = {
        {"/tm.html?M000000000?n=0&parte=3", "/tm.html?M000000000?n=0", 3},
        {"/click/abc?parte=2", "/click/abc", 2},
        {"/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar",
         "/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar", 1},
        {"/tm.html?x=1&parte=0", "/tm.html?x=1", 1},
        {"/tm.html?x=1&parte=-2", "/tm.html?x=1", 1},
        {"/tm.html?x=1&parte=99999999999999999999", "/tm.html?x=1&parte=99999999999999999999", 1},
        {"/tm.html?x=1&parte=2000000", "/tm.html?x=1", 1},
        {"/tm.html?x=1&aparte=2", "/tm.html?x=1&aparte=2", 1},
        {"/sm.html?desc_servico=parte=2", "/sm.html?desc_servico=parte=2", 1},
    };
    for (const Case& c : cases) {
        const WebPart part = webPartOf(c.target);
        // The address is streamed on failure so the failing case can be found among the nine.
        EXPECT_EQ(part.target, c.without) << c.target;
        EXPECT_EQ(part.part, c.part) << c.target;
    }
}

// Collects the data rows of a page in document order. A data row is one whose first cell is
// centred, of class claro and on a white background, so heading and navigation rows are left out.
// The lazy ".*?" stops each match at the row's own "</tr>" rather than at the last one on the
// page. In ECMAScript syntax "." does not cross a line break, so a row split over lines is not
// found.
std::vector<std::string> dataRows(const std::string& page) {
    // Static, so the pattern is compiled once for all calls.
    static const std::regex row("<tr>   <td align='center' class='claro' bgcolor='#FFFFFF'>[^<]*</td>.*?</tr>");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back(it->str());
    return rows;
}

TEST(PageOfRows, PartsOfAMaterialsSearchHoldTheViewersRows) {
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable and end in
    // exactly those six characters.
    std::string pattern = (fs::temp_directory_path() / "pagedresult-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern;
    qelmcat::buildSample(base, 1);
    const std::string address = "/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar";
    std::string whole;
    {
        // The worker lives in its own block, so it is destroyed before the folder it reads is
        // removed below.
        CatalogWorker worker(base / viewer::kCatalogFile);
        CatalogAnswer answer = worker.navigate(address);
        ASSERT_EQ(answer.kind, CatalogAnswer::Kind::Page);
        whole = answer.page;
    }
    fs::remove_all(base);
    const std::vector<std::string> rows = dataRows(whole);
    // More than 900 rows guarantees at least two parts, so both the prev and next links get
    // exercised.
    ASSERT_GT(rows.size(), 900u) << "the sample's search for 'a' lists more than one part";

    // Ceiling division. For example, 1203 rows give (1203 + 499) / 500 = 3 parts.
    const std::int64_t parts = (static_cast<std::int64_t>(rows.size()) + kRowsPerPart - 1) / kRowsPerPart;
    std::vector<std::string> joined;
    // Everything before the first data row counts as the heading, and every part must repeat it
    // byte for byte.
    const std::string heading = whole.substr(0, whole.find(rows.front()));
    for (std::int64_t part = 1; part <= parts; ++part) {
        const std::string page = pageOfRows(whole, address, part);
        EXPECT_EQ(page.substr(0, heading.size()), heading) << "part " << part;
        EXPECT_LT(page.size(), whole.size());
        const std::vector<std::string> partRows = dataRows(page);
        // Every part holds a full part of rows except the last. For example, with 1203 rows part 3
        // holds 1203 - 2 * 500 = 203.
        EXPECT_EQ(
            static_cast<std::int64_t>(partRows.size()),
            std::min<std::int64_t>(kRowsPerPart, static_cast<std::int64_t>(rows.size()) - (part - 1) * kRowsPerPart));
        joined.insert(joined.end(), partRows.begin(), partRows.end());
        // Each part still names the total of the whole search, not its own count.
        EXPECT_NE(page.find(" de " + std::to_string(rows.size()) + "</b>"), std::string::npos) << "part " << part;
        EXPECT_EQ(page.find("rel='prev'") != std::string::npos, part > 1) << "part " << part;
        EXPECT_EQ(page.find("rel='next'") != std::string::npos, part < parts) << "part " << part;
        if (part < parts) {
            // The link to the following part is the address with its "&" escaped as "&amp;" and
            // "parte=" plus the next number appended.
            EXPECT_NE(page.find("href='" +
                                std::string("/tm.html?busca_codigo=&amp;busca_desc=a&amp;selecao=preco&amp;"
                                            "Submit=buscar&amp;parte=") +
                                std::to_string(part + 1) + "'"),
                      std::string::npos);
        }
        // The last 16 characters, which lie past every row, stay as the whole page had them.
        EXPECT_EQ(page.substr(page.size() - 16), whole.substr(whole.size() - 16)) << "the page ends as made";
    }
    // Joined in order, the parts neither lose, repeat nor reorder a row.
    EXPECT_EQ(joined, rows);
    // Asking for a part past the end returns the last part.
    EXPECT_EQ(pageOfRows(whole, address, 99), pageOfRows(whole, address, parts)) << "past the last: the last";

    // A page of at most 500 rows is sent as made.
    const std::string small = "<html><body><table><tr><td>h</td></tr><tr><td bgcolor='#FFFFFF'>a</td></tr></table>"
                              "</body></html>";
    // The small page has no row that dataRows would count, and it is returned unchanged even when
    // part 2 is asked for.
    EXPECT_EQ(pageOfRows(small, "/x", 2), small);
}

} // namespace
} // namespace qelm::server
