// The three additions the server makes to a generated page, and pages it leaves alone.
#include <server/pagedress.h>

#include <gtest/gtest.h>

namespace qelm::server {
namespace {

constexpr const char* kViewport = "\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
constexpr const char* kSheet = "<link rel=\"stylesheet\" href=\"/_qelm/paginas.css\">\n";

TEST(PageDress, AddsLangViewportAndStyleSheetOnly) {
    struct Case {
        std::string page;
        std::string dressed;
    };
    const std::vector<Case> cases = {
        // A price or materials page: the style after the head stays after the server's sheet.
        {"<html>\n<head>\n<title>T</title>\n</head>\n<style>.claro{}</style><body>x</body></html>",
         std::string("<html lang=\"pt-BR\">\n<head>") + kViewport + "\n<title>T</title>\n" + kSheet +
             "</head>\n<style>.claro{}</style><body>x</body></html>"},
        // The search page opens with two <html> tags: the first gets the language.
        {"\n<html>\n<html><head><title>P</title></head><body></body></html>",
         std::string("\n<html lang=\"pt-BR\">\n<html><head>") + kViewport + "<title>P</title>" + kSheet +
             "</head><body></body></html>"},
        // Upper case tags, and a language of its own kept.
        {"<HTML lang=\"en\"><HEAD></HEAD><BODY></BODY></HTML>",
         std::string("<HTML lang=\"en\"><HEAD>") + kViewport + kSheet + "</HEAD><BODY></BODY></HTML>"},
        // Without a head there is no place for the additions: the page stays as it is.
        {"<html><body>&lt;head&gt;</body></html>", "<html><body>&lt;head&gt;</body></html>"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dressedForBrowser(c.page), c.dressed) << c.page;
}

// Text of the page's body that looks like a head is not taken for one.
TEST(PageDress, LooksOnlyAtTheTopOfThePage) {
    const std::string page = "<html>" + std::string(5000, ' ') + "<head></head><body></body></html>";
    EXPECT_EQ(dressedForBrowser(page), page);
}

} // namespace
} // namespace qelm::server
