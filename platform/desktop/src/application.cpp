#include <desktop/messagebox.h>
#include <desktop/runtimefolder.h>
#include <desktop/screen.h>

#include "attended.h"

#include <QApplication>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::desktop {

namespace {

bool hasVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The platform names of a QT_QPA_PLATFORM value: "wayland;xcb" is a list of
// fallbacks, and "name:option" carries options.
std::vector<std::string> platformNames(std::string_view value) {
    std::vector<std::string> names;
    while (!value.empty()) {
        const size_t end = value.find(';');
        std::string_view entry = value.substr(0, end);
        if (!entry.empty())
            names.emplace_back(entry);
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
    }
    return names;
}

// Set while the program (or the library holding this code) is loaded, before
// any Qt application of the process starts: the programs that make their own
// QApplication get a runtime folder too, without asking.
[[maybe_unused]] const bool runtimeFolderAtLoad = (ensureRuntimeFolder(), true);

std::string_view nameOf(std::string_view entry) {
    return entry.substr(0, entry.find(':'));
}

bool isHeadless(std::string_view name) {
    return name == "offscreen" || name == "minimal";
}

// Whether a platform can show windows to a person here. Framebuffer and remote
// platforms (eglfs, linuxfb, vnc, ...) need no display variable.
bool canShowOn(std::string_view name) {
    if (isHeadless(name))
        return false;
    if (name == "xcb")
        return hasVariable("DISPLAY");
    if (name.substr(0, 7) == "wayland")
        return hasVariable("WAYLAND_DISPLAY");
    return true;
}

// The platforms to try, in order: the requested ones that can work here (or
// the session's display when none is requested), then the offscreen platform,
// so that creating the application never ends the process for want of a display.
std::string platformList() {
    std::vector<std::string> candidates;
    if (const char* requested = std::getenv("QT_QPA_PLATFORM"); requested && *requested) {
        candidates = platformNames(requested);
    } else {
        const char* session = std::getenv("XDG_SESSION_TYPE");
        if (session && std::string_view(session) == "wayland")
            candidates = {"wayland", "xcb"};
        else
            candidates = {"xcb", "wayland"};
    }
    std::string list;
    for (const std::string& candidate : candidates) {
        if (canShowOn(nameOf(candidate)) || isHeadless(nameOf(candidate)))
            list += candidate + ";";
    }
    return list + "offscreen";
}

} // namespace

bool isUnattended() {
    if (const char* flag = std::getenv("QELM_UNATTENDED"); flag && *flag && std::string_view(flag) != "0")
        return true;
    QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(application))
        return isHeadless(QGuiApplication::platformName().toStdString());
    if (application)
        return true; // a console application cannot show windows
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    if (!requested || !*requested)
        return !hasVariable("DISPLAY") && !hasVariable("WAYLAND_DISPLAY");
    for (const std::string& entry : platformNames(requested)) {
        if (canShowOn(nameOf(entry)))
            return false;
    }
    return true;
}

bool ensureApplication() {
    if (QCoreApplication* application = QCoreApplication::instance())
        return qobject_cast<QApplication*>(application) != nullptr;
    ensureRuntimeFolder();
    // QApplication keeps references to argc and argv for its whole life.
    static std::string platforms = platformList();
    static std::string program = program_invocation_name;
    static std::string option = "-platform";
    static char* argv[] = {program.data(), option.data(), platforms.data(), nullptr};
    static int argc = 3;
    // Made for callers that have none; it is never destroyed, as Qt's own
    // globals may be gone by the time static objects are.
    static QApplication* application = new QApplication(argc, argv);
    return application != nullptr;
}

bool canShowWindows() {
    // Asked again once the application exists: it may have fallen back to offscreen.
    return !isUnattended() && ensureApplication() && !isUnattended();
}

} // namespace qelm::desktop
