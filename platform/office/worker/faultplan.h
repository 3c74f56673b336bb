#pragma once

#include <optional>
#include <string>

namespace qelm::office::worker {

// Faults to make on purpose, so that a worker's failure can be reproduced.
// The count is of document requests (load, saveAsPdf, close): "die-after:N"
// answers N of them and dies, without an answer, on the next; "hang-after:N"
// hangs there instead. Read from $QELM_OFFICE_FAULT and the command line by the
// tests' build of the worker only (qelmofficeworker-teste).
struct FaultPlan {
    int dieAfter = -1;
    int hangAfter = -1;

    // Reads "die-after:N" or "hang-after:N"; nullopt for anything else.
    static std::optional<FaultPlan> parse(const std::string& text);
};

} // namespace qelm::office::worker
