#include "batchrun.h"

#include "documenttarget.h"
#include "errors.h"
#include "frmlote.h"
#include "messages.h"
#include "utilities.h"

#include <authoring/connection.h>
#include <desktop/messagebox.h>
#include <registry/registry.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include <cstdio>
#include <filesystem>

namespace qelm::kestrin {

namespace fs = std::filesystem;

namespace {

constexpr int kHomePages = 14;
constexpr const char* kPrinterMissing =
    "Sr. usuário o Adobe Write 4.0 não esta instalado ou a ultima instalação não foi bem sucedida, Favor "
    "contactar o setor responsavel para a reinstalação do mesmo";
constexpr const char* kBatchRunning = "Outra conversão em lote já está em andamento neste banco de dados. Aguarde "
                                      "o seu término e tente novamente.";

// A database value as text; Null and Empty give the empty text.
std::string textOf(const com::Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

std::string fieldText(const authoring::Recordset& rows, int position) {
    return textOf(rows.Fields(position).Value());
}

std::string mark(bool converted) {
    return converted ? " 1" : " 0";
}

// One folder level, made when it is not there yet.
void makeFolder(const std::string& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder))
        throw ConverterError(kPathFileAccessError, messages::folderNotCreated(folder, error));
}

// Why a source cannot be converted at all, or nothing. Such a row is reported
// " 0" and the run goes on: were it an error, every later run would end at it.
std::string badSource(const com::Variant& source) {
    const std::string text = textOf(source);
    if (source.isNull())
        return "recusado: caminho de origem nulo";
    if (text.empty())
        return "recusado: caminho de origem vazio";
    if (QString::fromStdString(StripPathFile(text)).size() < 3)
        return "recusado: nome de arquivo com menos de três caracteres";
    return {};
}

} // namespace

std::string reportEntry(const std::string& source, const std::string& target) {
    return source + "\t\t\t" + " ---> " + target;
}

std::string summaryLine(const BatchOutcome& outcome) {
    return "convertidos " + std::to_string(outcome.converted) + ", falharam " + std::to_string(outcome.failed) +
           ", ignorados " + std::to_string(outcome.ignored);
}

int exitCodeOf(const BatchOutcome& outcome) {
    if (outcome.endedOnError)
        return 2;
    return outcome.failed > 0 ? 1 : 0;
}

struct BatchRun::Entry {
    std::string text;        // the report entry before its result mark
    std::string label;       // names the document on status lines: "n/total código arquivo"
    bool isDocument = false; // a row of arquivos: ends its line, counts, is marked
    bool attempted = true;   // false for a home-page pair not flagged "0": no result mark
    std::string refusal;     // why it was not converted at all, or empty
    com::Variant id;
    bool claimed = false;
    bool finished = false;
    bool converted = false;
    std::exception_ptr error;
};

BatchRun::BatchRun(frmLote& form, ConverterSettings settings) : m_form(form), m_settings(std::move(settings)) {}

BatchRun::~BatchRun() {
    release();
}

BatchOutcome BatchRun::run() {
    m_form.strReport().clear();
    m_form.cmdConverter->setEnabled(false);
    m_form.cmdClose->setEnabled(false);
    m_form.showStatus("Aguarde, iniciando processo de conversão.");
    try {
        // PrepareApplications, once per slot, each on its own thread.
        m_printerFolder = pdfOutputFolder();
        m_pool = std::make_unique<ConversionPool>(m_settings.workers, m_form.applicationsMaker(), m_settings.logWait,
                                                  m_waiter);
        m_pool->awaitReady();
        m_connection = std::make_unique<authoring::Connection>();
        const std::string server = ReadRegistry(registry::HKEY_LOCAL_MACHINE, kSettingsKey, kServerValue);
        m_connection->Connect(server, kUserName, m_settings.password);
        m_connection->SelectDatabase(kDatabaseName);
        m_claims = std::make_unique<DocumentClaims>(*m_connection);
        if (m_claims->admitBatch())
            convertAll();
        else
            refuseBatch();
        m_claims.reset();
        m_connection->Disconnect();
    } catch (...) {
        failed();
        return m_outcome;
    }
    finish();
    return m_outcome;
}

void BatchRun::convertAll() {
    homePages();
    const long xCount = pendingCount();
    if (xCount == 0)
        noPendingDocuments();
    else
        documents(xCount);
}

void BatchRun::refuseBatch() {
    m_outcome.endedOnError = true;
    desktop::messageBox(kBatchRunning, desktop::Buttons::Ok, desktop::Icon::Information, "Aviso ao Usuário");
}

void BatchRun::homePages() {
    authoring::Recordset rows = m_connection->Execute("SELECT * FROM initpages");
    if (rows.RecordCount() > 0) {
        m_form.showStatus("Aguarde, verificando arquivos da pagina inicial");
        m_form.lblStatus->repaint();
        rows.MoveFirst();
        for (int i = 1; i <= kHomePages && !m_stopping; ++i) {
            const com::Variant sourceValue = rows.Fields(i - 1).Value();
            const std::string source = textOf(sourceValue);
            const std::string target = fieldText(rows, i + 13);
            Entry entry;
            entry.text = reportEntry(source, target);
            entry.label = std::to_string(i) + "/" + std::to_string(kHomePages) + " inicial " + source;
            if (fieldText(rows, i + 27) != "0") {
                entry.attempted = false;
            } else if (const std::string refusal = badSource(sourceValue); !refusal.empty()) {
                entry.refusal = refusal;
            } else {
                convertInOrder(std::move(entry), source, target);
                continue;
            }
            entry.finished = true;
            add(std::move(entry));
        }
        drain();
    }
    rows.Close();
}

long BatchRun::pendingCount() {
    long xCount = 0;
    authoring::Recordset rows = m_connection->Execute("Select count(*) as xCount from arquivos WHERE PDFConvert='0'");
    if (rows.RecordCount() > 0) {
        rows.MoveFirst();
        xCount = rows.Fields("xCount").Value().toLong();
    }
    rows.Close();
    return xCount;
}

void BatchRun::noPendingDocuments() {
    m_form.showStatus("Finalizando processos.");
    m_form.lblStatus->repaint();
    desktop::messageBox("Nenhum arquivo encontrador no banco para converter", desktop::Buttons::Ok,
                        desktop::Icon::Information, "Aviso ao Usuário");
    m_form.repaint();
}

void BatchRun::documents(long xCount) {
    authoring::Recordset rows = m_connection->Execute("Select * from arquivos WHERE PDFConvert='0'");
    if (rows.RecordCount() > 0) {
        rows.MoveFirst();
        m_handled = 0;
        m_xCount = xCount;
        m_form.showCounter("0/" + std::to_string(xCount));
        m_form.pgbProgress->setRange(1, int(xCount + 1));
        // The destination root stands for a network drive that is always
        // there; here it is made on first use.
        fs::create_directories(m_settings.destinationRoot);
        for (long position = 1; !rows.Eof() && !m_stopping; ++position) {
            document(rows, position, xCount);
            rows.MoveNext();
        }
        drain();
    }
    rows.Close();
    m_form.cmdReport->setVisible(true);
}

void BatchRun::document(const authoring::Recordset& rows, long position, long xCount) {
    const com::Variant sourceValue = rows.Fields("caminho_origem").Value();
    const com::Variant codigoValue = rows.Fields("Codigo").Value();
    const std::string source = textOf(sourceValue);
    const std::string codigo = textOf(codigoValue);
    const DocumentTarget place =
        documentTarget(m_settings.destinationRoot, textOf(rows.Fields("Caminho").Value()), codigo);
    // No folder is made for a row whose codes would lead outside the root.
    if (place.refusal.empty()) {
        makeFolder(place.folder1);
        makeFolder(place.folder2);
    }
    m_form.Label1->setText(QString::fromStdString(source));
    m_form.Label2->setText(QString::fromStdString(place.target));
    m_form.Label1->repaint();
    m_form.Label2->repaint();
    if (isNeverConverted(codigo)) {
        ++m_outcome.ignored;
        return;
    }
    Entry entry;
    entry.text = reportEntry(source, place.target);
    entry.label = std::to_string(position) + "/" + std::to_string(xCount) + " " + codigo + " " + source;
    entry.isDocument = true;
    entry.id = rows.Fields("ID").Value();
    entry.refusal = place.refusal;
    if (entry.refusal.empty())
        entry.refusal = codigoValue.isNull() ? "recusado: Codigo nulo" : badSource(sourceValue);
    if (!entry.refusal.empty()) {
        entry.finished = true;
        add(std::move(entry));
        return;
    }
    // A document is claimed only when a slot can take it at once.
    waitForIdleSlot();
    if (m_stopping)
        return;
    switch (m_claims->claim(entry.id)) {
    case Claim::Claimed:
        break;
    case Claim::HeldElsewhere:
        ++m_outcome.ignored;
        m_form.showStatus(entry.label + ": ignorado, em conversão por outro conversor");
        return;
    case Claim::AlreadyConverted:
        ++m_outcome.ignored;
        m_form.showStatus(entry.label + ": ignorado, já convertido por outro conversor");
        return;
    }
    entry.claimed = true;
    convertInOrder(std::move(entry), source, place.target);
}

void BatchRun::add(Entry entry) {
    m_entries.push_back(std::move(entry));
    commitFinished();
}

// The source path is used as stored: file names are case-sensitive here.
void BatchRun::convertInOrder(Entry entry, const std::string& source, const std::string& target) {
    waitForIdleSlot();
    if (m_stopping)
        return;
    ConversionJob job;
    job.ticket = m_committed + m_entries.size();
    job.names = conversionNames(source, m_printerFolder);
    job.source = source;
    job.target = target;
    m_entries.push_back(std::move(entry));
    ++m_inFlight;
    m_pool->submit(std::move(job));
}

void BatchRun::waitForIdleSlot() {
    while (!m_stopping && !m_pool->hasIdleSlot()) {
        handle(m_pool->next());
        commitFinished();
    }
}

void BatchRun::handle(const PoolEvent& event) {
    Entry& entry = m_entries.at(event.ticket - m_committed);
    if (event.kind == PoolEvent::Kind::Status) {
        m_form.showStatus(event.status.empty() ? std::string() : entry.label + ": " + event.status);
        return;
    }
    --m_inFlight;
    entry.finished = true;
    entry.converted = event.converted;
    entry.error = event.error;
    // Nothing more is handed out: the run ends at the document that met the error.
    if (entry.error)
        m_stopping = true;
}

void BatchRun::commitFinished() {
    while (!m_entries.empty() && m_entries.front().finished) {
        const Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        ++m_committed;
        if (entry.error) {
            // As a single worker leaves it: the entry was written before its conversion began.
            m_form.strReport() += entry.text;
            std::rethrow_exception(entry.error);
        }
        commit(entry);
    }
}

void BatchRun::commit(const Entry& entry) {
    std::string& report = m_form.strReport();
    report += entry.text;
    if (entry.attempted) {
        report += mark(entry.converted);
        if (!entry.refusal.empty())
            report += " (" + entry.refusal + ")";
        ++(entry.converted ? m_outcome.converted : m_outcome.failed);
    }
    if (!entry.isDocument)
        return;
    if (entry.converted) {
        m_connection->Execute("Update arquivos set PDFConvert = '1' where ID=?", {entry.id});
        // A failed document stays claimed until the run ends: the others do not try it meanwhile.
        if (entry.claimed)
            m_claims->release(entry.id);
    }
    report += "\r\n";
    m_form.showCounter(std::to_string(m_handled + 1) + "/" + std::to_string(m_xCount));
    ++m_handled;
    showProgress(m_handled, m_xCount);
    // The window shows each handled document before the next.
    QCoreApplication::processEvents();
}

void BatchRun::drain() {
    while (m_inFlight > 0) {
        handle(m_pool->next());
        commitFinished();
    }
    commitFinished();
}

void BatchRun::showProgress(long n, long xCount) {
    if (n >= 1 && n <= xCount + 1)
        m_form.pgbProgress->setValue(int(n));
}

void BatchRun::failed() {
    m_outcome.endedOnError = true;
    const ErrorDescription error = currentError();
    release();
    if (error.number == kPrinterNotInstalled)
        desktop::messageBox(kPrinterMissing, desktop::Buttons::Ok, desktop::Icon::Information, "Alerta ao usuário");
    else if (desktop::isUnattended()) {
        // Shown to no one in the window; a scheduled run says why it stopped.
        std::string text = error.text;
        for (std::size_t at;
             !m_settings.password.empty() && (at = text.find(m_settings.password)) != std::string::npos;)
            text.replace(at, m_settings.password.size(), "****");
        const std::string line = messages::runEndedOnError(error.number, text);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    finish();
}

void BatchRun::finish() {
    release();
    m_form.showStatus("");
    m_form.lblStatus->repaint();
    m_form.cmdClose->setEnabled(true);
}

void BatchRun::release() {
    m_claims.reset();
    m_connection.reset();
    // Each slot ends the document it holds and releases its applications.
    m_pool.reset();
}

} // namespace qelm::kestrin
