#pragma once

// The text of a PDF as poppler's pdftotext reads it, for tests that check what
// a conversion wrote, and whether a program is on the PATH.

#include <testsupport/programrun.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qelm::testing {

inline bool programOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Sets *text to the PDF's text. Without pdftotext the current test is skipped,
// saying why; when pdftotext fails on the file, the test fails naming the
// file and the exit status. A caller goes on only when neither happened:
//     ASSERT_NO_FATAL_FAILURE(readPdfText(pdf, &text));
//     if (IsSkipped()) return;
inline void readPdfText(const std::filesystem::path& pdf, std::string* text) {
    if (!programOnPath("pdftotext"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text of " << pdf.string()
                     << " cannot be checked";
    const ProgramRun run = runProgram("pdftotext", {pdf.string(), "-"});
    ASSERT_EQ(run.exitCode, 0) << "pdftotext failed on " << pdf.string() << " with exit status " << run.exitCode << ": "
                               << run.err;
    *text = run.out;
}

} // namespace qelm::testing
