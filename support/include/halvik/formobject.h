#pragma once

// A window as FormOnTop reads it: an object with the property "hWnd".
//
// On this platform the handle of a window is its QWidget::winId(), kept to
// the low 32 bits as the property is a Long (X11 window ids fit; the
// offscreen platform numbers its windows from 1). Asking for the handle
// gives the widget a native window, as it has on the desktop anyway.

#include <com/comptr.h>
#include <com/unknown.h>

#include <QWidget>

#include <cstdint>

namespace qelm::halvik {

inline std::int32_t handleOfWindowId(WId id) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
}

inline std::int32_t windowHandle(QWidget* widget) {
    return widget ? handleOfWindowId(widget->winId()) : 0;
}

// An object whose read-only property "hWnd" is windowHandle(widget), or 0
// once the widget is gone.
com::ComPtr<com::IDispatch> formObject(QWidget* widget);

} // namespace qelm::halvik
