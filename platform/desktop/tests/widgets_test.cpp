/*
 * Tests the widgets side of the desktop layer inside one application. It covers the QMessageBox
 * that makeMessageBox builds, the answer showMessageBox returns for each way a box can be ended,
 * and how setTopmost and setMousePointer treat real windows and pointer overrides. A timer polls
 * for the active modal box and then clicks, presses keys or closes it, as a person would.
 */
#include <desktop/messagebox.h>
#include <desktop/screen.h>

#include "messageboxdialog.h"
#include <testsupport/scopedenv.h>
#include <testsupport/stderrcapture.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qelm::desktop {
namespace {

using qelm::testing::ScopedEnv;

class DesktopWidgets : public ::testing::Test {
protected:
    // Runs once for each suite. ensureApplication returns the existing application on a later
    // call, so both aliases below share one application.
    static void SetUpTestSuite() { ASSERT_TRUE(ensureApplication()); }
};

using DesktopMessageBoxDialog = DesktopWidgets;
using DesktopScreen = DesktopWidgets;

TEST_F(DesktopMessageBoxDialog, StyleGivesIconButtonsAndPortugueseTexts) {
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::Icon qtIcon;
        std::vector<std::pair<QMessageBox::StandardButton, QString>> shown; // the default first
        QMessageBox::StandardButton escape;
    };
    // Icons map onto Qt's own (Exclamation to Warning, None to NoIcon). Ok alone escapes to Ok,
    // while each two-button set escapes to its second button, Cancelar or Não. The ampersands make
    // S and N the mnemonics of Sim and Não.
    const Case cases[] = {
        {Buttons::Ok, Icon::Critical, QMessageBox::Critical, {{QMessageBox::Ok, "OK"}}, QMessageBox::Ok},
        {Buttons::Ok, Icon::None, QMessageBox::NoIcon, {{QMessageBox::Ok, "OK"}}, QMessageBox::Ok},
        {Buttons::OkCancel,
         Icon::Exclamation,
         QMessageBox::Warning,
         {{QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancelar"}},
         QMessageBox::Cancel},
        {Buttons::YesNo,
         Icon::Question,
         QMessageBox::Question,
         {{QMessageBox::Yes, "&Sim"}, {QMessageBox::No, QString::fromUtf8("&Não")}},
         QMessageBox::No},
        {Buttons::YesNo,
         Icon::Information,
         QMessageBox::Information,
         {{QMessageBox::Yes, "&Sim"}, {QMessageBox::No, QString::fromUtf8("&Não")}},
         QMessageBox::No},
    };
    for (const Case& c : cases) {
        // The sum only labels the case in a failure message and need not be unique.
        SCOPED_TRACE(static_cast<int>(c.buttons) + static_cast<int>(c.icon));
        auto box = makeMessageBox("texto", c.buttons, c.icon, "Aviso ao Usuário");
        EXPECT_EQ(box->icon(), c.qtIcon);
        // Exactly the listed buttons, with none added.
        EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.shown.size()));
        for (const auto& [which, text] : c.shown) {
            ASSERT_NE(box->button(which), nullptr);
            EXPECT_EQ(box->button(which)->text(), text);
        }
        // The default is the first listed button, which Enter takes.
        EXPECT_EQ(box->defaultButton(), box->button(c.shown.front().first));
        EXPECT_EQ(box->escapeButton(), box->button(c.escape));
    }
}

TEST_F(DesktopMessageBoxDialog, TextAndTitleAreShownAsTheyAre) {
    // Markup, blank lines and a trailing space must come through unchanged; Qt::PlainText keeps
    // the text from being read as rich text.
    const std::string text = "<b>Sr. usuário</b>\n\nlinha 2 ";
    auto box = makeMessageBox(text, Buttons::Ok, Icon::Critical, "(53) - Mensagem de Erro do Sistema");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text().toStdString(), text);
    EXPECT_EQ(box->windowTitle().toStdString(), "(53) - Mensagem de Erro do Sistema");
    // No detail was given, so there is no details button.
    EXPECT_TRUE(box->detailedText().isEmpty());
}

// The technical account of a failure waits behind the details button, out of the text.
TEST_F(DesktopMessageBoxDialog, DetailStaysBehindTheDetailsButton) {
    auto box = makeMessageBox("O catálogo não abriu.", Buttons::Ok, Icon::Critical, "Talvora", nullptr,
                              "cannot create the support class halvik.clsdbole");
    EXPECT_EQ(box->text().toStdString(), "O catálogo não abriu.");
    EXPECT_EQ(box->detailedText().toStdString(), "cannot create the support class halvik.clsdbole");
}

// Acts on the box once it is up, as the person would.
Answer answerWhile(Buttons buttons, const std::function<void(QMessageBox&)>& act) {
    // Fires every 10 ms inside showMessageBox's modal loop. The timer stops before acting, so the
    // action runs once even if the box stays up meanwhile. It lives in this frame, which outlasts
    // the loop.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer.stop();
            act(*box);
        }
    });
    timer.start(10);
    return showMessageBox("Deseja?", buttons, Icon::Question, "Aviso");
}

TEST_F(DesktopMessageBoxDialog, AnswerIsTheButtonThePersonPressed) {
    const auto click = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox& box) { box.button(which)->click(); };
    };
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto enter = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); };
    const auto close = [](QMessageBox& box) { box.close(); };
    struct Case {
        Buttons buttons;
        std::function<void(QMessageBox&)> act;
        Answer expected;
        const char* what;
    };
    // Escape and closing the window both give the escape button's answer: Ok for an OK box and the
    // second button otherwise. Enter gives the default, the first button.
    const Case cases[] = {
        {Buttons::Ok, click(QMessageBox::Ok), Answer::Ok, "OK clicked"},
        {Buttons::Ok, escape, Answer::Ok, "OK box escaped"},
        {Buttons::OkCancel, click(QMessageBox::Ok), Answer::Ok, "OK clicked"},
        {Buttons::OkCancel, click(QMessageBox::Cancel), Answer::Cancel, "Cancelar clicked"},
        {Buttons::OkCancel, escape, Answer::Cancel, "OK/Cancelar escaped"},
        {Buttons::OkCancel, close, Answer::Cancel, "OK/Cancelar closed"},
        {Buttons::YesNo, click(QMessageBox::Yes), Answer::Yes, "Sim clicked"},
        {Buttons::YesNo, click(QMessageBox::No), Answer::No, "Não clicked"},
        {Buttons::YesNo, enter, Answer::Yes, "Enter takes the default"},
        {Buttons::YesNo, close, Answer::No, "Sim/Não closed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerWhile(c.buttons, c.act), c.expected) << c.what;
}

// With QELM_UNATTENDED unset, an application on the offscreen platform is enough to make the box
// unattended. It is then written to standard error and answered from QELM_ANSWER.
TEST_F(DesktopMessageBoxDialog, OffscreenApplicationAnswersWithoutAPerson) {
    ScopedEnv unattended("QELM_UNATTENDED", std::nullopt);
    ScopedEnv answer("QELM_ANSWER", "no");
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    qelm::testing::StderrCapture capture;
    EXPECT_EQ(messageBox("Sr. usuário", Buttons::YesNo, Icon::Question, "Aviso ao Usuário"), Answer::No);
    EXPECT_EQ(capture.text(), "[Aviso ao Usuário] Sr. usuário\n");
}

TEST_F(DesktopScreen, TopmostTogglesWithoutMovingResizingOrHidingTheWindow) {
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();
    // The repeated values check that asking for the flag the window already has changes nothing.
    // Every step must leave the window shown at its first geometry.
    for (bool topmost : {true, true, false, false, true}) {
        setTopmost(&window, topmost);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), before);
    }
    // A window is made topmost through any of its widgets.
    auto* child = new QWidget(&window);
    // setTopmost acts on child->window(), the top-level window, so only that window's flags change
    // and the child's stay as they were.
    setTopmost(child, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(child->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.geometry(), before);
}

// A window never shown stays hidden, and one never moved keeps WA_Moved unset, so a later show may
// still centre it. Once it has been moved, its position is put back after the flags change.
TEST_F(DesktopScreen, TopmostLeavesAHiddenWindowHiddenAndFreeToBeCentred) {
    QWidget window;
    window.resize(500, 70);
    setTopmost(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_Moved));
    EXPECT_EQ(window.size(), QSize(500, 70));

    window.move(40, 50);
    setTopmost(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(40, 50));
    EXPECT_EQ(window.size(), QSize(500, 70));
}

TEST_F(DesktopScreen, HourglassIsOneSettingAndDefaultClearsEveryOverride) {
    // Two Hourglass calls leave a single override, changed rather than stacked, so one Default
    // call clears it.
    setMousePointer(MousePointer::Hourglass);
    setMousePointer(MousePointer::Hourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setMousePointer(MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Overrides left by others (a drag, a busy section) go too.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    setMousePointer(MousePointer::Hourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setMousePointer(MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace qelm::desktop
