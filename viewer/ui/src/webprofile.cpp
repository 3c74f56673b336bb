#include <viewerui/webprofile.h>

#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace qelm::viewerui {

namespace {

// The PDF viewer built into the engine is an extension page of its own origin.
// It opens its thumbnail pane unless its local storage says the pane was
// closed; the profile keeps nothing between runs, so each run says it anew.
const QString kPdfViewerPage = QStringLiteral("chrome-extension://mhjfbmdgcfjbbpaeojofohoefgiehjai/index.html");
const QString kClosePdfViewerPane = QStringLiteral("localStorage.setItem('sidenavCollapsed', '1');");

// A page nobody sees, gone once it has done its one job.
class PdfViewerPreferences final : public QWebEnginePage {
public:
    explicit PdfViewerPreferences(QWebEngineProfile* profile) : QWebEnginePage(profile, profile) {
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok) {
                deleteLater();
                return;
            }
            runJavaScript(kClosePdfViewerPane, [this](const QVariant&) { deleteLater(); });
        });
        // Should the page never answer, it does not stay.
        QTimer::singleShot(30000, this, &QObject::deleteLater);
        load(QUrl(kPdfViewerPage));
    }

protected:
    // The viewer page complains that it was opened without a document.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// Links "arvore:PART" of the home page open parts of the tree; the page routes
// them before they load. One that reaches the engine loads nothing.
class TreeLinks final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestAborted); }
};

const QByteArray kTreeLinkScheme = QByteArrayLiteral("arvore");

} // namespace

void registerViewerSchemes() {
    QWebEngineUrlScheme tree(kTreeLinkScheme);
    tree.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(tree);
}

void applyViewerSettings(QWebEngineSettings* settings) {
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The pages of the CD show its pictures (the home page's icons and artwork):
    // without this setting the engine loads no file of a local page at all.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // The generated pages declare it; files that do not are of the same making.
    settings->setDefaultTextEncoding(QStringLiteral("iso-8859-1"));
}

QWebEngineProfile* createWebProfile(QObject* parent) {
    // No storage name: an off-the-record profile, so runs leave no cache behind.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setHttpAcceptLanguage(QStringLiteral("pt-BR,pt;q=0.9"));
    applyViewerSettings(profile->settings());
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    profile->installUrlSchemeHandler(kTreeLinkScheme, new TreeLinks(profile));
    new PdfViewerPreferences(profile);
    return profile;
}

} // namespace qelm::viewerui
