// Keeping a window on top, and the timed wait.

#include "clsdboleclass.h"

#include <halvik/formobject.h>

#include <com/automation.h>
#include <com/comerror.h>
#include <com/errorinfo.h>
#include <desktop/screen.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace qelm::halvik {

namespace {

using Clock = std::chrono::steady_clock;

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

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The wait in whole nanoseconds, rounded up so that the wait is never short.
std::int64_t waitNanoseconds(double seconds) {
    constexpr double limit = 1e18; // some thirty years
    if (std::isnan(seconds))
        return std::numeric_limits<std::int64_t>::min() / 2; // no wait at all
    return static_cast<std::int64_t>(std::ceil(std::clamp(seconds, -limit, limit) * 1e9));
}

// Runs the caller's events until they are done or the deadline passes,
// sleeping while there are none instead of spinning.
void pumpEventsUntil(std::int64_t deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t left = deadline - nowNanoseconds();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds((left + 999'999) / 1'000'000), Qt::PreciseTimer, &loop,
                       [&loop] { loop.quit(); });
    loop.exec();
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
    return com::guard([&] {
        const std::int64_t start = nowNanoseconds();
        const std::int64_t base = nowNanoseconds();
        const std::int64_t deadline = base + waitNanoseconds(*nWhile);
        const bool pump = *lDoEvents != 0 && QCoreApplication::instance();
        // The current reading starts at 0, so the body runs at least once.
        for (std::int64_t current = 0; deadline > current;) {
            current = nowNanoseconds();
            if (pump)
                pumpEventsUntil(deadline);
            else if (deadline > current)
                std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - current));
        }
        *result = double(nowNanoseconds() - start) / 1e9;
    });
}

} // namespace qelm::halvik
