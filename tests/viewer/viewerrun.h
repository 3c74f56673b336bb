#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// A virtual X display of a given size, for as long as the object lives.
class VirtualDisplay final {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    // ":N", or empty when Xvfb could not be started (error() says why).
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};

// The viewer started on a CD folder. The test build (qelmview-teste) reports
// its events line by line on its standard output and takes commands on its
// standard input; the shipped one (the CD's qelmview) only prints what it
// prints to anyone.
class ViewerRun final {
public:
    using Clock = std::chrono::steady_clock;
    enum class Program { TestBuild, Shipped };

    // extra: more environment variables for the viewer.
    ViewerRun(const QString& cdFolder, const QString& root, const QString& display, const QString& stderrFile,
              const QProcessEnvironment& extra = {}, Program program = Program::TestBuild);
    ~ViewerRun();

    bool started() const { return m_started; }
    void send(const QString& command);
    // The next event line after the last one returned that matches, waiting at
    // most timeout; empty when none came (the lines seen are in transcript()).
    QString waitFor(const std::function<bool(const QString&)>& matches, std::chrono::seconds timeout);
    // Shorthand: an event whose text starts with "qelmview-test: " + prefix.
    QString waitForEvent(const QString& prefix, std::chrono::seconds timeout);
    // The argument of the answer to a command, e.g. the page's text for "text".
    QString ask(const QString& command, const QString& answer, std::chrono::seconds timeout);
    // Waits for the program to end; its exit code, or -1 when it did not end.
    int waitForExit(std::chrono::seconds timeout);
    QString transcript() const { return m_seen.join(QLatin1Char('\n')); }

private:
    bool readLine(QString& line, Clock::time_point deadline);

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_seen;
    bool m_started = false;
};
