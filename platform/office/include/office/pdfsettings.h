#pragma once

#include <string>

namespace qelm::office {

// What PublishRange takes.
inline constexpr int kPdfCurrentPage = 1;
inline constexpr int kPdfWholeDocument = 2;

// How the drawing program publishes a document as PDF.
class PdfSettings final {
public:
    // Embed the standard base fonts too, not only the others.
    bool EmbedBaseFonts() const { return m_embedBaseFonts; }
    void setEmbedBaseFonts(bool embed) { m_embedBaseFonts = embed; }
    // kPdfCurrentPage or kPdfWholeDocument; anything else is error 5.
    int PublishRange() const { return m_publishRange; }
    void setPublishRange(int range);
    // Turn the document's outline into PDF bookmarks.
    bool Bookmarks() const { return m_bookmarks; }
    void setBookmarks(bool bookmarks) { m_bookmarks = bookmarks; }

    // The settings as LibreOffice's PDF export reads them (JSON filter options).
    std::string exportOptions() const;

private:
    bool m_embedBaseFonts = false;
    int m_publishRange = kPdfCurrentPage;
    bool m_bookmarks = false;
};

} // namespace qelm::office
