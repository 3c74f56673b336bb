#pragma once

#include <string_view>

namespace qelm::viewerui {

// What a command of the main window's command-bar movie asks for. The text is
// compared exactly; anything else asks for nothing.
enum class CommandBarAction { None, Back, Forward, Search, Exit };

CommandBarAction commandBarAction(std::string_view command);

// Whether a command of the intro movie ends the program ("Exit", exactly);
// any other command, the empty text included, opens the catalogue.
bool introCommandEnds(std::string_view command);

} // namespace qelm::viewerui
