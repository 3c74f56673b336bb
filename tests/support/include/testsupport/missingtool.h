#pragma once

// A test that needs a program this machine lacks (xdotool, Xvfb, chromium,
// pdftotext, LibreOffice, PostgreSQL...) fails, naming the Debian package that
// brings it, so that a run cannot pass having tested nothing. A developer
// without the package sets QELM_TESTS_MAY_SKIP=1, and such tests are skipped
// instead. Every test that stops for a missing tool goes through here:
//     if (!programOnPath("xdotool"))
//         QELM_MISSING_TOOL("xdotool", "xdotool");
// Like GTEST_SKIP() it returns from the void function it stands in (a test, a
// SetUp, a helper) and takes more text with <<.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qelm::testing {

// Whether PATH names a folder holding an executable PROGRAM.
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

inline constexpr const char* missingToolsMaySkipVariable = "QELM_TESTS_MAY_SKIP";

inline bool missingToolsMaySkip() {
    const char* value = std::getenv(missingToolsMaySkipVariable);
    return value && std::string_view(value) == "1";
}

inline ::testing::TestPartResult::Type missingToolResult() {
    return missingToolsMaySkip() ? ::testing::TestPartResult::kSkip : ::testing::TestPartResult::kFatalFailure;
}

// packages: one Debian package, or several separated by spaces.
inline std::string missingToolText(std::string_view tool, std::string_view packages) {
    const bool several = packages.find(' ') != std::string_view::npos;
    std::string text =
        std::string(tool) + " is not installed (Debian package" + (several ? "s " : " ") + std::string(packages) + ")";
    if (!missingToolsMaySkip())
        text += std::string("; scripts/install-deps.sh installs it, or ") + missingToolsMaySkipVariable +
                "=1 skips the tests that need it";
    return text;
}

} // namespace qelm::testing

#define QELM_MISSING_TOOL(tool, packages)                                                                              \
    return GTEST_MESSAGE_(::qelm::testing::missingToolText(tool, packages).c_str(),                                    \
                          ::qelm::testing::missingToolResult())
