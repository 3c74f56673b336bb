#pragma once

#include <string>

namespace qelm::preloader {

// InstallDependencies: brings the catalogue, the registration tool, the
// support library and the movie control from the application folder into the
// system folder, in this order. Every started command is waited for before the
// next step, so an unregistration is over before its library is replaced.
//
// A failing step throws SetupFailure until the first point from which
// failures are ignored (a catalogue replaced, an unregistration started); from
// there on a failing copy or date is skipped with a note on standard error.
// Some failures are never ignored, because going on would report a broken
// installation as a good one: a CD catalogue that is not a catalogue (the
// installed one is kept), and a library the registration tool does not
// register (the library it replaced is put back and registered again).
class Installer final {
public:
    struct Registration {
        bool started = false;
        bool done = false;
        std::string why; // when not done: the command and how it ended, or why it did not start
    };

    explicit Installer(std::string appFolder) : m_appFolder(std::move(appFolder)) {}

    void InstallDependencies();

private:
    void installCatalogue();
    // The edition key and update address of the CD, when it has them.
    void installUpdateSettings();
    void installRegistrationTool();
    void installLibrary(const std::string& name);
    void replaceLibrary(const std::string& name, const std::string& library);

    std::string systemFolder();
    // Whether the file in the system folder has the same modification date
    // and time (to the second) as the one in the application folder.
    bool isCurrent(const std::string& name);
    void copy(const std::string& name, const std::string& target);
    // Throws when the CD's catalogue must not replace the installed one.
    void requireCatalogueOnCd(bool installed);
    // "attrib -r": its result is never looked at.
    void clearReadOnly(const std::string& file);
    // Runs the registration tool on the library and waits for it.
    Registration runRegistrationTool(const std::string& library, bool unregister);
    void failed(const std::string& what, const std::string& detail);

    std::string m_appFolder;
    bool m_ignoreFailures = false;
};

} // namespace qelm::preloader
