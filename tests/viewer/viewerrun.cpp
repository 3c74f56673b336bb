/*
 * Starts an Xvfb server for a test display and the viewer on it, then talks to the viewer over its
 * standard streams. VirtualDisplay reads the display number that Xvfb writes on standard output.
 * ViewerRun builds the viewer's environment around that display name, writes commands one line at
 * a time and reads output lines through a shared buffer, logging both to the transcript. waitFor,
 * waitForEvent and ask all consume lines through readLine, so a line one call has consumed is not
 * seen by the next. The destructors stop any process still running.
 */
#include "viewerrun.h"

#include <QProcessEnvironment>

namespace {

// Every event line of the test build starts with this; waitForEvent and ask prepend it before
// comparing.
constexpr const char* kPrefix = "qelmview-test: ";

// Milliseconds left until deadline, clamped to 0 once it has passed, so 0 means expired and the
// value can go straight to Qt's waits.
int millisecondsLeft(ViewerRun::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ViewerRun::Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    // -displayfd: the server picks a free display and writes its number.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb cannot be started: ") + m_server.errorString();
        return;
    }
    QByteArray number;
    const auto deadline = ViewerRun::Clock::now() + std::chrono::seconds(20);
    // Output may arrive in pieces, so reading continues until a whole line, an exit of Xvfb, or
    // the 20 s deadline.
    while (!number.contains('\n') && m_server.state() == QProcess::Running && millisecondsLeft(deadline) > 0) {
        m_server.waitForReadyRead(millisecondsLeft(deadline));
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error =
            QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    // For example, "99\n" becomes ":99"; on each failure above m_name stays empty.
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // Xvfb gets 5 s to end after terminate before it is killed.
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

ViewerRun::ViewerRun(const QString& cdFolder, const QString& root, const QString& display, const QString& stderrFile,
                     const QProcessEnvironment& extra, Program program) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These are removed so the viewer uses the X display in DISPLAY rather than a platform or
    // Wayland session inherited from the test's environment.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QELM_ROOT"), root);
    environment.insert(QStringLiteral("QELM_UNATTENDED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    // Inserted last, so extra overrides any variable set above.
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(cdFolder);
    m_process.setStandardErrorFile(stderrFile);
    if (program == Program::Shipped)
        m_process.start(cdFolder + QStringLiteral("/qelmview"), {});
    else
        m_process.start(QStringLiteral(QELM_VIEWER_TEST_BUILD), {QStringLiteral("--app-dir"), cdFolder});
    m_started = m_process.waitForStarted(10000);
}

ViewerRun::~ViewerRun() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void ViewerRun::send(const QString& command) {
    // The "<< " marker is not used; commands get ">> " so the transcript interleaves them with the
    // viewer's lines.
    m_seen << QStringLiteral(">> ") + command;
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(5000);
}

bool ViewerRun::readLine(QString& line, Clock::time_point deadline) {
    for (;;) {
        // A complete buffered line is served first. Bytes after the last newline wait in m_buffer,
        // so a final line without '\n' is never returned.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            m_seen << line;
            return true;
        }
        const QByteArray more = m_process.readAllStandardOutput();
        if (!more.isEmpty()) {
            m_buffer += more;
            continue;
        }
        // Checked only after output is drained, so lines printed before an exit are still
        // returned.
        if (m_process.state() == QProcess::NotRunning || millisecondsLeft(deadline) == 0)
            return false;
        // The wait is capped at 1 s so the state and the deadline are rechecked regularly.
        m_process.waitForReadyRead(std::min(millisecondsLeft(deadline), 1000));
    }
}

QString ViewerRun::waitFor(const std::function<bool(const QString&)>& matches, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    QString line;
    while (readLine(line, deadline))
        if (matches(line))
            return line;
    // Returns empty on timeout or exit. Skipped lines are gone except from the transcript.
    return {};
}

QString ViewerRun::waitForEvent(const QString& prefix, std::chrono::seconds timeout) {
    const QString wanted = QLatin1String(kPrefix) + prefix;
    return waitFor([&](const QString& line) { return line.startsWith(wanted); }, timeout);
}

QString ViewerRun::ask(const QString& command, const QString& answer, std::chrono::seconds timeout) {
    send(command);
    // An empty answer (the text of a page without any) comes without its blank.
    const QString bare = QLatin1String(kPrefix) + answer;
    const QString line =
        waitFor([&](const QString& l) { return l == bare || l.startsWith(bare + QLatin1Char(' ')); }, timeout);
    // With answer "text", the line "qelmview-test: text Hello" gives "Hello". A bare line or no
    // match gives empty.
    return line.size() <= bare.size() ? QString() : line.mid(bare.size() + 1);
}

int ViewerRun::waitForExit(std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (m_process.state() != QProcess::NotRunning && millisecondsLeft(deadline) > 0) {
        m_process.waitForFinished(std::min(millisecondsLeft(deadline), 1000));
        // Output printed before exit goes into m_buffer, where readLine still finds it afterwards.
        m_buffer += m_process.readAllStandardOutput();
    }
    if (m_process.state() != QProcess::NotRunning)
        return -1;
    // A crash returns -1, the same as a timeout.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
