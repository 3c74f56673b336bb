#pragma once

// The library's one window, "Conversão em Lote": the batch run behind its
// Converter button, the report behind Relatório, and ConvertPDF for single
// documents. One shared instance, loaded on first use and living until it is
// unloaded (Close, or the title bar's close box when no run is going on).

#include "applications.h"
#include "batchrun.h"
#include "conversionpool.h"
#include "documentconverter.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qelm::kestrin {

class frmLote final : public QDialog, public ConversionContext {
public:
    using ApplicationsFactory = std::function<std::unique_ptr<Applications>()>;

    // Design sizes are in twips, at 15 twips a pixel.
    static constexpr int kTwipsPerPixel = 15;

    // The loaded window, loading it (Form_Load) when it is not.
    static frmLote& load();
    // The loaded window, or none.
    static frmLote* loaded();
    // Where the windows loaded from now on take their applications (the
    // office's by default); for tests that script them.
    static void setApplicationsFactory(ApplicationsFactory factory);

    ~frmLote() override;

    // Converts one document: fresh applications, ConvertDocument, applications released.
    bool ConvertPDF(const std::string& strSrcFileName, const std::string& strTagFileName);

    // Shows the window modally, centred on the screen, until it is unloaded;
    // the window is then deleted.
    static void showModalAndUnload(frmLote& form);
    // One batch as Converter would run it, with the window hidden; the status
    // lines, the counter, the report and the summary line go to standard
    // output. Unloads the window.
    static BatchOutcome runUnattendedAndUnload(frmLote& form);

    // Event handlers.
    void Form_Load();
    void Form_Activate();
    void cmdConverter_Click();
    void cmdClose_Click();
    void cmdReport_Click();

    // What the batch run and ConvertDocument work with.
    Applications& applications() override;
    // Makes the applications of one slot of a batch run, on that slot's thread.
    ConversionPool::ApplicationsMaker applicationsMaker() const;
    void showStatus(const std::string& text) override;
    // Label3: handled documents over the total.
    void showCounter(const std::string& text);
    std::string& strReport() { return m_strReport; }
    bool lFirstActivate() const { return m_lFirstActivate; }
    bool unloaded() const { return m_unloaded; }
    // What the last batch run of this window did.
    const BatchOutcome& lastOutcome() const { return m_lastOutcome; }
    // Ends the office applications for good (their workers with them).
    void endApplications();

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* pgbProgress = nullptr;
    QPushButton* cmdConverter = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    frmLote();
    void buildControls();
    void centreOnScreen();
    void unloadForm();
    void echo(const std::string& line) const;

    std::unique_ptr<Applications> m_applications;
    std::string m_strReport;
    BatchOutcome m_lastOutcome;
    bool m_lFirstActivate = true;
    bool m_modal = false;
    bool m_unloaded = false;
    bool m_deletedByCaller = false;
    bool m_echo = false;
};

} // namespace qelm::kestrin
