#pragma once

#include <string>

namespace qelm::office::worker {

// Collects what this process writes to its standard error while it lives,
// and hands it back at the end, writing it to the real standard error too.
// LibreOffice says why it cannot start only there.
class StderrCapture final {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was written meanwhile (once).
    std::string finish();

private:
    int m_saved = -1;
    int m_file = -1;
};

} // namespace qelm::office::worker
