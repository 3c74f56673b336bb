/*
 * Hosts a movie as a web page whose injected script reports fscommand calls as console messages.
 * The page picks those messages out by a marker followed by a JSON pair and emits them as the
 * fscommand signal. Main-frame navigation is limited so the loaded movie is not replaced.
 */
#include "moviepage.h"
#include "viewerresources.h"

#include <viewerui/webprofile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace qelm::viewerui {

namespace {

// Prefix that sets a bridge call apart from ordinary console output; parseCommand skips exactly
// its length before reading the JSON.
const QString kMarker = QStringLiteral("\u0001fscommand\u0001");

QWebEngineScript bridgeScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("fscommand"));
    script.setSourceCode(viewerResourceText(QStringLiteral("fscommand.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

MoviePage::MoviePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    applyViewerSettings(settings());
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A movie is one self-contained document: it reads no other file.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    scripts().insert(bridgeScript());
}

bool MoviePage::parseCommand(const QString& message, QString& command, QString& args) {
    if (!message.startsWith(kMarker))
        return false;
    const QJsonDocument call = QJsonDocument::fromJson(message.mid(kMarker.size()).toUtf8());
    // Anything but a two-element array of strings is rejected. ["quit",""] gives command quit with
    // empty args, while ["quit"] or ["quit",1] returns false and leaves command and args
    // untouched.
    const QJsonArray values = call.array();
    if (!call.isArray() || values.size() != 2 || !values[0].isString() || !values[1].isString())
        return false;
    command = values[0].toString();
    args = values[1].toString();
    return true;
}

void MoviePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    QString command;
    QString args;
    if (parseCommand(message, command, args))
        emit fscommand(command, args);
}

bool MoviePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // setHtml itself arrives here as a data: address; nothing else replaces the movie.
    return !isMainFrame || type == NavigationTypeTyped || url.scheme() == QLatin1String("data");
}

} // namespace qelm::viewerui
