/*
 * Drives one LibreOfficeKit instance. start first writes offline settings into the profile, then
 * starts the office while standard error is captured, so a failed start can give the office's own
 * reason. load, saveAsPdf and close then work on documents kept in a map under ids counted up from
 * 1. Each failing call leaves its reason in error and returns an empty id or false. shutdown
 * destroys every document still open before the office itself.
 */
#include "lokbackend.h"

#include "fileurl.h"
#include "offlineprofile.h"
#include "stderrcapture.h"

#include <office/pdffile.h>

#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <cstdlib>
#include <filesystem>

namespace qelm::office::worker {

namespace {

// LibreOffice's message on one line, without its line ends.
std::string oneLine(const std::string& text) {
    // Each run of line ends becomes one "; ", then trailing blanks and semicolons are cut:
    // "a\nb\r\n" builds "a; b; " and returns "a; b".
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += "; ";
        } else {
            line += c;
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
        line.pop_back();
    return line;
}

} // namespace

std::string LokBackend::start() {
    // Settings are written only when filePathOfUrl yields a path for the profile URL; otherwise
    // the office starts on the profile as it is.
    if (const std::optional<std::filesystem::path> profile = filePathOfUrl(m_profileUrl))
        if (std::string error = writeOfflineSettings(*profile); !error.empty())
            return error;
    StderrCapture said;
    // An empty profile URL is passed as nullptr, not as an empty string.
    m_office = lok_init_2(m_installPath.c_str(), m_profileUrl.empty() ? nullptr : m_profileUrl.c_str());
    const std::string reason = oneLine(said.finish());
    if (!m_office)
        return "LibreOffice could not be started from " + m_installPath + (reason.empty() ? "" : ": " + reason);
    return {};
}

std::string LokBackend::officeError(const char* otherwise) const {
    // A null or empty error text falls back to otherwise. Text that is returned is freed with the
    // instance's freeError when it has one, else with free.
    char* text = m_office->pClass->getError(m_office);
    std::string result = text && *text ? text : otherwise;
    if (text) {
        if (m_office->pClass->freeError)
            m_office->pClass->freeError(text);
        else
            std::free(text);
    }
    return result;
}

std::string LokBackend::load(const std::string& path, std::string& error) {
    std::error_code ignored;
    // Checked first, so a missing file gets a plain reason rather than whatever the office would
    // report.
    if (!std::filesystem::is_regular_file(path, ignored)) {
        error = "file not found: " + path;
        return {};
    }
    LibreOfficeKitDocument* document =
        m_office->pClass->documentLoadWithOptions(m_office, fileUrl(path).c_str(), "Batch=1");
    if (!document) {
        error = officeError("LibreOffice could not load the document");
        return {};
    }
    // m_next only grows, so ids are never reused, and a closed id keeps failing with "no
    // document".
    const std::string id = std::to_string(m_next++);
    m_documents[id] = document;
    return id;
}

bool LokBackend::saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                           std::string& error) {
    const auto found = m_documents.find(id);
    if (found == m_documents.end()) {
        error = "no document " + id;
        return false;
    }
    std::error_code ignored;
    // A file left earlier at target is removed first, so that a stale PDF cannot pass the
    // completeness check below.
    std::filesystem::remove(target, ignored);
    LibreOfficeKitDocument* document = found->second;
    if (document->pClass->saveAs(document, fileUrl(target).c_str(), "pdf",
                                 options.empty() ? nullptr : options.c_str()) == 0) {
        error = officeError("LibreOffice could not export the PDF");
        return false;
    }
    // saveAs can report success without a usable file; only a whole PDF counts.
    if (!isCompletePdf(target)) {
        error = "the PDF written to " + target + " is missing or incomplete";
        return false;
    }
    return true;
}

bool LokBackend::close(const std::string& id, std::string& error) {
    const auto found = m_documents.find(id);
    if (found == m_documents.end()) {
        error = "no document " + id;
        return false;
    }
    // The document is destroyed before its entry is erased, so the map never keeps a pointer that
    // has been destroyed.
    found->second->pClass->destroy(found->second);
    m_documents.erase(found);
    return true;
}

void LokBackend::shutdown() {
    for (auto& [id, document] : m_documents)
        document->pClass->destroy(document);
    m_documents.clear();
    // Guarded because shutdown can follow a start that never created the instance; resetting
    // m_office makes a second shutdown do nothing.
    if (m_office)
        m_office->pClass->destroy(m_office);
    m_office = nullptr;
}

} // namespace qelm::office::worker
