#include "appearance.h"
#include "testhook.h"
#include "viewerprogram.h"

#include <viewerui/applicationfolder.h>
#include <viewerui/viewer.h>
#include <viewerui/webprofile.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace qelm::viewerui {

namespace {

// A screen a person can look at: the windows are no use on Qt's offscreen or
// minimal platforms, where the viewer would run unseen and never end.
bool hasDisplay() {
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (platform.starts_with("offscreen") || platform.starts_with("minimal"))
        return false;
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland"))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int runViewer(const std::string& programFolder, viewer::SupportFunctions& support) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "qelmview: there is no display to show the viewer on; "
                             "run it under a virtual one (xvfb-run -a qelmview)\n");
        return 1;
    }
    // Chromium refuses its sandbox to root; the viewer only shows local files.
    if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Brazilian Portuguese throughout: Qt's own dialogs, and the browser engine's
    // texts (its PDF viewer, error pages), which follow the switch --lang.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The engine reads its switches from the program's arguments, or from this
    // variable alone when it is set.
    if (const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"); !flags.isEmpty() && !flags.contains("--lang="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --lang=pt-BR");
    registerViewerSchemes();
    static int argc = 2;
    static char name[] = "qelmview";
    static char language[] = "--lang=pt-BR";
    static char* argv[] = {name, language, nullptr};
    QApplication application(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The program ends by its own commands, at once; the intro and wait windows
    // are tool windows and would not keep the application alive by themselves.
    QApplication::setQuitOnLastWindowClosed(false);
    if (darkAppearanceChosen())
        applyDarkPalette();

    TestHook* hook = TestHook::create(&application);
    ViewerProgram program(applicationFolder(programFolder), support, hook);
    program.start();
    return application.exec();
}

} // namespace qelm::viewerui
