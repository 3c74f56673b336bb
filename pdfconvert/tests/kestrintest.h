#pragma once

// Office applications scripted in memory for the in-process tests, so that a
// conversion runs its whole cycle without any worker process.

#include "applications.h"
#include "documentconverter.h"
#include "settings.h"

#include "testroot.h"

#include <office/officeerror.h>
#include <office/pdfprinter.h>

#include <deque>
#include <functional>
#include <memory>

namespace kestrintest {

using namespace qelm::kestrin;

// What a scripted application does when asked to print or publish.
enum class Outcome {
    Pdf,      // the PDF, then the log (a drawing: the PDF only)
    LogOnly,  // a log, but no PDF
    Partial,  // a PDF cut short, then the log
    Nothing,  // no file at all
    Lost,     // error 462: the application's server is gone
    Fails,    // error 1004
};

// The script all applications of a test follow, and what they were asked.
struct Script {
    std::deque<Outcome> outcomes; // one per print or publish; Pdf once it runs out
    std::vector<std::string> calls;
    fs::path printerFolder;
    int prepareError = 0;         // prepare() raises this number
    std::function<void()> duringConversion;

    Outcome next() {
        if (duringConversion)
            duringConversion();
        if (outcomes.empty())
            return Outcome::Pdf;
        Outcome outcome = outcomes.front();
        outcomes.pop_front();
        return outcome;
    }
    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

inline const char* kindName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Word: return "Word";
    case DocumentKind::Excel: return "Excel";
    case DocumentKind::Drawing: return "Drawing";
    default: return "Other";
    }
}

class ScriptedApplications final : public Applications {
public:
    explicit ScriptedApplications(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    void prepare() override {
        m_script->calls.push_back("prepare");
        if (m_script->prepareError)
            throw qelm::office::OfficeError(m_script->prepareError, "scripted set-up failure");
        m_ready = true;
    }
    void renew(DocumentKind kind) override { m_script->calls.push_back(std::string("renew ") + kindName(kind)); }
    void release() override {
        m_script->calls.push_back("release");
        m_ready = false;
    }
    void printWord(const std::string& source) override {
        print("printWord", source, "Microsoft Word - " + fs::path(source).filename().string());
    }
    void printExcel(const std::string& source) override {
        print("printExcel", source, fs::path(source).filename().string());
    }
    void publishDrawing(const std::string& source, const std::string& pdfFile) override {
        m_script->calls.push_back("publishDrawing " + source);
        require(source);
        const Outcome outcome = m_script->next();
        act(outcome, pdfFile, "");
    }

private:
    void require(const std::string& source) {
        if (!m_ready)
            throw qelm::office::OfficeError(91, "no application");
        if (!fs::is_regular_file(source))
            throw qelm::office::OfficeError(qelm::office::kApplicationError, "cannot open " + source);
    }
    void print(const std::string& call, const std::string& source, const std::string& job) {
        m_script->calls.push_back(call + " " + source);
        require(source);
        const Outcome outcome = m_script->next();
        const fs::path folder = m_script->printerFolder;
        act(outcome, folder / qelm::office::PdfPrinter::outputName(job, "pdf"),
            folder / qelm::office::PdfPrinter::outputName(job, "log"));
    }
    static void act(Outcome outcome, const fs::path& pdf, const fs::path& log) {
        switch (outcome) {
        case Outcome::Lost:
            throw qelm::office::OfficeError(qelm::office::kServerUnavailable,
                                            qelm::office::kServerUnavailableText);
        case Outcome::Fails:
            throw qelm::office::OfficeError(qelm::office::kApplicationError, "scripted failure");
        case Outcome::Pdf:
            writeFile(pdf, "%PDF-1.4\n% scripted\n%%EOF\n");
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

// A conversion context that records the status line and the waits instead of waiting.
class RecordingContext final : public ConversionContext {
public:
    explicit RecordingContext(std::shared_ptr<Script> script) : m_applications(std::move(script)) {}

    Applications& applications() override { return m_applications; }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void wait(double seconds) override { waits.push_back(seconds); }

    std::vector<std::string> statuses;
    std::vector<double> waits;

private:
    ScriptedApplications m_applications;
};

} // namespace kestrintest
