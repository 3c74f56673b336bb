#pragma once

#include <string>
#include <string_view>

namespace qelm::viewerui {

// What a command of the main window's command-bar movie asks for. The text is
// compared exactly; anything else asks for nothing.
enum class CommandBarAction { None, Back, Forward, Search, Exit };

CommandBarAction commandBarAction(std::string_view command);

// The script that tells the command-bar movie whether Voltar and Avançar have
// somewhere to go (the movie greys out and disables a button without).
std::string commandBarHistoryScript(bool canGoBack, bool canGoForward);

// Whether a command of the intro movie ends the program ("Exit", exactly);
// any other command, the empty text included, opens the catalogue.
bool introCommandEnds(std::string_view command);

} // namespace qelm::viewerui
