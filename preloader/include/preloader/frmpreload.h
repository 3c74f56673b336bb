#pragma once

#include <QDialog>

class QLabel;

namespace qelm::preloader {

// The window telling the user that the dependencies are being verified:
// one centred line, sized to the text, topmost, with the hourglass pointer
// over the whole screen until it is closed.
class frmPreLoad final : public QDialog {
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kWidthMarginTwips = 750;
    static constexpr int kInnerHeightTwips = 1035;

    explicit frmPreLoad(QWidget* parent = nullptr);

    QLabel* lblMessage() const { return m_lblMessage; }
    static QString messageText();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void centreOnScreen();

    QLabel* m_lblMessage = nullptr;
};

} // namespace qelm::preloader
