#include <desktop/messagebox.h>

#include "attended.h"
#include "messageboxdialog.h"

#include <cstdio>

namespace qelm::desktop {

Answer messageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                  const std::string& detail) {
    if (canShowWindows())
        return showMessageBox(text, buttons, icon, title, detail);
    // One write, so the lines of two programs sharing the terminal do not mix.
    const std::string line = "[" + title + "] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return unattendedAnswer(buttons);
}

} // namespace qelm::desktop
