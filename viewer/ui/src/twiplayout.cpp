/*
 * Places the main window's controls, in twips, from the window's inner size W×H and a splitter
 * position X. resizeLayout sets the parts tied to the window's edges, then SizeControls lays out
 * the tree and list panes on either side of the splitter. While lSplitterMoving is set, the
 * splitter handlers move a separate drag line, picSplitter, and lay the panes out again on each
 * move and on release. treePaneParts divides the tree's place into a search field over the tree,
 * and twipsToPixels converts twips for the screen.
 */
#include <viewerui/twiplayout.h>

#include <cmath>

namespace qelm::viewerui {

namespace {

// A size property refuses a negative value; the step is then skipped.
void setSize(float& property, float value) {
    if (value >= 0)
        property = value;
}

} // namespace

// Each resize puts the splitter back at 3850. For H=9000, the tree becomes 7305 high and Line3
// sits at 8650.
void resizeLayout(MainLayout& layout, float W, float H) {
    layout.tvTreeView.height = H - 1695;
    layout.Line3.y1 = H - 350;
    layout.Line3.y2 = layout.Line3.y1;
    layout.Line6.x1 = W - 40;
    layout.Line6.x2 = layout.Line6.x1;
    layout.picFoot.top = H - 325;
    // Only ShockwaveFlash1's width is read, and it is read before its left moves.
    const float F = layout.ShockwaveFlash1.width;
    layout.picPannel.width = W - (F + F) + 315;
    layout.imgTitle.left = W - layout.imgTitle.width;
    layout.ShockwaveFlash1.left = W - F;
    float X = 3850;
    SizeControls(layout, X, W);
}

// X is clamped and written back to the caller. When W<3000 the upper bound wins, so W=2000 gives
// X=500. The steps run in order, because each size is read by a later one: the tree before the
// list, the list before the browser, the browser before its label.
void SizeControls(MainLayout& layout, float& X, float W) {
    if (X < 1500)
        X = 1500;
    if (X > W - 1500)
        X = W - 1500;
    setSize(layout.tvTreeView.width, X - 30);
    setSize(layout.tvwListMenu1.width, X);
    setSize(layout.imgSplitter.height, layout.tvTreeView.height);
    layout.imgSplitter.left = X;
    layout.imgSplitter.top = layout.tvTreeView.top;
    setSize(layout.lvListView.height, layout.tvTreeView.height);
    layout.lvListView.left = X + 40;
    layout.lvListView.top = layout.tvTreeView.top;
    // For W=12000 and X=3850: the tree is 3820 wide, the list starts at 3890 and is 8040 wide, and
    // the browser is 8025 wide.
    setSize(layout.lvListView.width, W - (layout.tvTreeView.width + 140));
    setSize(layout.webBrowser.height, layout.lvListView.height - 285);
    setSize(layout.webBrowser.width, layout.lvListView.width - 15);
    setSize(layout.tvwListMenu1.height, layout.webBrowser.height);
    setSize(layout.lblwebBrowser.width, layout.webBrowser.width);
    layout.lblVersion.left = layout.lblwebBrowser.width - 1875;
    // The header strip above the tree spans the tree pane as designed (25 short
    // of it), wherever the splitter is, with the restart picture at its end.
    setSize(layout.Picture5.width, layout.tvTreeView.width - 25);
    layout.Image1.left = layout.Picture5.width - 705;
}

void splitterMouseDown(MainLayout& layout) {
    layout.picSplitter.left = layout.imgSplitter.left;
    layout.picSplitter.top = layout.imgSplitter.top;
    layout.picSplitter.width = layout.imgSplitter.width;
    // The drag line covers the splitter bar but stops 10 twips short of its bottom.
    layout.picSplitter.height = layout.imgSplitter.height - 10;
    layout.picSplitterVisible = true;
    layout.lSplitterMoving = true;
}

void splitterMouseMove(MainLayout& layout, float x, float W) {
    if (!layout.lSplitterMoving)
        return;
    // x is measured from the splitter bar, which stays put during the drag. With the bar at 3850,
    // x=-4000 gives -150, which is clamped to 500.
    float p = layout.imgSplitter.left + x;
    if (p < 500)
        p = 500;
    else if (p > W - 500)
        p = W - 500;
    layout.picSplitter.left = p;
    // The drag line keeps its own place: the panes get a copy to clamp.
    float X = layout.picSplitter.left;
    SizeControls(layout, X, W);
}

void splitterMouseUp(MainLayout& layout, float W) {
    float X = layout.picSplitter.left;
    SizeControls(layout, X, W);
    layout.picSplitterVisible = false;
    layout.lSplitterMoving = false;
}

// The search field takes at most kSearchFieldHeight, and the tree takes the rest, which can be
// zero. The field is as wide as the tree view (X-30 after SizeControls), while the tree gets the
// place's full width.
TreePaneParts treePaneParts(const MainLayout& layout) {
    const TwipRect& place = layout.tvwListMenu1;
    const float field = place.height < kSearchFieldHeight ? place.height : kSearchFieldHeight;
    TreePaneParts parts;
    parts.searchField = {place.left, place.top, layout.tvTreeView.width, field};
    parts.tree = {place.left, place.top + field, place.width, place.height - field};
    return parts;
}

int twipsToPixels(float twips) {
    // std::lround rounds halves away from zero.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace qelm::viewerui
