/*
 * Decides between the dark and light appearance from the saved setting and the desktop, and
 * supplies what carries the dark one out: an application-wide Fusion style and palette, a ground
 * colour for the main window, and a script added to each page. darkAppearanceChosen reads the
 * setting and asks the desktop anew on each call. applyDarkPalette replaces the style and palette
 * of the whole application, so every widget is affected.
 */
#include "appearance.h"
#include "viewerresources.h"
#include "viewersettings.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleHints>

namespace qelm::viewerui {

// The texts are compared exactly, case included, so "Escura" or any other text falls through to
// what the desktop says.
bool darkAppearance(const QString& setting, bool desktopDark) {
    if (setting == QLatin1String("escura"))
        return true;
    if (setting == QLatin1String("clara"))
        return false;
    return desktopDark;
}

bool desktopPrefersDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // From Qt 6.5 a known colour scheme decides. Unknown falls through to the palette comparison
    // below.
    if (const QStyleHints* hints = QGuiApplication::styleHints();
        hints && hints->colorScheme() != Qt::ColorScheme::Unknown)
        return hints->colorScheme() == Qt::ColorScheme::Dark;
#endif
    // A window ground darker than its text means dark: for example, a window lightness of 30
    // against a text lightness of 230 gives true.
    const QPalette desktop = QGuiApplication::palette();
    return desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
}

bool darkAppearanceChosen() {
    return darkAppearance(ViewerSettings().appearance(), desktopPrefersDark());
}

void applyDarkPalette() {
    // Fusion draws every control from the palette, so nothing keeps a light ground.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    const QColor ground(0x1E, 0x22, 0x28);
    const QColor field(0x14, 0x17, 0x1C);
    const QColor text(0xE8, 0xEA, 0xED);
    const QColor dimmed(0x9A, 0xA0, 0xA6);
    // The palette starts from defaults, so any role not set below keeps Qt's own colour.
    QPalette dark;
    dark.setColor(QPalette::Window, ground);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, field);
    dark.setColor(QPalette::AlternateBase, ground);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::PlaceholderText, dimmed);
    dark.setColor(QPalette::Button, QColor(0x2A, 0x2F, 0x37));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, field);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(0x2F, 0x5F, 0x9F));
    dark.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    dark.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
    dark.setColor(QPalette::BrightText, QColor(0xFF, 0x8A, 0x80));
    // The two-argument setColor calls above set every colour group. These three then override only
    // the disabled group, so greyed-out text, window text and button text use the dimmed colour.
    dark.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    QApplication::setPalette(dark);
}

QColor darkWindowGround() {
    return QColor(0x16, 0x22, 0x33);
}

QWebEngineScript darkPageScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("darkstyle"));
    script.setSourceCode(viewerResourceText(QStringLiteral("darkstyle.js")));
    // It goes in at document creation and in the application world, like the print style, but it
    // also runs in sub-frames, so framed content is darkened too.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace qelm::viewerui
