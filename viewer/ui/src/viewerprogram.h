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
    void fail(const std::string& message, const std::string& detail = {});

    std::string cAppPath;
    viewer::SupportFunctions& m_support;
    TestHook* m_hook;
    QWebEngineProfile* m_profile;
    std::unique_ptr<frmShockwave1> m_intro;
    std::unique_ptr<frmWait> m_wait;
    std::unique_ptr<frmShockwave2> m_main;
    bool m_handedOver = false;
};

} // namespace qelm::viewerui
