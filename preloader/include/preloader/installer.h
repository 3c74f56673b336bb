#pragma once

#include <string>

namespace qelm::preloader {

// InstallDependencies: brings the catalogue, the registration tool, the
// support library and the movie control from the application folder into the
// system folder, in this order. Every started command is waited for before the
// next step, so an unregistration is over before its library is replaced.
// A failing step throws SetupFailure until the first point from which
// failures are ignored (a catalogue replaced, an unregistration started);
// from there on a failing step is skipped.
class Installer final {
public:
    explicit Installer(std::string appFolder) : m_appFolder(std::move(appFolder)) {}

    void InstallDependencies();

private:
    void installCatalogue();
    void installRegistrationTool();
    void installLibrary(const std::string& name);

    std::string systemFolder();
    // Whether the file in the system folder has the same modification date
    // and time (to the second) as the one in the application folder.
    bool isCurrent(const std::string& name);
    void copy(const std::string& source, const std::string& target);
    // "attrib -r": its result is never looked at.
    void clearReadOnly(const std::string& file);
    void registerLibrary(const std::string& library, bool unregister);
    void failed(const std::string& what);

    std::string m_appFolder;
    bool m_ignoreFailures = false;
};

} // namespace qelm::preloader
