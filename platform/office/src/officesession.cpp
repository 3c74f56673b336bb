/*
 * Checks the printer name before handing the job to the PDF printer. An empty name, or any name
 * other than the PDF printer's, gives error 1004.
 */
#include <office/officesession.h>

#include <office/officeerror.h>

namespace qelm::office {

void OfficeSession::print(int document, const std::string& jobTitle, const std::string& printerName) {
    if (printerName.empty())
        throw OfficeError(kApplicationError, "No printer is selected");
    if (!PdfPrinter::isPdfPrinter(printerName))
        throw OfficeError(kApplicationError, "The printer \"" + printerName + "\" is not available");
    m_printer.print(*m_worker, document, jobTitle);
}

} // namespace qelm::office
