/*
 * Tests the side of the desktop layer used when no person can answer. It covers when message boxes
 * decide that, how they write to standard error and take their answer from QELM_ANSWER, the
 * private runtime folder made when XDG_RUNTIME_DIR is unset, and the choice of Qt platform. The
 * fixtures hold every environment variable involved in ScopedEnv members, so each test starts from
 * a known environment and gives it back. An application can be made only once per process, so
 * every test that calls ensureApplication runs its body in a death-test child that must exit 0.
 * Each return code names the step that failed. The attended path runs against an Xvfb server of
 * its own, when one is installed.
 */
#include <desktop/messagebox.h>
#include <desktop/runtimefolder.h>
#include <desktop/screen.h>
#include <shell/process.h>

#include <testsupport/missingtool.h>
#include <testsupport/scopedenv.h>
#include <testsupport/stderrcapture.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace qelm::desktop {
namespace {

namespace fs = std::filesystem;
using qelm::testing::ScopedEnv;
using qelm::testing::StderrCapture;
using Value = std::optional<std::string>;

// Passed to ScopedEnv to mean the variable is removed for the scope. This differs from an empty
// value, which several cases below treat differently.
const Value kUnset = std::nullopt;

// Every variable the decision reads, restored after each test.
class DesktopUnattended : public ::testing::Test {
protected:
    // Unattended by default, so a test that shows a box never waits for a person. Tests that need
    // the decision made from the platform unset it.
    ScopedEnv m_unattended{"QELM_UNATTENDED", "1"};
    ScopedEnv m_answer{"QELM_ANSWER", kUnset};
    // The platform and display variables are cleared so that the decision never follows the
    // session the tests happen to run in.
    ScopedEnv m_platform{"QT_QPA_PLATFORM", kUnset};
    ScopedEnv m_display{"DISPLAY", kUnset};
    ScopedEnv m_wayland{"WAYLAND_DISPLAY", kUnset};
    ScopedEnv m_session{"XDG_SESSION_TYPE", kUnset};
};

TEST_F(DesktopUnattended, DecisionFollowsTheEnvironmentWhenThereIsNoApplication) {
    struct Case {
        Value unattended, platform, display, wayland;
        bool expected;
    };
    // The table expects QELM_UNATTENDED set to "1" to decide alone, while "0" or empty leaves the
    // decision to the platform. With it unset, unattended follows from three things: no display at
    // all (or only empty ones), a headless QT_QPA_PLATFORM (offscreen or minimal, with or without
    // options after a colon), or a named platform whose own display variable is missing. The last
    // is xcb with only WAYLAND_DISPLAY, or wayland with only DISPLAY. A list such as "wayland;xcb"
    // is attended when a later entry has its display, wayland-egl counts as wayland, and an
    // unknown platform such as vnc is attended.
    const Case cases[] = {
        {"1", kUnset, ":0", kUnset, true},
        {"1", "xcb", ":0", "wayland-0", true},
        {"0", kUnset, ":0", kUnset, false},
        {"", kUnset, ":0", kUnset, false},
        {kUnset, kUnset, ":0", kUnset, false},
        {kUnset, kUnset, kUnset, "wayland-0", false},
        {kUnset, kUnset, kUnset, kUnset, true},
        {kUnset, kUnset, "", "", true},
        {kUnset, "offscreen", ":0", "wayland-0", true},
        {kUnset, "minimal", ":0", kUnset, true},
        {kUnset, "offscreen:fontengine=freetype", ":0", kUnset, true},
        {kUnset, "xcb", kUnset, "wayland-0", true},
        {kUnset, "xcb", ":0", kUnset, false},
        {kUnset, "wayland", ":0", kUnset, true},
        {kUnset, "wayland;xcb", ":0", kUnset, false},
        {kUnset, "wayland-egl", kUnset, "wayland-0", false},
        {kUnset, "vnc", kUnset, kUnset, false},
    };
    for (const Case& c : cases) {
        // These shadow the fixture's variables for one case and restore them at the end of each
        // iteration, so no case leaks into the next.
        ScopedEnv unattended("QELM_UNATTENDED", c.unattended);
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        // No application exists in this process, so the decision can come only from the
        // environment.
        EXPECT_EQ(isUnattended(), c.expected)
            << "QELM_UNATTENDED=" << c.unattended.value_or("(unset)")
            << " QT_QPA_PLATFORM=" << c.platform.value_or("(unset)") << " DISPLAY=" << c.display.value_or("(unset)")
            << " WAYLAND_DISPLAY=" << c.wayland.value_or("(unset)");
    }
}

// A long text of many lines, with spaces before line breaks and doubled spaces, to show that the
// text is written untouched.
const char* const kMessage75 = "O Banco de Dados está em uso por outro usuário. \n"
                               "\n"
                               "Se o sistema esta ligado a uma rede local, favor \n"
                               "avisar todos os usuário do sistema que finalizem \n"
                               "o mesmo para proceguir. Caso  isso  não  resolva, \n"
                               "finalize todos os aplicativos e Reinicie o Computador.\n"
                               "\n"
                               "Se depois de todas as precauções realizadas o Erro\n"
                               "permanecer, então contate o departamento responsável.";

TEST_F(DesktopUnattended, BoxIsWrittenToStandardErrorAsTitleInBracketsAndText) {
    struct Case {
        std::string title, text, expected;
    };
    // Each box is one line, "[title] text", followed by a single line break. An empty title and
    // text still give "[] \n", and a text that already ends in a line break gets a second one.
    // Printf directives, HTML and a literal backslash-n pass through as plain characters.
    const Case cases[] = {
        {"Aviso ao Usuário", "Sr. usuário este programa não pode ser iniciado",
         "[Aviso ao Usuário] Sr. usuário este programa não pode ser iniciado\n"},
        {"(75) - Mensagem de Erro do Sistema", kMessage75,
         std::string("[(75) - Mensagem de Erro do Sistema] ") + kMessage75 + "\n"},
        {"", "", "[] \n"},
        {"t", "ends in a line break\n", "[t] ends in a line break\n\n"},
        {"%s%n", "100% %d %s <b>not html</b> \\n  ", "[%s%n] 100% %d %s <b>not html</b> \\n  \n"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so each expectation sees only that box's output.
        StderrCapture capture;
        messageBox(c.text, Buttons::Ok, Icon::Information, c.title);
        EXPECT_EQ(capture.text(), c.expected);
    }
}

TEST_F(DesktopUnattended, AnswerFollowsQelmAnswerForEachButtonSet) {
    struct Case {
        Buttons buttons;
        Value answer;
        Answer expected;
    };
    // With Ok alone the answer is Ok, whatever QELM_ANSWER says. For the two-button sets the first
    // button is the answer unless QELM_ANSWER is "no" in any letter case; an unset or empty value
    // also takes the first button.
    const Case cases[] = {
        {Buttons::Ok, kUnset, Answer::Ok},         {Buttons::Ok, "yes", Answer::Ok},
        {Buttons::Ok, "no", Answer::Ok},           {Buttons::OkCancel, kUnset, Answer::Ok},
        {Buttons::OkCancel, "yes", Answer::Ok},    {Buttons::OkCancel, "no", Answer::Cancel},
        {Buttons::OkCancel, "NO", Answer::Cancel}, {Buttons::YesNo, kUnset, Answer::Yes},
        {Buttons::YesNo, "yes", Answer::Yes},      {Buttons::YesNo, "no", Answer::No},
        {Buttons::YesNo, "No", Answer::No},        {Buttons::YesNo, "", Answer::Yes},
    };
    for (const Case& c : cases) {
        ScopedEnv answer("QELM_ANSWER", c.answer);
        StderrCapture capture;
        const Answer got = messageBox("Deseja Instalar-lo Agora?", c.buttons, Icon::Question, "Aviso ao Usuário");
        EXPECT_EQ(got, c.expected) << "buttons " << static_cast<int>(c.buttons)
                                   << " QELM_ANSWER=" << c.answer.value_or("(unset)");
        // The box is written the same way whatever the answer, and the answer itself is never
        // written.
        EXPECT_EQ(capture.text(), "[Aviso ao Usuário] Deseja Instalar-lo Agora?\n");
    }
}

// With no application, beep falls back to the terminal bell on standard error. The pointer and
// topmost calls return at once and write nothing, so the capture holds exactly "\a".
TEST_F(DesktopUnattended, BeepRingsTheTerminalBellAndPointerNeedsNoApplication) {
    StderrCapture capture;
    beep();
    setMousePointer(MousePointer::Hourglass);
    setMousePointer(MousePointer::Default);
    setTopmost(nullptr, true);
    EXPECT_EQ(capture.text(), "\a");
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "none of these may create an application";
}

// TMPDIR is pointed at a fresh folder, so the tests expect the usual name qelm-runtime-<euid> to
// be made inside it. XDG_RUNTIME_DIR is removed so that ensureRuntimeFolder has work to do.
class DesktopRuntimeFolder : public ::testing::Test {
protected:
    // Every path below is built on the temporary folder, so nothing runs without one.
    void SetUp() override { ASSERT_FALSE(m_tmp.path().empty()); }

    fs::path named() const { return m_tmp.path() / ("qelm-runtime-" + std::to_string(::geteuid())); }
    static std::string runtimeFolder() {
        const char* folder = std::getenv("XDG_RUNTIME_DIR");
        return folder ? folder : "(unset)";
    }
    // Checks what ensureRuntimeFolder must leave: a real directory (lstat, so a link fails), owned
    // by the effective user, with mode exactly 0700. Masking with 07777 also catches setuid,
    // setgid and sticky bits.
    static bool isPrivateFolderOfMine(const fs::path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
               (info.st_mode & 07777) == 0700;
    }

    // Declared before m_base because members are built in declaration order, and m_base reads this
    // folder's path.
    qelm::testing::TempDir m_tmp;
    ScopedEnv m_base{"TMPDIR", m_tmp.path().string()};
    ScopedEnv m_runtime{"XDG_RUNTIME_DIR", kUnset};
};

TEST_F(DesktopRuntimeFolder, MissingRuntimeFolderBecomesAPrivateOneOfTheUsers) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> before; // what lies at the usual name first
        bool usualName;                              // whether that name is used
    };
    const fs::path elsewhere = m_tmp.path() / "elsewhere";
    // Only a missing name or a folder already of this user's keeps the usual name. A symbolic link
    // (even one to a folder of this user's) or a plain file leads to a fresh mkdtemp folder beside
    // it with a random suffix. In every case the result must be private, so the open folder of the
    // second case must be narrowed to 0700.
    const Case cases[] = {
        {"nothing there yet", [](const fs::path&) {}, true},
        {"a folder of mine open to others",
         [](const fs::path& at) {
             fs::create_directory(at);
             // Group all and others read, beyond the 0700 that ensureRuntimeFolder must bring it
             // to with chmod.
             fs::permissions(at, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
         },
         true},
        {"a link to a folder, which anyone could have made",
         [&](const fs::path& at) {
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, at);
         },
         false},
        {"a file", [](const fs::path& at) { std::ofstream(at) << "x"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing at either name; errors are ignored because the paths are
        // often absent already.
        std::error_code ignored;
        fs::remove_all(named(), ignored);
        fs::remove_all(elsewhere, ignored);
        c.before(named());
        // Removed again for each case: the previous case's call set it, and a set value makes
        // ensureRuntimeFolder return at once.
        ScopedEnv runtime("XDG_RUNTIME_DIR", kUnset);
        ensureRuntimeFolder();
        const std::string folder = runtimeFolder();
        EXPECT_EQ(folder == named().string(), c.usualName) << folder;
        EXPECT_EQ(fs::path(folder).parent_path(), m_tmp.path());
        EXPECT_TRUE(isPrivateFolderOfMine(folder)) << folder;
        // A fresh folder has a random name that the next case's clean-up cannot reach, so it is
        // removed here.
        if (!c.usualName)
            fs::remove_all(folder, ignored);
    }
}

TEST_F(DesktopRuntimeFolder, RuntimeFolderAlreadyNamedIsKept) {
    // A set XDG_RUNTIME_DIR is kept even when it names no folder on this machine, and then nothing
    // is made below TMPDIR.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    ensureRuntimeFolder();
    EXPECT_EQ(runtimeFolder(), "/run/user/4242");
    EXPECT_FALSE(fs::exists(named()));
}

// Child body. It checks that Qt, started through ensureApplication with XDG_RUNTIME_DIR unset,
// warns about nothing and reports the folder the environment now names. Returns 1, 2 and 3 tell
// apart a failed start, a warning (written out again) and a different folder.
int applicationWithoutRuntimeFolder() {
    unsetenv("XDG_RUNTIME_DIR");
    StderrCapture capture;
    if (!ensureApplication())
        return 1;
    // What asks Qt for the folder, as a program's first file dialog or socket would.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const std::string said = capture.text();
    if (said.find("XDG_RUNTIME_DIR") != std::string::npos) {
        std::fprintf(stderr, "%s", said.c_str());
        return 2;
    }
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    return named && folder.toStdString() == named ? 0 : 3;
}

TEST_F(DesktopRuntimeFolder, QtStartsWithoutWarningWhenNoRuntimeFolderIsNamed) {
    // std::_Exit ends the child with the returned code without running atexit handlers or static
    // destructors, so nothing of the parent's is torn down in the child.
    EXPECT_EXIT(std::_Exit(applicationWithoutRuntimeFolder()), ::testing::ExitedWithCode(0), "");
}

// The cases below make an application, which can happen once per process:
// each runs in a child process (a death test that is expected to exit 0).
using DesktopApplication = DesktopUnattended;

// Child body. With QELM_UNATTENDED gone, it checks four things, each with its own exit code from 1
// to 5: that ensureApplication makes a QApplication, that it runs on the expected platform, that a
// second call returns the same instance, and that the platform alone makes boxes unattended.
int platformAfterEnsure(const char* expected) {
    unsetenv("QELM_UNATTENDED");
    if (!ensureApplication())
        return 1;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 2;
    if (QGuiApplication::platformName() != QLatin1String(expected))
        return 3;
    QCoreApplication* first = QCoreApplication::instance();
    if (!ensureApplication() || QCoreApplication::instance() != first)
        return 4;
    // Headless platforms make boxes unattended even without QELM_UNATTENDED.
    return isUnattended() ? 0 : 5;
}

// Displays no server answers come from one range and the Xvfb test's own
// from another, so that tests running side by side do not meet.
std::string unusedDisplay(int first = 150) {
    // Tries 100 numbers from first; a display counts as free when neither its X socket nor its
    // lock file exists. With first at 150 that is :150 to :249, and the Xvfb test searches :300 to
    // :399. When all are taken, the last number is returned anyway.
    for (int number = first; number < first + 100; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
    return ":" + std::to_string(first + 99);
}

TEST_F(DesktopApplication, HeadlessPlatformIsChosenWhenThereIsNoDisplayToShowOn) {
    struct Case {
        Value platform, display, wayland;
        const char* expected;
    };
    // Without a usable display, even an explicitly named xcb or wayland ends on offscreen, and so
    // does a display no server answers. A headless platform already named is kept: offscreen stays
    // offscreen with DISPLAY set, and minimal stays minimal.
    const Case cases[] = {
        {kUnset, kUnset, kUnset, "offscreen"},
        {"xcb", kUnset, kUnset, "offscreen"},
        {"wayland", kUnset, kUnset, "offscreen"},
        {kUnset, unusedDisplay(), kUnset, "offscreen"}, // a display nobody serves
        {"offscreen", ":0", kUnset, "offscreen"},
        {"minimal", kUnset, kUnset, "minimal"},
    };
    for (const Case& c : cases) {
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        // One child per case, since each case makes its own application.
        EXPECT_EXIT(std::_Exit(platformAfterEnsure(c.expected)), ::testing::ExitedWithCode(0), "")
            << "QT_QPA_PLATFORM=" << c.platform.value_or("(unset)") << " DISPLAY=" << c.display.value_or("(unset)");
    }
}

// Child body. A QCoreApplication made first cannot be replaced, so ensureApplication must report
// false, boxes become unattended even with DISPLAY set, and the Yes/No box answers Yes because the
// fixture leaves QELM_ANSWER unset.
int consoleApplication() {
    unsetenv("QELM_UNATTENDED");
    setenv("DISPLAY", ":0", 1);
    // argc and argv must stay valid for as long as the application, which holds on to them; both
    // live in this frame alongside it.
    int argc = 1;
    char name[] = "console";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    if (ensureApplication())
        return 1;
    if (!isUnattended())
        return 2;
    return messageBox("sem janelas", Buttons::YesNo, Icon::Question, "console") == Answer::Yes ? 0 : 3;
}

TEST_F(DesktopApplication, ConsoleApplicationCannotShowWindowsSoBoxesGoToStandardError) {
    // The death test's pattern is matched against the child's standard error, so it checks that
    // the box was written there.
    EXPECT_EXIT(std::_Exit(consoleApplication()), ::testing::ExitedWithCode(0), "\\[console\\] sem janelas");
}

// Child body. With a display named, isUnattended cannot rule the box out beforehand, so messageBox
// itself must find that the display will not open. It must then write the box and answer from
// QELM_ANSWER, here No.
int boxOnUnservedDisplay(const std::string& display) {
    // A box shown offscreen would wait for ever: end the child instead.
    ::alarm(30);
    unsetenv("QELM_UNATTENDED");
    unsetenv("QT_QPA_PLATFORM");
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QELM_ANSWER", "no", 1);
    if (isUnattended())
        return 1; // a display is named, so only trying it can tell
    return messageBox("Deseja Instalar-lo Agora?", Buttons::YesNo, Icon::Question, "Aviso") == Answer::No ? 0 : 2;
}

TEST_F(DesktopApplication, BoxIsUnattendedWhenTheNamedDisplayCannotBeOpened) {
    // The pattern is a regular expression, so the brackets and the question mark are escaped.
    EXPECT_EXIT(std::_Exit(boxOnUnservedDisplay(unusedDisplay())), ::testing::ExitedWithCode(0),
                "\\[Aviso\\] Deseja Instalar-lo Agora\\?");
}

// A real X server for the attended path, when Xvfb is installed.
class Xvfb final {
public:
    // Starts Xvfb with TCP closed on a free display from :300 up, then waits for its socket up to
    // 1000 times 10 ms, about ten seconds. started() says whether the program ran at all, so a
    // missing Xvfb skips the test; ready() says whether the socket appeared.
    Xvfb() : m_display(unusedDisplay(300)) {
        const shell::ProcessResult result = shell::startProgram(
            "Xvfb", {m_display, "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, shell::WindowStyle::Hidden);
        if (!result.started)
            return;
        m_pid = result.pid;
        const fs::path socket = "/tmp/.X11-unix/X" + m_display.substr(1);
        for (int i = 0; i < 1000 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_ready = fs::exists(socket);
    }
    // Sends SIGTERM and does not wait for the server to end.
    ~Xvfb() {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    // Not copyable, so only one object ever signals that pid.
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool started() const { return m_pid > 0; }
    bool ready() const { return m_ready; }
    const std::string& display() const { return m_display; }

private:
    std::string m_display;
    int m_pid = -1;
    bool m_ready = false;
};

// Child body for the attended path on a real xcb display. The box must be shown rather than
// written, and its answer must be the button pressed. Then setTopmost, both ways, must keep a
// shown window's geometry.
int attendedOnDisplay(const std::string& display) {
    unsetenv("QELM_UNATTENDED");
    unsetenv("QT_QPA_PLATFORM");
    setenv("DISPLAY", display.c_str(), 1);
    if (!ensureApplication() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return 1;
    if (isUnattended())
        return 2;
    // The person answers "Não".
    QTimer clicker;
    // The timer fires every 20 ms inside the modal loop that messageBox waits in, and presses No
    // once a message box is the active modal widget.
    QObject::connect(&clicker, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    clicker.start(20);
    StderrCapture capture;
    const Answer answer = messageBox("Deseja Instalar-lo Agora?", Buttons::YesNo, Icon::Question, "Aviso");
    clicker.stop();
    if (answer != Answer::No)
        return 3;
    // An attended box must not also be written to standard error.
    if (capture.text().find("[Aviso]") != std::string::npos)
        return 4;

    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 5;
    const QRect before = window.geometry();
    // Changing the flag hides the window and shows it again, so each step waits until it is
    // exposed before comparing its flags and geometry.
    for (bool topmost : {true, false}) {
        setTopmost(&window, topmost);
        if (!QTest::qWaitForWindowExposed(&window))
            return 6;
        if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost)
            return 7;
        if (window.geometry() != before)
            return 8;
    }
    return 0;
}

TEST_F(DesktopApplication, RealDisplayShowsBoxesAndKeepsTopmostWindowsInPlace) {
    // The server runs in the parent and outlives the child, which gets only its display name.
    Xvfb server;
    if (!server.started())
        QELM_MISSING_TOOL("Xvfb", "xvfb");
    ASSERT_TRUE(server.ready()) << "Xvfb did not open " << server.display();
    EXPECT_EXIT(std::_Exit(attendedOnDisplay(server.display())), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qelm::desktop
