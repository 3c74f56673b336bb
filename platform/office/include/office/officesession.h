#pragma once

#include <office/pdfprinter.h>
#include <office/workersettings.h>
#include <office/workersupervisor.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qelm::office {

// How an application object is set up: its worker, and where its PDF printer writes.
struct ApplicationOptions {
    WorkerSettings worker;
    std::filesystem::path outputFolder; // empty: pdfOutputFolder()
    // A worker already started, shared with other application objects (one
    // LibreOffice opens every kind of document): it is used instead of
    // starting one from `worker`. Once it is lost, every object sharing it
    // answers error 462, and Quit ends it for all of them.
    std::shared_ptr<WorkerSupervisor> sharedWorker;
};

// What an application object shares with its documents: the worker behind
// them, the PDF printer and the application's current printer. Documents hold
// it weakly, so that a document outliving its application fails with error 462.
class OfficeSession final {
public:
    explicit OfficeSession(const ApplicationOptions& options)
        : m_worker(options.sharedWorker ? options.sharedWorker : std::make_shared<WorkerSupervisor>(options.worker)),
          m_printer(options.outputFolder) {}

    WorkerSupervisor& worker() { return *m_worker; }
    const PdfPrinter& printer() const { return m_printer; }
    const std::string& activePrinter() const { return m_activePrinter; }
    void setActivePrinter(const std::string& printer) { m_activePrinter = printer; }
    // Prints an open document as jobTitle on printerName: only the PDF printer exists here.
    void print(int document, const std::string& jobTitle, const std::string& printerName);

private:
    std::shared_ptr<WorkerSupervisor> m_worker;
    PdfPrinter m_printer;
    std::string m_activePrinter;
};

} // namespace qelm::office
