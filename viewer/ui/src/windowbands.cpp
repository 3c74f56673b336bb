/*
 * Widens bands and lines by however far W exceeds the designed width.
 */
#include "windowbands.h"

#include <algorithm>

namespace qelm::viewerui {

namespace {

// Clamped at 0: W 16000 adds 640, and W 12000 adds nothing.
float extraWidth(float W) {
    return std::max(0.0f, W - kDesignedWidth);
}

} // namespace

TwipRect acrossWindow(TwipRect band, float W) {
    band.width += extraWidth(W);
    return band;
}

TwipLine acrossWindow(TwipLine line, float W) {
    line.x2 += extraWidth(W);
    return line;
}

} // namespace qelm::viewerui
