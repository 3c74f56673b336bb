#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPoint;
class QPrinter;
class QTimer;
class QWidget;

namespace qelm::viewerui {

class FindBar;
class WebBrowser;

// What users of a browser expect beyond the command bar, on the window's keys:
// Alt+Left / Alt+Right back and forward, Ctrl+F find in page (F3, Shift+F3),
// Ctrl+P print, Ctrl+= / Ctrl+- / Ctrl+0 zoom (kept from page to page); and the
// browser's context menu, in Portuguese. The page's own print()
// ("javascript:parent.print();") prints too.
class BrowserActions final : public QObject {
    Q_OBJECT
public:
    // findBarParent: the pane the find bar floats in, over the browser's top right.
    BrowserActions(WebBrowser* browser, QWidget* window, QWidget* findBarParent);
    ~BrowserActions() override;

    // Prints what is shown: a PDF document's own pages, or a page with the
    // viewer's print style. Through the print dialog or, with no person to
    // answer it (unattended), into the PDF file printFile().
    void print();
    static QString printFile();
    // A4 upright with margins that leave room for the header and footer.
    static QPageLayout pageLayout();
    // One step in (1) or out (-1), or back to 100% (0).
    void zoom(int step);
    double zoomFactor() const { return m_zoom; }
    // A zoom kept from an earlier run, for every page from now on.
    void setZoom(double zoom);
    void find();
    // Keeps the find bar at the browser's top right corner.
    void placeFindBar();

signals:
    void printed(const QString& where, bool ok);
    // The reader is told something at the foot of the browser (that printing ended).
    void noticeShown(const QString& text);
    // The user chose another zoom.
    void zoomChanged(double zoom);

private:
    void printDocument(QPrinter& printer, const QString& where);
    void printPage(const std::function<void(const std::function<void(bool)>&)>& print, const QString& where);
    void printPageToPdf(const QString& file, const QPageLayout& layout, const std::function<void(bool)>& done);
    void printPageOnPaper(const std::function<void(bool)>& done);
    void finishPrint(const QString& where, bool ok);
    void showNotice(const QString& text);
    void placeNotice();
    void showContextMenu(const QPoint& at);

    WebBrowser* m_browser;
    QWidget* m_window;
    FindBar* m_findBar;
    QLabel* m_notice;
    QTimer* m_noticeTimer;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
    double m_zoom = 1.0;
};

} // namespace qelm::viewerui
