#pragma once

// The text of a PDF as poppler's pdftotext reads it, for tests that check what
// a conversion wrote.

#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qelm::testing {

// Sets *text to the PDF's text. Without pdftotext the current test fails
// naming the package (or is skipped, see missingtool.h); when pdftotext fails
// on the file, the test fails naming the file and the exit status. A caller
// goes on only when neither happened:
//     ASSERT_NO_FATAL_FAILURE(readPdfText(pdf, &text));
//     if (IsSkipped()) return;
inline void readPdfText(const std::filesystem::path& pdf, std::string* text) {
    if (!programOnPath("pdftotext"))
        QELM_MISSING_TOOL("pdftotext", "poppler-utils");
    const ProgramRun run = runProgram("pdftotext", {pdf.string(), "-"});
    ASSERT_EQ(run.exitCode, 0) << "pdftotext failed on " << pdf.string() << " with exit status " << run.exitCode << ": "
                               << run.err;
    *text = run.out;
}

} // namespace qelm::testing
