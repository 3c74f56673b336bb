/*
 * Reads and writes the viewer's remembered values through a fresh QSettings object that store()
 * builds on each call, so every getter and setter opens the same user-scope native store and the
 * class keeps no state of its own. Each getter falls back to a default when its key is absent or
 * unusable: zoom to 1.0, splitter to no value, appearance to "sistema", the rest to empty or
 * false. The last page is tied to a catalogue identity that catalogueIdentity builds, so lastPage
 * only answers for the same file, size and modification time.
 */
#include "viewersettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

namespace qelm::viewerui {

namespace {

// Bounds for zoom(): a kept value outside 0.25 to 5.0, such as 7.0, reads back as 1.0.
constexpr double kSmallestZoom = 0.25;
constexpr double kLargestZoom = 5.0;

// Native format on Linux: $XDG_CONFIG_HOME/qelm/qelmview.conf.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qelm"), QStringLiteral("qelmview"));
}

} // namespace

QString ViewerSettings::catalogueIdentity(const QString& catalogueFile) {
    const QFileInfo file(catalogueFile);
    // A missing file gives an empty identity, which lastPage never matches.
    if (!file.exists())
        return {};
    return file.absoluteFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
           QString::number(file.lastModified().toMSecsSinceEpoch());
}

double ViewerSettings::zoom() const {
    bool ok = false;
    const double kept = store().value(QStringLiteral("pagina/zoom"), 1.0).toDouble(&ok);
    // ok is false when the stored value cannot be read as a number, so a stored "abc" also gives
    // 1.0.
    return ok && kept >= kSmallestZoom && kept <= kLargestZoom ? kept : 1.0;
}

void ViewerSettings::setZoom(double zoom) {
    store().setValue(QStringLiteral("pagina/zoom"), zoom);
}

std::optional<float> ViewerSettings::splitter() const {
    bool ok = false;
    const float kept = store().value(QStringLiteral("janela/divisoria")).toFloat(&ok);
    // An absent key gives ok false, and zero or a negative width counts as never moved; both give
    // no value.
    return ok && kept > 0 ? std::optional<float>(kept) : std::nullopt;
}

void ViewerSettings::setSplitter(float twips) {
    store().setValue(QStringLiteral("janela/divisoria"), twips);
}

QString ViewerSettings::printFile() const {
    return store().value(QStringLiteral("impressao/arquivo")).toString();
}

QString ViewerSettings::printerName() const {
    return store().value(QStringLiteral("impressao/impressora")).toString();
}

void ViewerSettings::setPrintTarget(const QString& file, const QString& printer) {
    // Both keys are written through one object, so the file and the printer are set together.
    QSettings settings = store();
    settings.setValue(QStringLiteral("impressao/arquivo"), file);
    settings.setValue(QStringLiteral("impressao/impressora"), printer);
}

QString ViewerSettings::lastPage(const QString& catalogueIdentity) const {
    QSettings settings = store();
    // The empty check keeps an empty identity from matching one stored empty, so an unknown
    // catalogue never gets a page back.
    if (catalogueIdentity.isEmpty() ||
        settings.value(QStringLiteral("ultima/catalogo")).toString() != catalogueIdentity)
        return {};
    return settings.value(QStringLiteral("ultima/pagina")).toString();
}

void ViewerSettings::setLastPage(const QString& catalogueIdentity, const QString& address) {
    QSettings settings = store();
    settings.setValue(QStringLiteral("ultima/catalogo"), catalogueIdentity);
    settings.setValue(QStringLiteral("ultima/pagina"), address);
}

bool ViewerSettings::normalWindow() const {
    return store().value(QStringLiteral("janela/normal"), false).toBool();
}

void ViewerSettings::setNormalWindow(bool normal) {
    store().setValue(QStringLiteral("janela/normal"), normal);
}

QByteArray ViewerSettings::normalGeometry() const {
    return store().value(QStringLiteral("janela/geometria")).toByteArray();
}

void ViewerSettings::setNormalGeometry(const QByteArray& geometry) {
    store().setValue(QStringLiteral("janela/geometria"), geometry);
}

QString ViewerSettings::appearance() const {
    // Trimmed and lowercased, so " Escura " reads as "escura"; an absent key gives "sistema".
    return store().value(QStringLiteral("aparencia/tema"), QStringLiteral("sistema")).toString().trimmed().toLower();
}

} // namespace qelm::viewerui
