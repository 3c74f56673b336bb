#pragma once

namespace qelm::kestrin {

// Makes the QApplication the library's window needs when the caller has none;
// false when none can be had. An application made here keeps the library
// loaded for good: it holds on to arguments that live in the library.
bool ensureApplication();

// A batch is run without showing the window: QELM_UNATTENDED set, or no
// display to show it on.
bool isUnattendedRun();

} // namespace qelm::kestrin
