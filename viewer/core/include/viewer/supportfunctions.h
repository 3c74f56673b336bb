#pragma once

#include <string>

namespace qelm::viewer {

// What the viewer's core asks of the support class `clsdbole`. The program
// answers through the shared instance of the support library; tests answer
// with a folder of their own.
class SupportFunctions {
public:
    virtual ~SupportFunctions() = default;

    // The system folder ending in one separator; empty when there is none.
    virtual std::string GetWindowsSysDir() = 0;
    // The text after the last "\" of a path (all of it when there is none).
    virtual std::string StripPathFile(const std::string& rsFileName) = 0;
};

} // namespace qelm::viewer
