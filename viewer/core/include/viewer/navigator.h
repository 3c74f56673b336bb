#pragma once

#include <string>

namespace qelm::viewer {

// The embedded browser as the viewer's handlers drive it. The main window's web
// view implements it; the headless program records the addresses instead.
class Navigator {
public:
    virtual ~Navigator() = default;

    // Shows the address (a full file path or a URL).
    virtual void Navigate(const std::string& url) = 0;
    // Move in the browser's history; with no history they do nothing.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
};

} // namespace qelm::viewer
