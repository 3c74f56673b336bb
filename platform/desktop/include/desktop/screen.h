#pragma once

class QWidget;

namespace qelm::desktop {

void beep();

enum class MousePointer { Default, Hourglass };
// The screen's mouse pointer for the whole application.
void setMousePointer(MousePointer pointer);

// Keeps a window above all others, or drops that, without moving or resizing it.
void setTopmost(QWidget* window, bool topmost);

// Ensures a QApplication exists (offscreen when there is no display), for
// libraries whose callers may not have one. Returns false when none can be had.
bool ensureApplication();

} // namespace qelm::desktop
