/*
 * Starts a headless Chromium as a child process and talks to it over two pipes that the child sees
 * as descriptors 3 and 4, each message being compact JSON ended by a NUL byte. command sends one
 * message with a fresh id, then reads until the answer with that id arrives, keeping messages that
 * carry a method as events; readMessage keeps partial reads in m_buffer between calls. After
 * openTab sets m_session, every command outside the Target domain is sent to that tab. evaluate,
 * waitUntil, click, type and screenshot are all built on command, and failures are reported
 * through m_error instead of exceptions.
 */
#include "devtools.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

// Declared so that the browser inherits the test's own environment through posix_spawn.
extern char** environ;

namespace qelm::server::test {

namespace {

// A descriptor moved above the low numbers, so that placing the browser's 3 and 4 cannot overwrite it.
int moveHigh(int fd) {
    // F_DUPFD_CLOEXEC returns the lowest free descriptor at or above 64, marked close-on-exec. If
    // a pipe end sat at 3 or 4, the dup2 onto 3 could overwrite the end still waiting to be copied
    // onto 4.
    int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 64);
    ::close(fd);
    return high;
}

} // namespace

Chromium::Chromium(const std::string& program, const std::string& profileFolder, const std::string& stderrFile) {
    int toBrowser[2], fromBrowser[2];
    // O_CLOEXEC keeps every pipe end out of the browser except the copies made by dup2, which do
    // not keep the flag. On failure m_pid stays -1, so started() is false.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        m_error = "no pipes";
        return;
    }
    for (int* fd : {&toBrowser[0], &toBrowser[1], &fromBrowser[0], &fromBrowser[1]})
        *fd = moveHigh(*fd);
    // File actions run in the child in this order, after the fork and before the exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Standard output and standard error both append to the same log file, so nothing the browser
    // prints mixes with the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Headless as root: no sandbox, and nothing that reaches out of the machine on its own.
    std::vector<std::string> words = {program,
                                      "--headless",
                                      "--no-sandbox",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--no-default-browser-check",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--disable-dev-shm-usage",
                                      "--user-data-dir=" + profileFolder,
                                      "--remote-debugging-pipe",
                                      "--window-size=1280,800",
                                      "about:blank"};
    // The pointers point into words, which must stay alive until posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // On failure m_pid is reset to -1, so the destructor neither sends to the browser nor waits
    // for it.
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
        m_error = "cannot start " + program;
    }
    // The parent closes the child's ends; otherwise a read from m_fromBrowser would never see
    // end-of-file after the browser exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
}

// Asks the browser to close, then checks up to 100 times at 50 ms intervals, about 5 s in all.
// Only if it is still running is it killed; the blocking waitpid then reaps it so no zombie is
// left.
Chromium::~Chromium() {
    if (m_pid > 0) {
        QJsonObject close{{"id", m_nextId++}, {"method", "Browser.close"}};
        sendMessage(close);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_toBrowser >= 0)
        ::close(m_toBrowser);
    if (m_fromBrowser >= 0)
        ::close(m_fromBrowser);
}

// The NUL byte appended here is the message boundary the pipe protocol expects. The loop resends
// whatever a partial write left out.
bool Chromium::sendMessage(const QJsonObject& message) {
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_toBrowser, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A single read can carry several messages or only part of one. Bytes after the first NUL stay in
// m_buffer for the next call.
bool Chromium::readMessage(QJsonObject& message, std::chrono::steady_clock::time_point deadline) {
    std::size_t end;
    while ((end = m_buffer.find('\0')) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poller{m_fromBrowser, POLLIN, 0};
        // A timeout or an interrupted poll just goes back to check the deadline again.
        if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[65536];
        ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
        // A read of 0 means the browser closed its end.
        if (n <= 0) {
            m_error = "the browser ended";
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
    message = QJsonDocument::fromJson(QByteArray(m_buffer.data(), static_cast<qsizetype>(end))).object();
    // Removes the message and its NUL byte, leaving any later messages at the front of the buffer.
    m_buffer.erase(0, end + 1);
    return true;
}

// Ids only grow, so the answer can be matched to this command. Target commands go to the browser
// itself, not to the attached tab's session.
QJsonObject Chromium::command(const QString& method, const QJsonObject& params, std::chrono::milliseconds timeout) {
    const int id = m_nextId++;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!m_session.isEmpty() && !method.startsWith(QLatin1String("Target.")))
        message.insert("sessionId", m_session);
    if (!sendMessage(message)) {
        m_error = "cannot send " + method.toStdString();
        return {};
    }
    // One deadline covers the whole wait, including any events read along the way.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QJsonObject answer;
    while (readMessage(answer, deadline)) {
        if (answer.value("id").toInt() == id) {
            if (answer.contains("error")) {
                m_error = method.toStdString() + ": " +
                          QJsonDocument(answer.value("error").toObject()).toJson(QJsonDocument::Compact).toStdString();
                return {};
            }
            QJsonObject result = answer.value("result").toObject();
            // Marks success, so that a command whose result is empty still yields a non-empty
            // object; openTab, click and type use isEmpty() as their failure test.
            result.insert("_answered", true);
            return result;
        }
        // Answers that carry another id are dropped; only messages naming a method are kept as
        // events.
        if (answer.contains("method"))
            m_events.push_back(answer);
    }
    // An error already set by readMessage, such as the browser ending, is more precise than this
    // one, so it is kept.
    if (m_error.empty())
        m_error = "no answer to " + method.toStdString();
    return {};
}

bool Chromium::openTab() {
    QJsonObject created = command("Target.createTarget", {{"url", "about:blank"}});
    QString target = created.value("targetId").toString();
    if (target.isEmpty())
        return false;
    // With flatten, the tab's messages travel on this same pipe tagged with a sessionId, which
    // command then adds.
    QJsonObject attached = command("Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
    m_session = attached.value("sessionId").toString();
    if (m_session.isEmpty())
        return false;
    // Enabling these domains makes the browser send their events, which command collects into
    // m_events.
    for (const char* domain : {"Page.enable", "Runtime.enable", "Network.enable"})
        if (command(domain).isEmpty())
            return false;
    return true;
}

// returnByValue makes the result arrive as JSON. A thrown script only sets m_error; the returned
// value is then whatever the result holds.
QJsonValue Chromium::evaluate(const QString& script) {
    QJsonObject result = command("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}});
    if (result.contains("exceptionDetails"))
        m_error = "script failed: " + script.toStdString();
    return result.value("result").toObject().value("value");
}

bool Chromium::waitUntil(const QString& script, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The wrapper turns any thrown error into false, and the loop tries again every 100 ms
        // until the deadline.
        QJsonValue value = evaluate("(function(){ try { return !!(" + script + "); } catch (e) { return false; } })()");
        if (value.toBool())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_error = "waited in vain for " + script.toStdString();
    return false;
}

// Only one frame level is added: an element inside a nested frame would be offset by its immediate
// frame alone.
bool Chromium::click(const QString& elementScript) {
    // The element's middle in the tab's coordinates: a frame's elements are offset by the frame.
    QJsonValue point =
        evaluate("(function(){ var e = " + elementScript +
                 "; if (!e) return null; e.scrollIntoView({block: 'center'});"
                 " var r = e.getBoundingClientRect(); var x = r.left + r.width / 2, y = r.top + r.height / 2;"
                 " var w = e.ownerDocument.defaultView;"
                 " if (w.frameElement) { var f = w.frameElement.getBoundingClientRect(); x += f.left; y += f.top; }"
                 " return [x, y]; })()");
    // Both a null element and a failed evaluate give a value that is not an array.
    if (!point.isArray()) {
        m_error = "nothing to click: " + elementScript.toStdString();
        return false;
    }
    const double x = point.toArray().at(0).toDouble();
    const double y = point.toArray().at(1).toDouble();
    // The move comes first without a button; the press and the release carry the left button and a
    // click count of 1.
    for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
        QJsonObject event{{"type", type}, {"x", x}, {"y", y}};
        if (QLatin1String(type) != QLatin1String("mouseMoved")) {
            event.insert("button", "left");
            event.insert("clickCount", 1);
        }
        if (command("Input.dispatchMouseEvent", event).isEmpty())
            return false;
    }
    return true;
}

// insertText puts the text into the focused element without sending key events.
bool Chromium::type(const QString& text) {
    return !command("Input.insertText", {{"text", text}}).isEmpty();
}

bool Chromium::screenshot(const std::string& file) {
    QJsonObject shot = command("Page.captureScreenshot", {{"format", "png"}});
    // The PNG arrives base64-encoded; a failed command leaves no data, so png is empty.
    QByteArray png = QByteArray::fromBase64(shot.value("data").toString().toLatin1());
    if (png.isEmpty())
        return false;
    QFile out(QString::fromStdString(file));
    return out.open(QIODevice::WriteOnly) && out.write(png) == png.size();
}

} // namespace qelm::server::test
