#pragma once

#include <viewer/supportfunctions.h>

namespace qelm::viewer {

// The support functions answered by the shared `clsdbole` instance of the
// support library ("halvik.clsdbole" must be registered). A failure to create
// it or a failing call throws com::ComError with its text.
class ClsdboleSupport final : public SupportFunctions {
public:
    std::string GetWindowsSysDir() override;
    std::string StripPathFile(const std::string& rsFileName) override;
};

} // namespace qelm::viewer
