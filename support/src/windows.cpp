// Keeping a window on top, and the timed wait.

#include "clsdboleclass.h"

#include <halvik/formobject.h>

#include <com/automation.h>
#include <com/comerror.h>
#include <com/errorinfo.h>
#include <desktop/screen.h>
#include <routines/timedwait.h>

#include <QApplication>
#include <QWidget>

namespace qelm::halvik {

namespace {

// The widget whose handle this is (see formobject.h), among the widgets
// that have a native window; none for a handle of no window here.
QWidget* widgetOfHandle(std::int32_t handle) {
    if (handle == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->internalWinId() && handleOfWindowId(widget->internalWinId()) == handle)
            return widget;
    return nullptr;
}

// The object's "hWnd", read late-bound; an object without it is error 438.
std::int32_t handleOf(IDispatch* object) {
    if (!object)
        throw com::ComError::raise(91, com::comErrorText(com::errorNumberResult(91)));
    try {
        return com::getProperty(object, "hWnd").toLong();
    } catch (const com::ComError& error) {
        if (error.result() == com::hr::DISP_E_UNKNOWNNAME || error.result() == com::hr::DISP_E_MEMBERNOTFOUND)
            throw com::ComError::raise(438, com::comErrorText(com::errorNumberResult(438)));
        throw;
    }
}

} // namespace

HRESULT Clsdbole::FormOnTop(IDispatch** frmObj, VARIANT_BOOL* TopMost) {
    return com::guard([&] {
        const std::int32_t handle = handleOf(frmObj ? *frmObj : nullptr);
        // As SetWindowPos: an unknown handle is no failure.
        if (QWidget* widget = widgetOfHandle(handle))
            desktop::setTopmost(widget, *TopMost != VARIANT_FALSE);
    });
}

HRESULT Clsdbole::Inkey(double* nWhile, std::int16_t* lDoEvents, double* result) {
    return com::guard([&] { *result = routines::timedWait(*nWhile, *lDoEvents != 0); });
}

} // namespace qelm::halvik
