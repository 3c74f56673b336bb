/*
 * Implements the PDF printer. A job first makes sure the output folder exists. The worker then
 * writes the PDF into a staged file, which is committed under the job's name. Only after that is
 * the log written, so a log never appears before its PDF has been committed.
 */
#include <office/pdfprinter.h>

#include <office/officeerror.h>
#include <office/workersupervisor.h>

#include <shell/folders.h>
#include <text/lettercase.h>

#include "stagedfile.h"

#include <fstream>

namespace qelm::office {

namespace {

[[noreturn]] void cannotWrite(const std::filesystem::path& file) {
    throw OfficeError(kApplicationError,
                      "The printer \"" + std::string(kPdfPrinterName) + "\" could not write " + file.string());
}

} // namespace

std::filesystem::path pdfOutputFolder() {
    return shell::rootFolder() / "acrobat" / "PDF Output";
}

PdfPrinter::PdfPrinter(std::filesystem::path outputFolder)
    : m_outputFolder(outputFolder.empty() ? pdfOutputFolder() : std::move(outputFolder)) {}

bool PdfPrinter::isPdfPrinter(const std::string& printerName) {
    return text::equalsIgnoringAsciiCase(printerName, kPdfPrinterName);
}

std::string PdfPrinter::outputName(const std::string& jobTitle, const std::string& extension) {
    const std::size_t dot = jobTitle.rfind('.');
    // A dot starts the extension only if no blank follows it. "Microsoft Word - memo.doc" loses
    // ".doc", while "v1.2 draft" is kept whole and becomes "v1.2 draft.pdf".
    const bool hasExtension = dot != std::string::npos && jobTitle.find(' ', dot) == std::string::npos;
    return (hasExtension ? jobTitle.substr(0, dot) : jobTitle) + "." + extension;
}

void PdfPrinter::print(WorkerSupervisor& worker, int document, const std::string& jobTitle) const {
    std::error_code error;
    // Errors from create_directories are ignored; only whether the folder exists afterwards
    // decides.
    std::filesystem::create_directories(m_outputFolder, error);
    if (!std::filesystem::is_directory(m_outputFolder, error))
        throw OfficeError(kApplicationError, "The printer \"" + std::string(kPdfPrinterName) +
                                                 "\" has no output folder " + m_outputFolder.string());
    const std::filesystem::path pdf = m_outputFolder / outputName(jobTitle, "pdf");
    const std::filesystem::path log = m_outputFolder / outputName(jobTitle, "log");
    StagedFile staged(pdf);
    if (staged.path().empty())
        cannotWrite(pdf);
    worker.saveAsPdf(document, staged.path().string());
    if (!staged.commit())
        cannotWrite(pdf);
    // Written last, so a client that waits for the log finds the PDF already committed.
    writeLog(log, jobTitle, worker.path(document), pdf);
}

void PdfPrinter::writeLog(const std::filesystem::path& log, const std::string& jobTitle, const std::string& source,
                          const std::filesystem::path& pdf) const {
    StagedFile staged(log);
    std::error_code error;
    // A size that cannot be read is logged as 0 bytes.
    const auto size = std::filesystem::file_size(pdf, error);
    {
        std::ofstream out(staged.path(), std::ios::binary | std::ios::trunc);
        out << kPdfPrinterName << "\n"
            << "Job: " << jobTitle << "\n"
            << "Source: " << source << "\n"
            << "Output: " << pdf.string() << " (" << (error ? 0 : size) << " bytes)\n";
        out.close();
        // Checking the stream after close catches failed writes as well as a failed open; the
        // commit is checked too.
        if (!out || !staged.commit())
            cannotWrite(log);
    }
}

} // namespace qelm::office
