// Windows and waits on the offscreen platform: FormOnTop, Inkey's event
// pumping, and the splash window.

#include "halviktest.h"
#include <testsupport/stderrcapture.h>

#include <halvik/daoobjects.h>
#include <halvik/formobject.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>

using namespace halviktest;
using qelm::halvik::VARIANT_BOOL;
using qelm::halvik::VARIANT_FALSE;
using qelm::halvik::VARIANT_TRUE;

namespace {

// The caller's application, as the viewer has one.
void ensureApplication() {
    // Only one QApplication may exist per process. Later tests reuse the one made first.
    if (QCoreApplication::instance())
        return;
    // argc and argv are static because QApplication keeps references to them for its whole life.
    static int argc = 1;
    static char name[] = "halvik_window_test";
    static char* argv[] = {name, nullptr};
    // The application is created once and never deleted, so it outlives every test in the process.
    static QApplication* application = new QApplication(argc, argv);
    static_cast<void>(application);
}

QWidget* splashWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "frmSplash")
            return widget;
    return nullptr;
}

class HalvikWindowTest : public HalvikTest {
protected:
    // The application must exist before HalvikTest::SetUp and before any widget is made.
    void SetUp() override {
        ensureApplication();
        HalvikTest::SetUp();
    }
    void TearDown() override {
        // Unloading here means a failed test leaves no splash behind.
        // SplashMembersDoNothingWithoutASplash expects to start with none.
        cls().unLoadSplash();
        HalvikTest::TearDown();
    }

    double inkey(double seconds, std::int16_t doEvents) {
        // -1 is a seed, so an Inkey that failed to write its result would show up as a negative
        // wait.
        double result = -1;
        EXPECT_EQ(cls().Inkey(&seconds, &doEvents, &result), qelm::com::hr::S_OK);
        return result;
    }

    HRESULT formOnTop(qelm::com::IDispatch* object, bool topmost) {
        VARIANT_BOOL flag = topmost ? VARIANT_TRUE : VARIANT_FALSE;
        // FormOnTop takes both arguments by pointer: the object pointer and the flag.
        return cls().FormOnTop(&object, &flag);
    }
};

TEST_F(HalvikWindowTest, FormOnTopKeepsThePlaceAndSize) {
    QWidget window;
    window.setGeometry(120, 80, 320, 200);
    window.show();
    // Events are processed before the geometry is recorded, so the recorded placement is the one
    // the window actually got.
    QCoreApplication::processEvents();
    const QRect placed = window.geometry();
    auto object = qelm::halvik::formObject(&window);
    EXPECT_EQ(qelm::com::getProperty(object.get(), "hWnd").toLong(), qelm::halvik::windowHandle(&window));

    // Each state is requested twice in a row. Setting the same state again must also keep the
    // place, the size and the visibility.
    for (bool topmost : {true, true, false, false, true}) {
        ASSERT_EQ(formOnTop(object.get(), topmost), qelm::com::hr::S_OK);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
        EXPECT_EQ(window.geometry(), placed);
        EXPECT_TRUE(window.isVisible());
    }

    std::vector<Variant> args = {Variant(object.get()), false};
    EXPECT_EQ(call("FormOnTop", args), Variant());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(HalvikWindowTest, FormOnTopNeedsAnObjectWithAWindowHandle) {
    // A null object and an object without hWnd fail with different raised numbers.
    EXPECT_EQ(formOnTop(nullptr, true), raised(91));
    auto noWindow = qelm::halvik::wrapTableDef(qelm::dao::TableDef(nullptr));
    EXPECT_EQ(formOnTop(noWindow.get(), true), raised(438)) << "no property hWnd";
    // A handle of no window here is no failure, as SetWindowPos was not looked at.
    QWidget* other = new QWidget;
    auto stale = qelm::halvik::formObject(other);
    delete other;
    EXPECT_EQ(formOnTop(stale.get(), true), qelm::com::hr::S_OK);
}

TEST_F(HalvikWindowTest, InkeyPumpsEventsThroughoutTheWait) {
    QElapsedTimer clock;
    clock.start();
    qint64 early = -1, late = -1;
    bool posted = false;
    // Two timers and one queued call are set up before the wait. They can only run while Inkey
    // pumps events.
    QTimer::singleShot(200, [&] { early = clock.elapsed(); });
    QTimer::singleShot(1000, [&] { late = clock.elapsed(); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);

    const double waited = inkey(1.5, 1);
    const qint64 ended = clock.elapsed();
    EXPECT_GE(waited, 1.5);
    // The upper bound keeps the wait from greatly overshooting the 1.5 seconds asked for.
    EXPECT_LT(waited, 3.0);
    EXPECT_TRUE(posted) << "a posted call ran inside the wait";
    EXPECT_GE(early, 200);
    EXPECT_GE(late, 1000);
    EXPECT_LT(late, ended) << "the second timer ran inside the wait, not after it";
}

TEST_F(HalvikWindowTest, InkeyWithoutEventsLeavesThemPending) {
    bool posted = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    // With doEvents 0 the queued call stays pending through the whole wait.
    const double waited = inkey(0.3, 0);
    EXPECT_GE(waited, 0.3);
    EXPECT_FALSE(posted);

    EXPECT_LT(inkey(0, 0), 0.1) << "a wait of 0 returns at once";
    EXPECT_FALSE(posted);
    // The order matters here. posted becomes true only on this call, so the zero wait without
    // events above did not pump.
    EXPECT_GE(inkey(0, 1), 0.0);
    EXPECT_TRUE(posted) << "a wait of 0 with events still pumps them once";

    // A negative wait returns at once, like a wait of 0.
    EXPECT_LT(inkey(-5, 0), 0.1);
    std::vector<Variant> args = {0.25, std::int16_t(1)};
    EXPECT_GE(call("Inkey", args).toDouble(), 0.25);
    EXPECT_EQ(args[0], Variant(0.25)) << "arguments are not changed";
}

TEST_F(HalvikWindowTest, SplashShowsItsMessageOnTopWithTheHourglass) {
    // A missing argument shows the default message below.
    EXPECT_EQ(cls().LoadSplash(Variant::missing()), qelm::com::hr::S_OK);
    QWidget* splash = splashWindow();
    ASSERT_NE(splash, nullptr);
    QLabel* label = splash->findChild<QLabel*>("lblMessage");
    ASSERT_NE(label, nullptr);
    const QString message = "Aguarde, Por Favor...";
    EXPECT_EQ(label->text(), message);
    EXPECT_TRUE(splash->isVisible());
    // The text's width plus 750 twips, at 15 twips a pixel.
    const int width = splash->fontMetrics().horizontalAdvance(message) + 750 / 15;
    EXPECT_EQ(splash->width(), width);
    EXPECT_EQ(label->width(), width);
    // The height is 930 / 15 = 62 pixels, whatever the message.
    EXPECT_EQ(splash->height(), 930 / 15);
    EXPECT_EQ(label->x(), 0);
    // The label spans the full width and is centred vertically.
    EXPECT_EQ(label->y(), (splash->height() - label->height()) / 2);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Loading again keeps the message shown; SplashMessage changes it, not the width.
    EXPECT_EQ(cls().LoadSplash("Outra mensagem bem mais longa que a primeira"), qelm::com::hr::S_OK);
    EXPECT_EQ(splashWindow(), splash);
    EXPECT_EQ(label->text(), message);
    EXPECT_EQ(cls().SplashMessage("Copiando arquivos..."), qelm::com::hr::S_OK);
    EXPECT_EQ(label->text(), "Copiando arquivos...");
    EXPECT_EQ(splash->width(), width);
    // A missing argument restores the default message.
    EXPECT_EQ(cls().SplashMessage(Variant::missing()), qelm::com::hr::S_OK);
    EXPECT_EQ(label->text(), message);
    EXPECT_EQ(cls().SplashRefresh(), qelm::com::hr::S_OK);

    EXPECT_EQ(cls().unLoadSplash(), qelm::com::hr::S_OK);
    EXPECT_EQ(splashWindow(), nullptr);
    // Unloading also removes the hourglass override cursor that LoadSplash set.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(HalvikWindowTest, SplashWithACaptionIsAsWideAsItNeeds) {
    const QString caption = "Gerando tabela de preços";
    EXPECT_EQ(call("LoadSplash", {caption.toStdString()}), Variant());
    QWidget* splash = splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->findChild<QLabel*>("lblMessage")->text(), caption);
    // 50 is the 750 twips of padding at 15 twips a pixel, added to the caption's own width.
    EXPECT_EQ(splash->width(), splash->fontMetrics().horizontalAdvance(caption) + 50);
    EXPECT_EQ(call("unLoadSplash"), Variant());
    EXPECT_EQ(splashWindow(), nullptr);
}

TEST_F(HalvikWindowTest, SplashMembersDoNothingWithoutASplash) {
    EXPECT_EQ(cls().SplashMessage("nada"), qelm::com::hr::S_OK);
    EXPECT_EQ(cls().SplashRefresh(), qelm::com::hr::S_OK);
    EXPECT_EQ(splashWindow(), nullptr) << "nothing was loaded";

    bool posted = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    // Even with no splash, unLoadSplash still runs the pending queued call.
    EXPECT_EQ(cls().unLoadSplash(), qelm::com::hr::S_OK);
    EXPECT_TRUE(posted) << "unLoadSplash processes pending events first";
}

TEST_F(HalvikWindowTest, AnErrorMessageTakesTheHourglassAway) {
    ASSERT_EQ(cls().LoadSplash(Variant::missing()), qelm::com::hr::S_OK);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    std::int32_t number = 53;
    // StderrCapture collects what ShowErrorMessage writes to stderr, so it can be matched below.
    StderrCapture capture;
    EXPECT_EQ(cls().ShowErrorMessage(&number), qelm::com::hr::S_OK);
    EXPECT_NE(capture.text().find("(53) - Mensagem de Erro do Sistema"), std::string::npos);
    // The splash stays loaded, yet the hourglass is gone after the message. TearDown unloads the
    // splash.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
