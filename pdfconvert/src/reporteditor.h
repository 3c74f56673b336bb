#pragma once

#include <string>

namespace qelm::kestrin {

// Writes the report to a new temporary text file and opens it in the
// desktop's text editor ("xdg-open", found in PATH, started with an argument
// vector). The file stays for the editor. Throws std::runtime_error with the
// reason when the file cannot be written or the editor cannot be started.
void openInTextEditor(const std::string& report);

} // namespace qelm::kestrin
