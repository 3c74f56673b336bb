/*
 * Carries the spreadsheet's workbook calls to the session. Printing passes through the session's
 * printer check, and opened workbooks join the application's list.
 */
#include <office/excelapplication.h>

#include <office/officeerror.h>

namespace qelm::office {

void ExcelWorkbook::PrintOut(const std::string& activePrinter) {
    OfficeSession& owner = session();
    // An empty argument keeps the current ActivePrinter. A given one replaces it for the whole
    // application, so later prints use it too. The job title is the bare file name.
    if (!activePrinter.empty())
        owner.setActivePrinter(activePrinter);
    owner.print(number(), Name(), owner.activePrinter());
}

// The save flag is ignored, because closing never saves.
void ExcelWorkbook::Close(bool) {
    closeDocument();
}

std::shared_ptr<ExcelWorkbook> ExcelWorkbooks::Open(const std::string& filename) {
    OfficeSession& session = m_application.session();
    const int number = session.worker().open(filename);
    return m_application.m_workbooks.add(
        std::make_shared<ExcelWorkbook>(m_application.sharedSession(), number, filename));
}

int ExcelWorkbooks::Count() {
    return m_application.m_workbooks.count();
}

std::shared_ptr<ExcelWorkbook> ExcelApplication::ActiveWorkbook() {
    checkAvailable();
    std::shared_ptr<ExcelWorkbook> workbook = m_workbooks.active();
    if (!workbook)
        throw OfficeError(kNoDocumentOpen, kNoDocumentOpenText);
    return workbook;
}

} // namespace qelm::office
