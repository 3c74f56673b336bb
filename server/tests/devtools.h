#pragma once

// Debian's chromium in headless mode, driven over its DevTools protocol
// through a pipe (--remote-debugging-pipe: commands on the browser's
// descriptor 3, answers and events on 4, each message ending in a NUL byte),
// for the tests that click through the server's pages in a real browser.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace qelm::server::test {

class Chromium final {
public:
    // Starts the browser with a fresh profile folder; started() tells whether it runs.
    Chromium(const std::string& program, const std::string& profileFolder, const std::string& stderrFile);
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    bool started() const { return m_pid > 0 && m_toBrowser >= 0; }
    const std::string& error() const { return m_error; }

    // Opens a new tab and attaches to it; the later commands go to that tab.
    bool openTab();
    // A command and its result; a null object (and error()) when it failed or no answer came.
    QJsonObject command(const QString& method, const QJsonObject& params = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The value of a script run in the page (returned by value).
    QJsonValue evaluate(const QString& script);
    // Waits until the script gives true; false when the time ran out.
    bool waitUntil(const QString& script, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Clicks with the mouse at the middle of the element the script gives (an element of the page or of its frame).
    bool click(const QString& elementScript);
    // Types the text into the focused field.
    bool type(const QString& text);
    // The events received so far, oldest first (method and params).
    const std::deque<QJsonObject>& events() const { return m_events; }
    // Writes a PNG of what the tab shows.
    bool screenshot(const std::string& file);

private:
    bool sendMessage(const QJsonObject& message);
    bool readMessage(QJsonObject& message, std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::string m_buffer;
    int m_nextId = 1;
    QString m_session;
    std::deque<QJsonObject> m_events;
    std::string m_error;
};

} // namespace qelm::server::test
