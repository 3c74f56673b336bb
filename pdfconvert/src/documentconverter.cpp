#include "documentconverter.h"

#include "errors.h"
#include "folderwait.h"
#include "messages.h"
#include "printerjoblock.h"
#include "utilities.h"

#include <office/pdffile.h>
#include <registry/registry.h>
#include <shell/files.h>
#include <shell/folders.h>
#include <text/lettercase.h>

#include <QString>

#include <algorithm>
#include <filesystem>

namespace qelm::kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReaderKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";
constexpr const char* kAcrobatKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Acrobat.exe";
constexpr const char* kWordPrefix = "Microsoft Word - ";
// The PDF of a job whose log is there is whole at once with this printer;
// a slower one is given up to a second.
constexpr std::chrono::milliseconds kLongestPdfWait{1000};

std::string trimmedBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first `count` characters; error 5 for a negative count, as the
// original's Left$ raised it.
QString leftChars(const QString& text, qsizetype count) {
    if (count < 0)
        throw ConverterError(kInvalidProcedureCall, messages::kInvalidProcedureCall);
    return text.left(count);
}

void eraseIfExists(const std::string& file) {
    if (FileExist(file))
        EraseFile(file);
}

} // namespace

std::string GetAcrobatPath() {
    std::string path = trimmedBlanks(ReadRegistry(registry::HKEY_LOCAL_MACHINE, kReaderKey, "Path"));
    if (path.empty())
        path = trimmedBlanks(ReadRegistry(registry::HKEY_LOCAL_MACHINE, kAcrobatKey, "Path"));
    return path;
}

std::string pdfOutputFolder() {
    return StripFileName(GetAcrobatPath()) + "PDF Output" + shell::kDirSep;
}

DocumentKind kindOf(const std::string& kind) {
    if (kind == "DOC")
        return DocumentKind::Word;
    if (kind == "XLS")
        return DocumentKind::Excel;
    if (kind == "CDR")
        return DocumentKind::Drawing;
    return DocumentKind::Other;
}

ConversionNames conversionNames(const std::string& source) {
    return conversionNames(source, pdfOutputFolder());
}

ConversionNames conversionNames(const std::string& source, const std::string& outFolder) {
    ConversionNames names;
    names.name = StripPathFile(source);
    names.kind = text::upperCase(QString::fromStdString(source).right(3).toStdString());
    const QString name = QString::fromStdString(names.name);
    const QString pdfName = QString(names.kind == "DOC" ? kWordPrefix : "") + leftChars(name, name.size() - 3) + "pdf";
    names.pdfName = pdfName.toStdString();
    names.logName = (leftChars(pdfName, pdfName.size() - 3) + "log").toStdString();
    names.outFolder = outFolder;
    return names;
}

bool DocumentConverter::ConvertDocument(const std::string& source, const std::string& target) {
    return convert(conversionNames(source), source, target);
}

bool DocumentConverter::convert(const ConversionNames& names, const std::string& source, const std::string& target) {
    // Another job of the same name (another worker's, another converter's)
    // would meet this one's files: it waits for this one to end.
    const PrinterJobLock sameName(names.outFolder, names.pdfName);
    // Whatever ends the call, the job's files do not stay in the printer's folder.
    struct LeaveNothing {
        const ConversionNames& names;
        ~LeaveNothing() {
            eraseIfExists(names.outFolder + names.logName);
            eraseIfExists(names.outFolder + names.pdfName);
        }
    } leaveNothing{names};
    return attempts(names, source, target);
}

bool DocumentConverter::attempts(const ConversionNames& names, const std::string& source, const std::string& target) {
    int attempts = 0;
    bool recovered = false;
    for (;;) {
        eraseIfExists(names.outFolder + names.logName);
        eraseIfExists(names.outFolder + names.pdfName);
        if (attempts > 1)
            return false;
        try {
            if (attempt(source, names, target))
                return true;
            ++attempts;
        } catch (...) {
            // Once a lost application was replaced, the call traps nothing more.
            if (recovered)
                throw;
            if (currentError().number != kServerUnavailable)
                return false;
            recovered = true;
            m_context.applications().renew(kindOf(names.kind));
        }
    }
}

bool DocumentConverter::attempt(const std::string& source, const ConversionNames& names, const std::string& target) {
    const std::string pdf = names.outFolder + names.pdfName;
    m_context.showStatus("Abrindo arquivo para a conversão.");
    const DocumentKind kind = kindOf(names.kind);
    switch (kind) {
    case DocumentKind::Word:
        m_context.applications().printWord(source);
        break;
    case DocumentKind::Excel:
        m_context.applications().printExcel(source);
        break;
    case DocumentKind::Drawing:
        m_context.applications().publishDrawing(source, pdf);
        break;
    case DocumentKind::Other:
        break;
    }
    // A printed job is done when its log is there; nothing is ever printed
    // for another kind, so the bound ends that wait.
    if (kind != DocumentKind::Drawing) {
        m_context.showStatus("Verificando a conversão");
        const std::string log = names.outFolder + names.logName;
        const auto logIsThere = [&] { return FileExist(log); };
        if (!waitInFolder(names.outFolder, logIsThere, m_logWait))
            return false;
    }
    // A PDF counts only once it is whole.
    const auto pdfIsWhole = [&] { return FileExist(pdf) && office::isCompletePdf(pdf); };
    if (!waitInFolder(names.outFolder, pdfIsWhole, std::min(m_logWait, kLongestPdfWait)))
        return false;
    m_context.showStatus("Fechando arquivo.");
    m_context.showStatus("Arquivo convertido.");
    m_context.showStatus("Movendo arquivo para o Destino.");
    copyToTarget(pdf, target);
    m_context.showStatus("Removendo arquivos temporários");
    eraseIfExists(names.outFolder + names.logName);
    eraseIfExists(pdf);
    m_context.showStatus("");
    return true;
}

// The copy goes to a temporary name beside the target and is renamed into
// place, which also replaces an existing target: the target is never seen
// half-written, and a PDF there is a whole one.
void DocumentConverter::copyToTarget(const std::string& pdf, const std::string& target) {
    std::error_code error;
    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error))
        throw ConverterError(kPathNotFound, messages::targetFolderMissing(folder));
    const shell::FileResult copied = shell::copyFile(pdf, target);
    if (!copied)
        throw ConverterError(kPathFileAccessError, messages::pdfNotCopied(target, copied.errorNumber, copied.error));
    if (!office::isCompletePdf(target)) {
        EraseFile(target);
        throw ConverterError(kPathFileAccessError, messages::pdfIncomplete(target));
    }
}

} // namespace qelm::kestrin
