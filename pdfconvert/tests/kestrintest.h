#pragma once

// Office applications scripted in memory for the in-process tests, so that a
// conversion runs its whole cycle without any worker process.

#include "applications.h"
#include "documentconverter.h"
#include "settings.h"

#include <testsupport/kestrin/testroot.h>

#include <office/officeerror.h>
#include <office/pdfprinter.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace kestrintest {

using namespace qelm::kestrin;

// What a scripted application does when asked to print or publish.
enum class Outcome {
    Pdf,          // the PDF, then the log (a drawing: the PDF only)
    LogOnly,      // a log, but no PDF
    Partial,      // a PDF cut short, then the log
    Nothing,      // no file at all
    Lost,         // error 462: the application's server is gone
    Fails,        // error 1004
    PdfThenFails, // the PDF and the log, then error 1004 (the document would not close)
};

// The script all applications of a test follow, and what they were asked.
// Applications of several slots of a batch follow it from their threads.
struct Script {
    std::deque<Outcome> outcomes;             // one per print or publish; Pdf once it runs out
    std::map<std::string, Outcome> outcomeOf; // by source path, before the list above
    std::vector<std::string> calls;
    fs::path printerFolder;
    int prepareError = 0;                   // prepare() raises this number
    std::function<void()> duringConversion; // on the slot's thread
    std::mutex mutex;

    Outcome next(const std::string& source) {
        if (duringConversion)
            duringConversion();
        const std::lock_guard lock(mutex);
        if (const auto found = outcomeOf.find(source); found != outcomeOf.end())
            return found->second;
        if (outcomes.empty())
            return Outcome::Pdf;
        Outcome outcome = outcomes.front();
        outcomes.pop_front();
        return outcome;
    }
    void record(const std::string& call) {
        const std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    int count(const std::string& call) {
        const std::lock_guard lock(mutex);
        return int(std::count(calls.begin(), calls.end(), call));
    }
};

inline const char* kindName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Word:
        return "Word";
    case DocumentKind::Excel:
        return "Excel";
    case DocumentKind::Drawing:
        return "Drawing";
    default:
        return "Other";
    }
}

// The PDF a scripted application prints: whole, and naming its source.
inline std::string scriptedPdf(const std::string& source) {
    return "%PDF-1.4\n% scripted " + source + "\n%%EOF\n";
}

class ScriptedApplications final : public Applications {
public:
    explicit ScriptedApplications(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    void prepare() override {
        m_script->record("prepare");
        if (m_script->prepareError)
            throw qelm::office::OfficeError(m_script->prepareError, "scripted set-up failure");
        m_ready = true;
    }
    void renew(DocumentKind kind) override { m_script->record(std::string("renew ") + kindName(kind)); }
    void release() override {
        m_script->record("release");
        m_ready = false;
    }
    void printWord(const std::string& source) override {
        print("printWord", source, "Microsoft Word - " + fs::path(source).filename().string());
    }
    void printExcel(const std::string& source) override {
        print("printExcel", source, fs::path(source).filename().string());
    }
    void publishDrawing(const std::string& source, const std::string& pdfFile) override {
        m_script->record("publishDrawing " + source);
        require(source);
        const Outcome outcome = m_script->next(source);
        act(outcome, source, pdfFile, "");
    }

private:
    void require(const std::string& source) {
        if (!m_ready)
            throw qelm::office::OfficeError(91, "no application");
        if (!fs::is_regular_file(source))
            throw qelm::office::OfficeError(qelm::office::kApplicationError, "cannot open " + source);
    }
    void print(const std::string& call, const std::string& source, const std::string& job) {
        m_script->record(call + " " + source);
        require(source);
        const Outcome outcome = m_script->next(source);
        const fs::path folder = m_script->printerFolder;
        act(outcome, source, folder / qelm::office::PdfPrinter::outputName(job, "pdf"),
            folder / qelm::office::PdfPrinter::outputName(job, "log"));
    }
    static void act(Outcome outcome, const std::string& source, const fs::path& pdf, const fs::path& log) {
        switch (outcome) {
        case Outcome::Lost:
            throw qelm::office::OfficeError(qelm::office::kServerUnavailable, qelm::office::kServerUnavailableText);
        case Outcome::Fails:
            throw qelm::office::OfficeError(qelm::office::kApplicationError, "scripted failure");
        case Outcome::PdfThenFails:
            writeFile(pdf, scriptedPdf(source));
            writeFile(log, "Acrobat Distiller\n");
            throw qelm::office::OfficeError(qelm::office::kApplicationError, "scripted failure after printing");
        case Outcome::Pdf:
            writeFile(pdf, scriptedPdf(source));
            break;
        case Outcome::Partial:
            writeFile(pdf, "%PDF-1.4\n% cut short\n");
            break;
        case Outcome::LogOnly:
        case Outcome::Nothing:
            break;
        }
        if (!log.empty() && outcome != Outcome::Nothing)
            writeFile(log, "Acrobat Distiller\n");
    }

    std::shared_ptr<Script> m_script;
    bool m_ready = false;
};

// A conversion context that records the status line.
class RecordingContext final : public ConversionContext {
public:
    explicit RecordingContext(std::shared_ptr<Script> script) : m_applications(std::move(script)) {}

    Applications& applications() override { return m_applications; }
    void showStatus(const std::string& text) override { statuses.push_back(text); }

    std::vector<std::string> statuses;

private:
    ScriptedApplications m_applications;
};

} // namespace kestrintest
