#pragma once

namespace qelm::desktop {

// True when a person can be shown windows: not unattended, and a QApplication
// exists or could be made on a real display.
bool canShowWindows();

} // namespace qelm::desktop
