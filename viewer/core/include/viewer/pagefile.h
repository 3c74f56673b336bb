#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace qelm::viewer {

// The generated pages' file names in the system folder.
inline constexpr const char* kPriceTableFile = "tp.html";
inline constexpr const char* kMaterialsFile = "tm.html";
inline constexpr const char* kSearchFile = "sm.html";

// Line end inside the pages and after them.
inline constexpr std::string_view kCrLf = "\r\n";

// Writes a whole page: the text in the Windows Latin code page followed by one
// CR LF. The bytes go to a temporary file beside the page that is then renamed
// over it, so the page is either the old one or the complete new one. Throws
// ViewerError naming the file when it cannot be written. While a PageCapture
// lives on the calling thread, the bytes go into it instead and no file is touched.
void writePageFile(const std::string& path, std::string_view text);

// Keeps the pages written on the thread that made it, in memory, for as long as
// it lives (an earlier capture of the same thread is set aside meanwhile). A
// front end that answers many readers at once, each with the page of their own
// request, generates into a capture so that no reader sees another's page.
class PageCapture final {
public:
    PageCapture();
    ~PageCapture();
    PageCapture(const PageCapture&) = delete;
    PageCapture& operator=(const PageCapture&) = delete;

    // The bytes of the last page written for the path, exactly as the file would
    // hold them; nullptr when no page was written for it.
    const std::string* page(const std::string& path) const;
    // Moves the page's bytes out; empty when no page was written for the path.
    std::string take(const std::string& path);

private:
    friend void writePageFile(const std::string& path, std::string_view text);

    std::unordered_map<std::string, std::string> m_pages;
    PageCapture* m_previous = nullptr;
};

} // namespace qelm::viewer
