#pragma once

#include <office/officeapplication.h>
#include <office/officedocument.h>

#include <memory>
#include <string>

namespace qelm::office {

class ExcelApplication;

// A workbook open in the spreadsheet program.
class ExcelWorkbook final : public OfficeDocument {
public:
    ExcelWorkbook(std::weak_ptr<OfficeSession> session, int number, std::string path)
        : OfficeDocument(std::move(session), number, std::move(path)) {}

    // Prints every sheet as the job Name(). A given ActivePrinter becomes the
    // application's printer first, as it does in the program; empty: the current one.
    void PrintOut(const std::string& activePrinter = {});
    // SaveChanges is accepted as given; nothing here is ever changed, so nothing is saved.
    void Close(bool saveChanges = false);
};

// The spreadsheet program's collection of open workbooks.
class ExcelWorkbooks final {
public:
    explicit ExcelWorkbooks(ExcelApplication& application) : m_application(application) {}

    // Opens Filename; the new workbook becomes the active one.
    std::shared_ptr<ExcelWorkbook> Open(const std::string& filename);
    int Count();

private:
    ExcelApplication& m_application;
};

// The spreadsheet program's application object.
class ExcelApplication final : public OfficeApplication {
public:
    explicit ExcelApplication(const ApplicationOptions& options = {}) : OfficeApplication(options) {}

    const std::string& ActivePrinter() { return session().activePrinter(); }
    void setActivePrinter(const std::string& printer) { session().setActivePrinter(printer); }
    ExcelWorkbooks& Workbooks() { return m_workbooksCollection; }
    // The workbook opened last and still open; error 4248 when there is none.
    std::shared_ptr<ExcelWorkbook> ActiveWorkbook();

private:
    friend class ExcelWorkbooks;

    DocumentList<ExcelWorkbook> m_workbooks;
    ExcelWorkbooks m_workbooksCollection{*this};
};

} // namespace qelm::office
