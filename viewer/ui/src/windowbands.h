#pragma once

// The bands and lines drawn across the whole main window as designed (the
// title band, the footer and the border lines) reach its right edge on a
// window wider than the designed 15360 twips. Only what is put on the screen
// widens: the layout keeps its own numbers.

#include <viewerui/twiplayout.h>

namespace qelm::viewerui {

inline constexpr float kDesignedWidth = 15360;

// The band's width grows by as much as the window W is wider than designed;
// on a window no wider it is the band as laid out.
TwipRect acrossWindow(TwipRect band, float W);
// The line's right end moves by as much as the window W is wider than designed.
TwipLine acrossWindow(TwipLine line, float W);

} // namespace qelm::viewerui
