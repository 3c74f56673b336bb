// The splash: one wait window for the whole library, loaded and unloaded by
// any instance of the class.

#include "clsdboleclass.h"
#include "frmsplash.h"
#include "library.h"

#include <com/errorinfo.h>
#include <com/module.h>
#include <routines/componentapplication.h>

#include <QCoreApplication>
#include <QPointer>

namespace qelm::halvik {

namespace {

constexpr const char* kDefaultMessage = "Aguarde, Por Favor...";

// The loaded splash, if any. While it is loaded the library stays loaded:
// the window's code lives here.
QPointer<frmSplash>& loadedSplash() {
    static QPointer<frmSplash> splash;
    return splash;
}

frmSplash* shownSplash() {
    frmSplash* splash = loadedSplash().data();
    return splash && splash->isVisible() ? splash : nullptr;
}

QString captionOf(const Variant& caption) {
    return QString::fromStdString(caption.isMissing() ? std::string(kDefaultMessage) : caption.toString());
}

void unload() {
    QPointer<frmSplash>& splash = loadedSplash();
    if (!splash)
        return;
    splash->unload();
    delete splash.data();
    com::Module::unlock();
}

} // namespace

void Clsdbole::SplashShow(bool show, const Variant& caption) {
    if (!show) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        unload();
        return;
    }
    const QString message = captionOf(caption);
    if (!routines::ensureComponentApplication())
        return; // no window can be had in this process
    QPointer<frmSplash>& splash = loadedSplash();
    if (splash) {
        splash->lblMsg = message; // a loaded splash keeps the message it shows
    } else {
        splash = new frmSplash();
        com::Module::lock();
        splash->lblMsg = message;
        splash->load();
    }
    splash->show();
    splash->repaint();
}

HRESULT Clsdbole::LoadSplash(Variant sCaption) {
    return com::guard([&] { SplashShow(true, sCaption.isMissing() ? Variant(kDefaultMessage) : sCaption); });
}

HRESULT Clsdbole::unLoadSplash() {
    return com::guard([&] { SplashShow(false); });
}

HRESULT Clsdbole::SplashRefresh() {
    return com::guard([&] {
        if (frmSplash* splash = shownSplash())
            splash->repaint();
    });
}

HRESULT Clsdbole::SplashMessage(Variant sCaption) {
    return com::guard([&] {
        frmSplash* splash = shownSplash();
        if (!splash)
            return;
        splash->setMessage(captionOf(sCaption));
        splash->repaint();
    });
}

} // namespace qelm::halvik
