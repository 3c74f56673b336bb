#include "officeapplications.h"

#include "errors.h"
#include "messages.h"

#include <office/drawapplication.h>
#include <office/excelapplication.h>
#include <office/officeerror.h>
#include <office/pdfprinter.h>
#include <office/wordapplication.h>
#include <office/workersupervisor.h>

namespace qelm::kestrin {

namespace {

// An application set to nothing is no server at all.
template <class Application> Application& available(const std::unique_ptr<Application>& application) {
    if (!application)
        throw ConverterError(91, messages::kObjectNotSet);
    return *application;
}

} // namespace

OfficeApplications::OfficeApplications(std::function<std::filesystem::path()> printerFolder)
    : m_printerFolder(std::move(printerFolder)) {}

OfficeApplications::~OfficeApplications() = default;

std::shared_ptr<office::WorkerSupervisor> OfficeApplications::readyWorker() {
    if (!m_worker || m_worker->lost()) {
        m_worker.reset();
        auto worker = std::make_shared<office::WorkerSupervisor>();
        worker->waitUntilReady();
        m_worker = std::move(worker);
    }
    return m_worker;
}

void OfficeApplications::prepare() {
    // Each set-up starts from a fresh worker, as it makes fresh applications.
    release();
    for (DocumentKind kind : {DocumentKind::Word, DocumentKind::Excel, DocumentKind::Drawing})
        make(kind);
}

// The three objects share their server: when it is lost, all three are
// replaced, so that none is left on it to fail the next document's first
// attempt and use up that document's one recovery.
void OfficeApplications::renew(DocumentKind kind) {
    if (!m_worker || m_worker->lost()) {
        m_worker.reset();
        for (DocumentKind each : {DocumentKind::Word, DocumentKind::Excel, DocumentKind::Drawing})
            make(each);
    } else {
        make(kind);
    }
}

void OfficeApplications::make(DocumentKind kind) {
    if (kind == DocumentKind::Other)
        return;
    office::ApplicationOptions options;
    options.outputFolder = m_printerFolder();
    options.sharedWorker = readyWorker();
    // The printer's folder belongs to its installation; a drawing is published
    // straight into it, with no print job to make it first.
    std::error_code ignored;
    std::filesystem::create_directories(options.outputFolder, ignored);
    switch (kind) {
    case DocumentKind::Word: {
        auto word = std::make_unique<office::WordApplication>(options);
        word->setVisible(false);
        word->setActivePrinter(office::kPdfPrinterName);
        m_objWord = std::move(word);
        break;
    }
    case DocumentKind::Excel: {
        auto excel = std::make_unique<office::ExcelApplication>(options);
        excel->setVisible(false);
        m_objExcel = std::move(excel);
        break;
    }
    case DocumentKind::Drawing: {
        auto draw = std::make_unique<office::DrawApplication>(options);
        draw->setVisible(false);
        m_objCorel = std::move(draw);
        break;
    }
    case DocumentKind::Other:
        break;
    }
}

void OfficeApplications::release() {
    m_objWord.reset();
    m_objExcel.reset();
    m_objCorel.reset();
    m_worker.reset(); // the last holder ends the worker
}

void OfficeApplications::printWord(const std::string& source) {
    office::WordApplication& word = available(m_objWord);
    word.Documents().Open(source);
    word.ActiveDocument()->PrintOut();
    word.ActiveDocument()->Close(0);
}

void OfficeApplications::printExcel(const std::string& source) {
    office::ExcelApplication& excel = available(m_objExcel);
    excel.Workbooks().Open(source);
    excel.ActiveWorkbook()->PrintOut(office::kPdfPrinterName);
    excel.ActiveWorkbook()->Close(false);
}

void OfficeApplications::publishDrawing(const std::string& source, const std::string& pdfFile) {
    office::DrawApplication& draw = available(m_objCorel);
    draw.OpenDocument(source);
    // Each setting on the settings object fetched anew from the active drawing.
    draw.ActiveDocument()->PDFSettings().setEmbedBaseFonts(true);
    draw.ActiveDocument()->PDFSettings().setPublishRange(office::kPdfWholeDocument);
    draw.ActiveDocument()->PDFSettings().setBookmarks(true);
    draw.ActiveDocument()->PublishToPDF(pdfFile);
}

} // namespace qelm::kestrin
