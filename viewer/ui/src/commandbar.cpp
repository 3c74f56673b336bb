/*
 * Maps the command bar's text codes to actions, and builds the script that tells the bar whether
 * back and forward are possible.
 */
#include <viewerui/commandbar.h>

namespace qelm::viewerui {

// Any code other than 1, 2, 3 or 5 gives None, so an unknown command does nothing.
CommandBarAction commandBarAction(std::string_view command) {
    if (command == "1")
        return CommandBarAction::Back;
    if (command == "2")
        return CommandBarAction::Forward;
    if (command == "3")
        return CommandBarAction::Search;
    if (command == "5")
        return CommandBarAction::Exit;
    return CommandBarAction::None;
}

std::string commandBarHistoryScript(bool canGoBack, bool canGoForward) {
    // The script checks that window.estadoHistorico exists before calling it, so on a page without
    // it the script does nothing.
    return std::string("window.estadoHistorico && window.estadoHistorico(") + (canGoBack ? "true" : "false") + ", " +
           (canGoForward ? "true" : "false") + ");";
}

bool introCommandEnds(std::string_view command) {
    return command == "Exit";
}

} // namespace qelm::viewerui
