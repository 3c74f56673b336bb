#pragma once

// The viewer's dark appearance: chosen in the settings ("aparencia/tema") or,
// by default, taken from the desktop when its colour scheme says dark. It
// darkens the windows (a dark palette) and the pages as they are shown (a
// style added at display time, as printing adds its own).

#include <QColor>
#include <QString>
#include <QWebEngineScript>

namespace qelm::viewerui {

// Whether the viewer is dark: "escura" yes, "clara" no, anything else (the
// default "sistema") as the desktop says.
bool darkAppearance(const QString& setting, bool desktopDark);

// Whether the desktop's colour scheme is dark (QStyleHints::colorScheme where
// Qt has it; before Qt 6.5, a palette whose window is darker than its text).
bool desktopPrefersDark();

// The appearance chosen for this run, from the settings and the desktop.
bool darkAppearanceChosen();

// The application's widgets in dark colours: text on ground at a contrast of at least 4.5:1.
void applyDarkPalette();

// The main window's ground in the dark appearance, in place of its light blue.
QColor darkWindowGround();

// The script that darkens each page shown (darkstyle.js).
QWebEngineScript darkPageScript();

} // namespace qelm::viewerui
