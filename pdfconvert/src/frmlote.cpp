/*
 * Builds and drives the batch-conversion dialog. One window at a time is held in s_loaded; its
 * layout is computed from twip sizes. Converter runs a BatchRun with settings read afresh and
 * keeps the outcome, and Relatório opens the collected report once. The window is also the
 * conversion context for ConvertPDF and for batch slots, and makes its applications lazily: from
 * the test factory when one is set, otherwise the office ones. Unloading clears s_loaded and
 * releases the applications. The window then ends by closing its modal show, by deleteLater, or by
 * the unattended caller's delete, and the destructor returns the module lock that load took.
 */
#include "frmlote.h"

#include "batchrun.h"
#include "officeapplications.h"
#include "reporteditor.h"
#include "settings.h"
#include "utilities.h"

#include <com/module.h>
#include <desktop/messagebox.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace qelm::kestrin {

namespace {

// The single loaded window. load sets it; unloadForm and the destructor clear it.
frmLote* s_loaded = nullptr;

// A window still loaded when the process ends may hold office applications (a
// failed ConvertPDF keeps them): their workers are ended with the process.
struct ApplicationsAtExit final {
    // This runs at static destruction and acts only when a window is still loaded, so its office
    // workers end with the process.
    ~ApplicationsAtExit() {
        if (s_loaded)
            s_loaded->endApplications();
    }
};

// A function-local static, so the factory exists whichever caller reaches it first.
frmLote::ApplicationsFactory& applicationsFactory() {
    static frmLote::ApplicationsFactory factory;
    return factory;
}

int px(int twips) {
    // Rounds to the nearest pixel at 15 twips a pixel. For example, 6570 twips gives 438 px and
    // 2940 gives 196.
    return static_cast<int>(std::lround(double(twips) / frmLote::kTwipsPerPixel));
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QLabel* makeLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setAutoFillBackground(false); // transparent over the frame
    return label;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without auto-default, a focused button does not become the dialog's default, so Enter does
    // not press it.
    button->setAutoDefault(false);
    // Every button gets the same row and size; callers only move them sideways.
    place(button, 0, 2940, 1275, 375);
    return button;
}

} // namespace

frmLote::frmLote()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmLote");
    setWindowTitle(QStringLiteral("Conversão em Lote"));
    setFixedSize(px(6570), px(3420));
    setModal(true);
    buildControls();
}

frmLote::~frmLote() {
    if (s_loaded == this)
        s_loaded = nullptr;
    com::Module::unlock();
}

void frmLote::buildControls() {
    Frame1 = makeFrame(this, "Frame1", QStringLiteral(" Origem "));
    place(Frame1, 120, 120, 6315, 735);
    Label1 = makeLabel(Frame1, "Label1", Qt::AlignRight);
    place(Label1, 120, 300, 6075, 255);

    Frame2 = makeFrame(this, "Frame2", QStringLiteral(" Destino "));
    place(Frame2, 120, 900, 6315, 735);
    Label2 = makeLabel(Frame2, "Label2", Qt::AlignLeft);
    place(Label2, 120, 300, 6075, 255);

    Frame3 = makeFrame(this, "Frame3", QString());
    place(Frame3, 120, 1680, 6315, 1095);
    lblStatus = makeLabel(Frame3, "lblStatus", Qt::AlignHCenter);
    place(lblStatus, 120, 180, 6075, 195);
    Label3 = makeLabel(Frame3, "Label3", Qt::AlignHCenter);
    place(Label3, 120, 480, 6075, 195);
    pgbProgress = new QProgressBar(Frame3);
    pgbProgress->setObjectName("pgbProgress");
    pgbProgress->setTextVisible(false);
    pgbProgress->setRange(0, 100);
    pgbProgress->setValue(0);
    place(pgbProgress, 120, 720, 6075, 255);

    cmdConverter = makeButton(this, "cmdConverter", QStringLiteral("&Converter"));
    cmdConverter->move(px(3840), px(2940));
    cmdReport = makeButton(this, "cmdReport", QStringLiteral("&Relatório"));
    // Relatório takes the same spot as Converter and starts hidden.
    cmdReport->move(px(3840), px(2940));
    cmdReport->hide();
    cmdClose = makeButton(this, "cmdClose", QStringLiteral("&Fechar"));
    cmdClose->move(px(5160), px(2940));

    connect(cmdConverter, &QPushButton::clicked, this, [this] { cmdConverter_Click(); });
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

frmLote& frmLote::load() {
    // Built on the first load, so it is destroyed at process exit, after any window has been
    // loaded.
    static ApplicationsAtExit applicationsAtExit;
    if (!s_loaded) {
        // A window of the library keeps the library loaded.
        com::Module::lock();
        s_loaded = new frmLote();
        // Resets the first-activation flag and the report for the new window.
        s_loaded->Form_Load();
    }
    return *s_loaded;
}

frmLote* frmLote::loaded() {
    return s_loaded;
}

void frmLote::setApplicationsFactory(ApplicationsFactory factory) {
    applicationsFactory() = std::move(factory);
}

void frmLote::Form_Load() {
    m_lFirstActivate = true;
    m_strReport.clear();
}

void frmLote::Form_Activate() {
    // Only the first activation repaints; later activations do nothing here.
    if (!m_lFirstActivate)
        return;
    m_lFirstActivate = false;
    repaint();
}

void frmLote::cmdConverter_Click() {
    // Settings are read again on each click. The outcome is kept for lastOutcome and for the
    // unattended summary line.
    m_lastOutcome = BatchRun(*this, ConverterSettings::read()).run();
}

void frmLote::cmdClose_Click() {
    unloadForm();
}

void frmLote::cmdReport_Click() {
    try {
        openInTextEditor(m_strReport);
    } catch (const std::exception& error) {
        desktop::messageBox(error.what(), desktop::Buttons::Ok, desktop::Icon::Critical, "Conversão em Lote");
    }
    // Shown once per run, whether or not the editor came up.
    cmdReport->setEnabled(false);
}

bool frmLote::ConvertPDF(const std::string& strSrcFileName, const std::string& strTagFileName) {
    // prepare throws away any earlier applications and makes fresh ones. If ConvertDocument
    // throws, the release below is skipped, and the applications are left to endApplications or to
    // the exit hook.
    applications().prepare();
    const bool converted =
        DocumentConverter(*this, ConverterSettings::read().logWait).ConvertDocument(strSrcFileName, strTagFileName);
    applications().release();
    return converted;
}

Applications& frmLote::applications() {
    if (!m_applications) {
        // A factory that returns null also falls through to the office applications.
        m_applications = applicationsFactory() ? applicationsFactory()() : nullptr;
        if (!m_applications)
            m_applications =
                std::make_unique<OfficeApplications>([] { return std::filesystem::absolute(pdfOutputFolder()); });
    }
    return *m_applications;
}

ConversionPool::ApplicationsMaker frmLote::applicationsMaker() const {
    if (applicationsFactory())
        return applicationsFactory();
    // The printer's folder is read here, on the window's thread, once for the run.
    const std::filesystem::path printerFolder = std::filesystem::absolute(pdfOutputFolder());
    // The lambda holds its own copy of the path, so every slot's applications use the folder read
    // once here.
    return [printerFolder]() -> std::unique_ptr<Applications> {
        return std::make_unique<OfficeApplications>([printerFolder] { return printerFolder; });
    };
}

void frmLote::showStatus(const std::string& text) {
    lblStatus->setText(QString::fromStdString(text));
    // An empty text clears the label but prints nothing.
    if (!text.empty())
        echo(text);
}

void frmLote::showCounter(const std::string& text) {
    Label3->setText(QString::fromStdString(text));
    echo(text);
}

void frmLote::endApplications() {
    m_applications.reset();
}

void frmLote::echo(const std::string& line) const {
    // Lines go to standard output only while runUnattendedAndUnload has echo switched on.
    if (!m_echo)
        return;
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void frmLote::showModalAndUnload(frmLote& form) {
    // The guard tells whether the window was deleted while exec ran; if so, it must not be touched
    // again.
    QPointer<frmLote> window(&form);
    form.m_modal = true;
    form.centreOnScreen();
    form.exec();
    if (!window)
        return;
    form.m_modal = false;
    // In modal mode unloadForm only ends exec, so the deletion happens here.
    if (form.m_unloaded)
        delete &form;
}

BatchOutcome frmLote::runUnattendedAndUnload(frmLote& form) {
    form.m_echo = true;
    // Runs exactly what the Converter button runs, with the window never shown.
    form.cmdConverter_Click();
    form.m_echo = false;
    std::string report = form.m_strReport;
    // Makes sure the summary starts on a line of its own.
    if (!report.empty() && report.back() != '\n')
        report += '\n';
    report += summaryLine(form.m_lastOutcome) + "\n";
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    const BatchOutcome outcome = form.m_lastOutcome;
    // Set before unloadForm, so that it neither hides the window nor schedules deleteLater; the
    // delete below ends it.
    form.m_deletedByCaller = true;
    form.unloadForm();
    delete &form;
    return outcome;
}

void frmLote::centreOnScreen() {
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void frmLote::unloadForm() {
    // s_loaded is cleared before the repeat check, so even a repeated call leaves it empty.
    if (s_loaded == this)
        s_loaded = nullptr;
    // A second unload does nothing, which also keeps a second delete from being scheduled.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Only the office objects and the worker are let go; the Applications object itself lives
    // until the window is destroyed.
    if (m_applications)
        m_applications->release();
    if (m_modal) {
        done(0); // the modal show deletes the window when it returns
    } else if (!m_deletedByCaller) {
        hide();
        // The deletion is deferred, because the click handler that called this is still on the
        // stack.
        deleteLater();
    }
}

void frmLote::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only fires when this window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// The close box does what Close does, and nothing while Close is disabled
// (during a run).
void frmLote::closeEvent(QCloseEvent* event) {
    // Refused during a run (Close disabled) and after an unload.
    if (!cmdClose->isEnabled() || m_unloaded) {
        event->ignore();
        return;
    }
    event->accept();
    unloadForm();
}

void frmLote::reject() {
    // Escape unloads only when Close is enabled; otherwise the dialog stays open.
    if (cmdClose->isEnabled())
        unloadForm();
}

} // namespace qelm::kestrin
