#pragma once

namespace qelm::kestrin {

// A batch is run without showing the window: QELM_UNATTENDED set, or no
// display to show it on.
bool isUnattendedRun();

} // namespace qelm::kestrin
