/*
 * Checks the preloading form as built: its message, a size worked out from the message's width in
 * the form's font, a topmost window with no close, minimise or maximise buttons, and a wait cursor
 * for as long as it lives; then that closing it drops the topmost hint and the cursor but keeps
 * its size.
 */
#include <preloader/frmpreload.h>

#include <desktop/screen.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using qelm::preloader::frmPreLoad;

class PreloaderFrmPreLoad : public ::testing::Test {
protected:
    // A QApplication must exist before any widget is built.
    void SetUp() override { ASSERT_TRUE(qelm::desktop::ensureApplication()); }
};

TEST_F(PreloaderFrmPreLoad, SizedToItsTextCentredTopmostWithHourglass) {
    frmPreLoad form;
    const QString text = QStringLiteral("Sr. usuário(a) o sistema esta verificando as dependencias para a execução "
                                        "deste programa");
    EXPECT_EQ(form.lblMessage()->text(), text);

    // 750 twips at 15 twips per pixel: 50 pixels beside the text.
    const int expectedWidth = QFontMetrics(form.font()).horizontalAdvance(text) + 50;
    EXPECT_EQ(form.width(), expectedWidth);
    // 1035 twips at 15 per pixel: 69 pixels, by integer division.
    EXPECT_EQ(form.height(), 1035 / 15);
    EXPECT_EQ(form.lblMessage()->width(), expectedWidth);
    EXPECT_EQ(form.lblMessage()->x(), 0);
    // The label is centred vertically; an odd difference rounds down.
    EXPECT_EQ(form.lblMessage()->y(), (form.height() - form.lblMessage()->height()) / 2);
    EXPECT_TRUE(form.lblMessage()->alignment().testFlag(Qt::AlignHCenter));

    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    // Stops the test before the next line reads the shape of a null cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    form.show();
    const QSize size = form.size();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.size(), size);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
