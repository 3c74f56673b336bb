/*
 * Validates PublishRange and turns the settings into LibreOffice's JSON filter options for PDF
 * export.
 */
#include <office/pdfsettings.h>

#include <office/officeerror.h>

namespace qelm::office {

namespace {

std::string flag(const char* name, bool value) {
    // flag("ExportBookmarks", true) gives "ExportBookmarks":{"type":"boolean","value":"true"}.
    return std::string("\"") + name + "\":{\"type\":\"boolean\",\"value\":\"" + (value ? "true" : "false") + "\"}";
}

} // namespace

void PdfSettings::setPublishRange(int range) {
    if (range != kPdfCurrentPage && range != kPdfWholeDocument)
        throw OfficeError(kInvalidArgument, kInvalidArgumentText, "PublishRange " + std::to_string(range));
    m_publishRange = range;
}

std::string PdfSettings::exportOptions() const {
    std::string options =
        "{" + flag("EmbedStandardFonts", m_embedBaseFonts) + "," + flag("ExportBookmarks", m_bookmarks);
    // The current page is sent as page range "1"; the whole document leaves PageRange out.
    if (m_publishRange == kPdfCurrentPage)
        options += ",\"PageRange\":{\"type\":\"string\",\"value\":\"1\"}";
    return options + "}";
}

} // namespace qelm::office
