#pragma once

#include <filesystem>
#include <string>

namespace qelm::office {

class WorkerSupervisor;

// The PDF printer's name, as applications are told to print to it.
inline constexpr const char* kPdfPrinterName = "Acrobat Distiller";

// Where the PDF printer writes: $QELM_ROOT/acrobat/PDF Output/ (the folder
// beside the reader's registered folder $QELM_ROOT/acrobat/Reader).
std::filesystem::path pdfOutputFolder();

// The PDF printer: a print job becomes a PDF named after the job's title with
// its extension turned into "pdf", and then, once the PDF is whole, the job's
// log under the same name with "log". Waiting for the log is how a client
// knows the job is done.
class PdfPrinter final {
public:
    explicit PdfPrinter(std::filesystem::path outputFolder = {});

    // Printer names are compared without regard to case.
    static bool isPdfPrinter(const std::string& printerName);
    // "Microsoft Word - memo.doc" with "pdf" gives "Microsoft Word - memo.pdf".
    static std::string outputName(const std::string& jobTitle, const std::string& extension);

    // Prints an open document of worker as the job jobTitle. Errors are OfficeError.
    void print(WorkerSupervisor& worker, int document, const std::string& jobTitle) const;
    const std::filesystem::path& outputFolder() const { return m_outputFolder; }

private:
    void writeLog(const std::filesystem::path& log, const std::string& jobTitle, const std::string& source,
                  const std::filesystem::path& pdf) const;

    std::filesystem::path m_outputFolder;
};

} // namespace qelm::office
