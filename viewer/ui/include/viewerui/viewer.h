#pragma once

#include <viewerui/programobserver.h>

#include <functional>
#include <memory>
#include <string>

namespace qelm::viewer {
class SupportFunctions;
}

namespace qelm::viewerui {

// The windowed viewer, the entry procedure: computes `cAppPath` from the
// folder given (the program's own, or the one --app-dir names), plays the
// intro and, when it hands over, opens the main window. Returns the exit code
// when the program ends without ending the process at once; reports on
// standard error and returns non-zero when there is no display to show it on.
//
// With QELM_VIEWER_SCREENSHOT=FILE the viewer saves a screenshot of the main
// window showing the home page into FILE, says so on standard output and ends
// (for machines without a person at the screen, under a virtual display).
//
// makeObserver, when given, is called once the application is there: what it
// makes watches the program from then on (the test driver of qelmview-teste).
using ObserverMaker = std::function<std::unique_ptr<ProgramObserver>()>;
int runViewer(const std::string& programFolder, viewer::SupportFunctions& support,
              const ObserverMaker& makeObserver = {});

// Ends the process at once, without closing the windows one by one.
[[noreturn]] void endViewer(int code);

} // namespace qelm::viewerui
