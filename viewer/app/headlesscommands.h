#pragma once

#include <string>
#include <vector>

namespace qelm::viewer {

// The sub-commands of qelmview that run without a display. Returns the exit
// code; failures are reported on standard error.
int runHeadless(const std::vector<std::string>& args);

} // namespace qelm::viewer
