// The choices the window makes from a setting and the desktop: the dark
// appearance, and what a step of the history keeps of the window.
#include "appearance.h"
#include "viewstate.h"

#include <gtest/gtest.h>

namespace {

using qelm::viewerui::darkAppearance;

TEST(AppearanceTest, SettingWinsAndTheDefaultFollowsTheDesktop) {
    const struct {
        const char* setting;
        bool desktopDark;
        bool dark;
    } cases[] = {
        {"escura", false, true}, {"escura", true, true},    {"clara", true, false}, {"clara", false, false},
        {"sistema", true, true}, {"sistema", false, false}, {"", true, true},       {"qualquer", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(darkAppearance(QString::fromUtf8(c.setting), c.desktopDark), c.dark)
            << c.setting << " on a " << (c.desktopDark ? "dark" : "light") << " desktop";
}

TEST(AppearanceTest, ViewStateKeepsTheNodeAndTheWordsOfAResultsPage) {
    using qelm::viewerui::WindowViewState;
    const WindowViewState states[] = {
        {QStringLiteral("vol31tp1010100"), false, {}},
        {{}, false, {}},
        {QStringLiteral("vol3"), true, QStringLiteral("\"tubo de aço\" concre*")},
        {{}, true, {}},
    };
    for (const WindowViewState& state : states) {
        const WindowViewState back = qelm::viewerui::unpackViewState(qelm::viewerui::packViewState(state));
        EXPECT_EQ(back.nodeKey, state.nodeKey);
        EXPECT_EQ(back.results, state.results);
        EXPECT_EQ(back.words, state.words);
    }
    // A step kept before the words were kept with it: the node alone.
    EXPECT_EQ(qelm::viewerui::unpackViewState(QStringLiteral("vol2")).nodeKey, QStringLiteral("vol2"));
    EXPECT_FALSE(qelm::viewerui::unpackViewState(QStringLiteral("vol2")).results);
}

} // namespace
