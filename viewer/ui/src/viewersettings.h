#pragma once

// What the viewer remembers between runs: the zoom of its pages, the tree
// pane's width (where the user left the splitter), where it printed last and
// the last page shown, with the identity of the catalogue it was shown from;
// the kind of main window and its place; the appearance. Kept with QSettings
// in the user's XDG config folder (qelm/qelmview.conf).

#include <QByteArray>
#include <QString>

#include <optional>

namespace qelm::viewerui {

class ViewerSettings final {
public:
    // The catalogue file as it stands: its path, size and modification time.
    // A catalogue replaced by setup (another date or size) is another one.
    static QString catalogueIdentity(const QString& catalogueFile);

    // 1.0 when none was kept or the kept one is out of reason.
    double zoom() const;
    void setZoom(double zoom);

    // The splitter's left edge in twips, when the user moved it.
    std::optional<float> splitter() const;
    void setSplitter(float twips);

    // Where the reader printed last: a PDF file, or else a printer (by name).
    QString printFile() const;
    QString printerName() const;
    void setPrintTarget(const QString& file, const QString& printer);

    // The last page shown, only when it was shown from this same catalogue.
    QString lastPage(const QString& catalogueIdentity) const;
    void setLastPage(const QString& catalogueIdentity, const QString& address);

    // janela/normal: a normal window with a title bar instead of the
    // borderless, maximised one (F11 switches); false when never set.
    bool normalWindow() const;
    void setNormalWindow(bool normal);
    // The normal window's place and size (QWidget::saveGeometry); empty when none was kept.
    QByteArray normalGeometry() const;
    void setNormalGeometry(const QByteArray& geometry);

    // aparencia/tema: "clara", "escura", or "sistema" (the default, and any
    // other value): dark when the desktop's colour scheme says dark.
    QString appearance() const;
};

} // namespace qelm::viewerui
