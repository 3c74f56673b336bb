#pragma once

// The batch for schedulers (the program pdfbatch): one run as the window's
// Converter button would make it, without the window, unattended; its status
// lines, report and summary on standard output, what ended it on standard
// error.

namespace qelm::kestrin {

// The exit code of the run: 0 every pending document converted, 1 some
// failed, 2 the run ended on an error (2 also when Qt cannot start).
int runUnattendedBatch();

} // namespace qelm::kestrin
