#pragma once

class QWidget;

namespace qelm::viewerui {

// The support class's window and wait methods, called on the shared instance
// of the support library. A failure throws com::ComError with its text.
void FormOnTop(QWidget* window, bool topMost);
// A pause of seconds, pending events processed throughout.
void Inkey(double seconds);

} // namespace qelm::viewerui
