#include "pdftext.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string_view>

namespace qelm::fulltext {

namespace {

// poppler reports every fault of a damaged file on standard error; the indexer names the
// file in one warning instead.
void ignorePopplerMessage(const std::string&, void*) {}

// An empty PDF that poppler reads without complaint.
constexpr std::string_view kEmptyPdf = "%PDF-1.4\n"
                                       "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                       "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                                       "trailer << /Size 3 /Root 1 0 R >>\n%%EOF\n";

// poppler sets up its global state (the font configuration among it) when the first
// document opens and drops it when the last one closes; that set-up costs more than
// reading a small document. One document kept open for the life of the process keeps it.
void preparePoppler() {
    static std::once_flag once;
    static std::unique_ptr<poppler::document> keeper;
    std::call_once(once, [] {
        poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
        keeper.reset(poppler::document::load_from_raw_data(kEmptyPdf.data(), static_cast<int>(kEmptyPdf.size())));
    });
}

} // namespace

PdfText pdfPageTexts(const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
    preparePoppler();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked())
        return {};
    std::vector<std::string> pages;
    const int count = document->pages();
    pages.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) {
            pages.emplace_back();
            continue;
        }
        poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
        pages.emplace_back(utf8.begin(), utf8.end());
        if (std::chrono::steady_clock::now() >= deadline)
            return {std::nullopt, true};
    }
    return {std::move(pages), false};
}

} // namespace qelm::fulltext
