#include <server/pagedress.h>

#include <text/lettercase.h>

namespace qelm::server {

namespace {

// Where a tag starts in the page's head (the viewer writes it within its first lines), or npos.
std::size_t tagAt(const std::string& lowered, std::string_view tag) {
    constexpr std::size_t kHeadZone = 4096;
    const std::size_t at = lowered.find(tag);
    return at < kHeadZone ? at : std::string::npos;
}

} // namespace

std::string dressedForBrowser(std::string page) {
    const std::string lowered = text::asciiLowerCase(std::string_view(page).substr(0, 4096));
    const std::size_t html = tagAt(lowered, "<html");
    const std::size_t head = tagAt(lowered, "<head>");
    const std::size_t headEnd = tagAt(lowered, "</head>");
    if (html == std::string::npos || head == std::string::npos || headEnd == std::string::npos || head > headEnd)
        return page;
    const std::size_t htmlEnd = lowered.find('>', html);
    // From the end backwards, so the earlier places keep their offsets.
    page.insert(headEnd, std::string("<link rel=\"stylesheet\" href=\"") + kPageStyleSheet + "\">\n");
    page.insert(head + 6, "\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    if (lowered.substr(html, htmlEnd - html).find(" lang=") == std::string::npos)
        page.insert(html + 5, " lang=\"pt-BR\"");
    return page;
}

} // namespace qelm::server
