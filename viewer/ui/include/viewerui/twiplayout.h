#pragma once

// The main window's layout in twips (15 to a pixel), as designed for a
// 15360 x 11520 window, and the arithmetic that fits it to the window's size.
// Kept apart from the widgets so that every number can be checked.

namespace qelm::viewerui {

inline constexpr float kTwipsPerPixel = 15.0f;

struct TwipRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct TwipLine {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    bool operator==(const TwipLine&) const = default;
};

// The controls of the main window at their designed places; controls inside a
// container are relative to it (tvTreeView, lvListView, Picture5, lblwebBrowser).
struct MainLayout {
    TwipRect Image5{-30, 0, 15360, 900};
    TwipRect Image2{0, 0, 5970, 1260};
    TwipRect Image4{210, 0, 1110, 1260};
    TwipRect imgTitle{9270, 0, 6090, 900};
    TwipLine Line1{2340, 930, 15360, 930};
    TwipRect Image3{1950, 930, 360, 360};
    TwipRect picPannel{2310, 960, 10485, 325};
    TwipRect Picture2{2580, 990, 4890, 255};
    TwipRect ShockwaveFlash1{12780, 960, 2565, 330};
    TwipLine Line2{0, 1310, 15360, 1310};
    TwipRect tvTreeView{30, 1320, 3850, 9825};
    TwipRect Picture5{0, 0, 3795, 270};
    TwipRect Image1{3090, -105, 705, 480};
    TwipRect tvwListMenu1{0, 270, 3795, 9525};
    TwipRect imgSplitter{3890, 1320, 45, 9845};
    TwipRect picSplitter{3810, 1320, 45, 9845};
    TwipRect lvListView{3950, 1320, 11355, 9825};
    TwipRect lblwebBrowser{0, 0, 11295, 270};
    TwipRect lblVersion{9450, 60, 1785, 135};
    TwipRect webBrowser{-30, 270, 11370, 9540};
    TwipLine Line5{0, 1310, 0, 11190};
    TwipLine Line6{15330, 1305, 15330, 11195};
    TwipLine Line3{0, 11170, 15360, 11170};
    TwipRect picFoot{0, 11205, 15375, 325};

    bool picSplitterVisible = false;
    bool lSplitterMoving = false;

    bool operator==(const MainLayout&) const = default;
};

// The window's resize handler: the borders, footer, command band and title
// picture follow the window's size W x H, and the splitter goes back to 3850.
void resizeLayout(MainLayout& layout, float W, float H);

// Places the splitter's left edge at X (clamped in place to 1500 from either
// edge; on a window narrower than 3000 the right-hand rule wins) and sizes the
// panes around it. A step that would give a negative size is skipped.
void SizeControls(MainLayout& layout, float& X, float W);

// The splitter drag on imgSplitter: x is the pointer's position inside the bar.
void splitterMouseDown(MainLayout& layout);
void splitterMouseMove(MainLayout& layout, float x, float W);
void splitterMouseUp(MainLayout& layout, float W);

// The field of the search inside the documents stands above the tree, in
// the tree control's place: the field takes this height from the top of it,
// so every other control keeps the place the arithmetic above gives it.
inline constexpr float kSearchFieldHeight = 360;

struct TreePaneParts {
    TwipRect searchField; // as wide as the tree pane, whose edge would clip it
    TwipRect tree;
};
TreePaneParts treePaneParts(const MainLayout& layout);

// A twip measure in whole pixels.
int twipsToPixels(float twips);

} // namespace qelm::viewerui
