#pragma once

#include <com/unknown.h>

class QWidget;

namespace qelm::viewerui {

// Throws com::ComError with the support class's text when a call of it failed.
void checkSupportCall(com::HRESULT result, const char* method);

// The support class's window and wait methods, called on the shared instance
// of the support library. A failure throws com::ComError with its text.
void FormOnTop(QWidget* window, bool topMost);
// A pause of seconds, pending events processed throughout.
void Inkey(double seconds);

} // namespace qelm::viewerui
