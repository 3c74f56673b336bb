#include <viewerui/twiplayout.h>

#include <gtest/gtest.h>

namespace {

using namespace qelm::viewerui;

MainLayout resized(float W, float H) {
    MainLayout layout;
    resizeLayout(layout, W, H);
    return layout;
}

TEST(MainLayout, FitsA1024By768Screen) {
    const MainLayout l = resized(15360, 11520);
    EXPECT_EQ(l.tvTreeView, (TwipRect{30, 1320, 3820, 9825}));
    EXPECT_EQ(l.imgSplitter.left, 3850);
    EXPECT_EQ(l.imgSplitter.height, 9825);
    EXPECT_EQ(l.lvListView, (TwipRect{3890, 1320, 11400, 9825}));
    EXPECT_EQ(l.webBrowser.width, 11385);
    EXPECT_EQ(l.webBrowser.height, 9540);
    EXPECT_EQ(l.tvwListMenu1.width, 3850);
    EXPECT_EQ(l.tvwListMenu1.height, 9540);
    EXPECT_EQ(l.lblwebBrowser.width, 11385);
    EXPECT_EQ(l.lblVersion.left, 9510);
    EXPECT_EQ(l.picPannel.width, 10545);
    EXPECT_EQ(l.ShockwaveFlash1.left, 12795);
    EXPECT_EQ(l.imgTitle.left, 9270);
    EXPECT_EQ(l.picFoot.top, 11195);
    EXPECT_EQ(l.Line3, (TwipLine{0, 11170, 15360, 11170}));
    EXPECT_EQ(l.Line6, (TwipLine{15320, 1305, 15320, 11195}));
}

TEST(MainLayout, FitsAn800By600Screen) {
    const MainLayout l = resized(12000, 9000);
    EXPECT_EQ(l.tvTreeView.height, 7305);
    EXPECT_EQ(l.picFoot.top, 8675);
    EXPECT_EQ(l.Line3.y1, 8650);
    EXPECT_EQ(l.Line3.y2, 8650);
    EXPECT_EQ(l.Line6.x1, 11960);
    EXPECT_EQ(l.Line6.x2, 11960);
    EXPECT_EQ(l.picPannel.width, 7185);
    EXPECT_EQ(l.ShockwaveFlash1.left, 9435);
    EXPECT_EQ(l.imgTitle.left, 5910);
    EXPECT_EQ(l.lvListView.width, 8040);
    EXPECT_EQ(l.webBrowser.width, 8025);
    EXPECT_EQ(l.webBrowser.height, 7020);
}

TEST(MainLayout, KeepsTheOtherControlsWhereDesigned) {
    const MainLayout designed;
    const MainLayout l = resized(12000, 9000);
    EXPECT_EQ(l.Image5, designed.Image5);
    EXPECT_EQ(l.Image2, designed.Image2);
    EXPECT_EQ(l.Line1, designed.Line1);
    EXPECT_EQ(l.Line2, designed.Line2);
    EXPECT_EQ(l.Line5, designed.Line5);
    EXPECT_EQ(l.Picture2, designed.Picture2);
    EXPECT_EQ(l.picFoot.width, designed.picFoot.width);
}

struct ClampCase {
    float W;
    float X;
    float clamped;
};

// The caller's variable is clamped in place: 1500 from the left, then W - 1500
// from the right, the right-hand rule winning on a window narrower than 3000.
const ClampCase kClampCases[] = {
    {15360, 1000, 1500},   {15360, 20000, 13860}, {15360, 3850, 3850}, {15360, 1500, 1500},
    {15360, 13860, 13860}, {15360, -50, 1500},    {2800, 1000, 1300},  {2000, 3850, 500},
};

TEST(SizeControls, ClampsTheCallersValue) {
    for (const ClampCase& c : kClampCases) {
        MainLayout layout = resized(15360, 11520);
        float X = c.X;
        SizeControls(layout, X, c.W);
        EXPECT_EQ(X, c.clamped) << "W " << c.W << " X " << c.X;
        EXPECT_EQ(layout.imgSplitter.left, c.clamped);
        EXPECT_EQ(layout.lvListView.left, c.clamped + 40);
    }
}

TEST(SizeControls, SkipsOnlyTheStepsThatWouldGiveANegativeSize) {
    // On a window 1000 wide X becomes -500: the tree pane's width (-530) is
    // refused and the pane keeps 3820; the positions still follow X.
    MainLayout layout = resized(15360, 11520);
    float X = 3850;
    SizeControls(layout, X, 1000);
    EXPECT_EQ(X, -500);
    EXPECT_EQ(layout.tvTreeView.width, 3820);
    EXPECT_EQ(layout.tvwListMenu1.width, 3850);
    EXPECT_EQ(layout.imgSplitter.left, -500);
    EXPECT_EQ(layout.lvListView.left, -460);
    // 1000 - (3820 + 140) is negative: the browser pane keeps its width too.
    EXPECT_EQ(layout.lvListView.width, 11400);
    EXPECT_EQ(layout.lblVersion.left, 9510);

    // A window too low for the browser: its height is refused, the width step
    // after it still runs.
    MainLayout low = resized(15360, 11520);
    low.tvTreeView.height = 200;
    float Y = 5000;
    SizeControls(low, Y, 15360);
    EXPECT_EQ(low.lvListView.height, 200);
    EXPECT_EQ(low.webBrowser.height, 9540);
    EXPECT_EQ(low.webBrowser.width, 15360 - (4970 + 140) - 15);
    EXPECT_EQ(low.tvwListMenu1.height, 9540);
}

TEST(SplitterDrag, GreyLineStopsAt500AndPanesAt1500) {
    MainLayout layout = resized(15360, 11520);
    splitterMouseDown(layout);
    EXPECT_TRUE(layout.picSplitterVisible);
    EXPECT_TRUE(layout.lSplitterMoving);
    EXPECT_EQ(layout.picSplitter, (TwipRect{3850, 1320, 45, 9815}));

    // The pointer 200 from the window's left edge.
    splitterMouseMove(layout, 200 - layout.imgSplitter.left, 15360);
    EXPECT_EQ(layout.picSplitter.left, 500);
    EXPECT_EQ(layout.imgSplitter.left, 1500);
    EXPECT_EQ(layout.tvTreeView.width, 1470);

    splitterMouseUp(layout, 15360);
    EXPECT_FALSE(layout.picSplitterVisible);
    EXPECT_FALSE(layout.lSplitterMoving);
    EXPECT_EQ(layout.imgSplitter.left, 1500);
    EXPECT_EQ(layout.picSplitter.left, 500);

    // And near the right edge.
    splitterMouseDown(layout);
    splitterMouseMove(layout, 15200 - layout.imgSplitter.left, 15360);
    EXPECT_EQ(layout.picSplitter.left, 14860);
    EXPECT_EQ(layout.imgSplitter.left, 13860);
}

TEST(SplitterDrag, MovesNothingWithoutAPressAndResizeResets) {
    MainLayout layout = resized(15360, 11520);
    const MainLayout before = layout;
    splitterMouseMove(layout, 2000, 15360);
    EXPECT_EQ(layout, before);

    splitterMouseDown(layout);
    splitterMouseMove(layout, 3000, 15360);
    splitterMouseUp(layout, 15360);
    EXPECT_EQ(layout.imgSplitter.left, 6850);
    resizeLayout(layout, 15360, 11520);
    EXPECT_EQ(layout.imgSplitter.left, 3850);
    EXPECT_EQ(layout.tvTreeView.width, 3820);
}

// The "Página Inicial" strip stays as designed at the splitter's home place and
// spans the tree pane wherever the splitter goes, its restart picture at the end.
TEST(SplitterDrag, HeaderStripFollowsTheTreePane) {
    MainLayout layout = resized(15360, 11520);
    const MainLayout designed;
    EXPECT_EQ(layout.Picture5, designed.Picture5);
    EXPECT_EQ(layout.Image1, designed.Image1);

    struct Case {
        float pointer; // the pointer's place on the window, in twips
        float strip;   // width of the strip after the drag
    };
    const Case cases[] = {{6850, 6795}, {200, 1445}, {15200, 13805}, {3850, 3795}};
    for (const Case& c : cases) {
        splitterMouseDown(layout);
        splitterMouseMove(layout, c.pointer - layout.imgSplitter.left, 15360);
        splitterMouseUp(layout, 15360);
        EXPECT_EQ(layout.Picture5.width, c.strip) << c.pointer;
        EXPECT_EQ(layout.Picture5.width, layout.tvTreeView.width - 25) << c.pointer;
        EXPECT_EQ(layout.Image1.left + layout.Image1.width, layout.Picture5.width) << c.pointer;
    }
}

TEST(TwipsToPixels, FifteenTwipsAPixel) {
    EXPECT_EQ(twipsToPixels(15360), 1024);
    EXPECT_EQ(twipsToPixels(11400), 760);
    EXPECT_EQ(twipsToPixels(6435), 429);
    EXPECT_EQ(twipsToPixels(-30), -2);
    EXPECT_EQ(twipsToPixels(325), 22);
}

} // namespace

namespace {

using namespace qelm::viewerui;

// The search field takes its height from the top of the tree control's place;
// the field and the tree together fill that place at any size and splitter.
TEST(MainLayout, SearchFieldStandsAboveTheTree) {
    for (auto [W, H] : {std::pair{15360.0f, 11520.0f}, std::pair{12000.0f, 9000.0f}}) {
        MainLayout l = resized(W, H);
        for (float X : {3850.0f, 1500.0f, 9000.0f}) {
            SizeControls(l, X, W);
            const TreePaneParts parts = treePaneParts(l);
            EXPECT_EQ(parts.searchField, (TwipRect{0, 270, l.tvTreeView.width, kSearchFieldHeight}));
            EXPECT_EQ(parts.tree.top, 270 + kSearchFieldHeight);
            EXPECT_EQ(parts.tree.width, l.tvwListMenu1.width);
            EXPECT_EQ(parts.tree.height + parts.searchField.height, l.tvwListMenu1.height);
        }
    }
    // A tree place lower than the field: the field takes it all, nothing is negative.
    MainLayout tiny;
    tiny.tvwListMenu1.height = 100;
    EXPECT_EQ(treePaneParts(tiny).searchField.height, 100);
    EXPECT_EQ(treePaneParts(tiny).tree.height, 0);
}

} // namespace
