#pragma once

// The library's wait window: one centred line of text in a small window
// without caption or control box, kept above all others while it is loaded.

#include <QString>
#include <QWidget>

class QLabel;

namespace qelm::halvik {

class frmSplash final : public QWidget {
public:
    // Design sizes, in twips at 15 twips a pixel.
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kInnerWidthTwips = 6105;
    static constexpr int kInnerHeightTwips = 930;
    static constexpr int kLabelHeightTwips = 195;
    static constexpr int kLabelTopTwips = 240;
    static constexpr int kMarginTwips = 750;

    frmSplash();

    // The message shown when the window loads; emptied when it unloads.
    QString lblMsg;

    // Form load and unload: label and width from lblMsg, the hourglass and the
    // topmost state while loaded.
    void load();
    void unload();

    QLabel* lblMessage() const { return m_lblMessage; }
    void setMessage(const QString& message);

private:
    void centreOnScreen();

    QLabel* m_lblMessage = nullptr;
};

} // namespace qelm::halvik
