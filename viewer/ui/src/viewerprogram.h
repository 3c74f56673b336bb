#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QWebEngineProfile;

namespace qelm::viewer {
class SupportFunctions;
}

namespace qelm::viewerui {

class TestHook;
class frmShockwave1;
class frmShockwave2;
class frmWait;

// The program's module: `cAppPath`, the three windows and the commands that
// end or restart the program.
class ViewerProgram final : public QObject {
    Q_OBJECT
public:
    ViewerProgram(std::string cAppPath, viewer::SupportFunctions& support, TestHook* hook);
    ~ViewerProgram() override;

    // The entry procedure's last step: the intro window, modeless.
    void start();

    // Ends the process at once, without closing the windows one by one.
    [[noreturn]] static void end(int code);

private:
    void onIntroCommand(const QString& command);
    void handOver();
    void createMainWindow();
    void onMainActivated();
    void restart();
    void captureAndEnd(const QString& file);
    void captureWhenPainted(const QString& file, int tries);
    // Tells the reader (detail: the technical account behind the details button) and ends the program.
    // Ctrl+K typed while the main window is not yet there, or not yet active, to take it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void searchAskedWhileLoading();
    void fail(const std::string& message, const std::string& detail = {});

    std::string cAppPath;
    viewer::SupportFunctions& m_support;
    TestHook* m_hook;
    QWebEngineProfile* m_profile;
    std::unique_ptr<frmShockwave1> m_intro;
    std::unique_ptr<frmWait> m_wait;
    std::unique_ptr<frmShockwave2> m_main;
    bool m_handedOver = false;
    // Ctrl+K was typed while the catalogue loaded: the search field takes the keyboard once the window is up.
    bool m_searchAsked = false;
    bool m_mainActive = false;
    QString m_searchTyped;
    bool m_searchEntered = false;
};

} // namespace qelm::viewerui
