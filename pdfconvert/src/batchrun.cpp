#include "batchrun.h"

#include "documenttarget.h"
#include "errors.h"
#include "frmlote.h"
#include "utilities.h"

#include <authoring/connection.h>
#include <desktop/messagebox.h>
#include <registry/registry.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

namespace qelm::kestrin {

namespace fs = std::filesystem;

namespace {

constexpr int kHomePages = 14;
constexpr const char* kPrinterMissing =
    "Sr. usuário o Adobe Write 4.0 não esta instalado ou a ultima instalação não foi bem sucedida, Favor "
    "contactar o setor responsavel para a reinstalação do mesmo";

// A database value as text; Null and Empty give the empty text.
std::string textOf(const com::Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

std::string fieldText(const authoring::Recordset& rows, int position) {
    return textOf(rows.Fields(position).Value());
}

std::string fieldText(const authoring::Recordset& rows, const char* name) { return textOf(rows.Fields(name).Value()); }

std::string mark(bool converted) { return converted ? " 1" : " 0"; }

// One folder level, made when it is not there yet.
void makeFolder(const std::string& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder))
        throw ConverterError(kPathFileAccessError, "Path/File access error: " + folder +
                                                       (error ? " (" + error.message() + ")" : std::string()));
}

} // namespace

std::string reportEntry(const std::string& source, const std::string& target) {
    return source + "\t\t\t" + " ---> " + target;
}

BatchRun::BatchRun(frmLote& form, ConverterSettings settings)
    : m_form(form), m_settings(std::move(settings)), m_converter(form, m_settings.logWait) {}

void BatchRun::run() {
    m_form.strReport().clear();
    m_form.cmdConverter->setEnabled(false);
    m_form.cmdClose->setEnabled(false);
    m_form.showStatus("Aguarde, iniciando processo de conversão.");
    try {
        m_form.applications().prepare();
        authoring::Connection connection;
        const std::string server = ReadRegistry(registry::HKEY_LOCAL_MACHINE, kSettingsKey, kServerValue);
        connection.Connect(server, kUserName, m_settings.password);
        connection.SelectDatabase(kDatabaseName);
        homePages(connection);
        const long xCount = pendingCount(connection);
        if (xCount == 0)
            noPendingDocuments();
        else
            documents(connection, xCount);
        connection.Disconnect();
    } catch (...) {
        failed();
        return;
    }
    finish();
}

void BatchRun::homePages(authoring::Connection& connection) {
    authoring::Recordset rows = connection.Execute("SELECT * FROM initpages");
    if (rows.RecordCount() > 0) {
        m_form.showStatus("Aguarde, verificando arquivos da pagina inicial");
        m_form.lblStatus->repaint();
        rows.MoveFirst();
        for (int i = 1; i <= kHomePages; ++i) {
            const std::string source = fieldText(rows, i - 1);
            const std::string target = fieldText(rows, i + 13);
            m_form.strReport() += reportEntry(source, target);
            if (fieldText(rows, i + 27) == "0")
                m_form.strReport() += mark(m_converter.ConvertDocument(source, target));
        }
    }
    rows.Close();
}

long BatchRun::pendingCount(authoring::Connection& connection) {
    long xCount = 0;
    authoring::Recordset rows = connection.Execute("Select count(*) as xCount from arquivos WHERE PDFConvert='0'");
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

void BatchRun::documents(authoring::Connection& connection, long xCount) {
    authoring::Recordset rows = connection.Execute("Select * from arquivos WHERE PDFConvert='0'");
    if (rows.RecordCount() > 0) {
        rows.MoveFirst();
        long n = 0;
        m_form.showCounter(std::to_string(n) + "/" + std::to_string(xCount));
        m_form.pgbProgress->setRange(int(n + 1), int(xCount + 1));
        // The destination root stands for a network drive that is always
        // there; here it is made on first use.
        fs::create_directories(m_settings.destinationRoot);
        while (!rows.Eof()) {
            if (document(connection, rows)) {
                m_form.showCounter(std::to_string(n + 1) + "/" + std::to_string(xCount));
                m_form.wait(0.15);
                ++n;
                showProgress(n, xCount);
            }
            rows.MoveNext();
        }
    }
    rows.Close();
    m_form.cmdReport->setVisible(true);
}

bool BatchRun::document(authoring::Connection& connection, const authoring::Recordset& rows) {
    const std::string source = fieldText(rows, "caminho_origem");
    const std::string codigo = fieldText(rows, "Codigo");
    const DocumentTarget place = documentTarget(m_settings.destinationRoot, fieldText(rows, "Caminho"), codigo);
    // No folder is made for a row whose codes would lead outside the root.
    if (place.refusal.empty()) {
        makeFolder(place.folder1);
        makeFolder(place.folder2);
    }
    m_form.Label1->setText(QString::fromStdString(source));
    m_form.Label2->setText(QString::fromStdString(place.target));
    m_form.Label1->repaint();
    m_form.Label2->repaint();
    if (isNeverConverted(codigo))
        return false;
    m_form.strReport() += reportEntry(source, place.target);
    if (!place.refusal.empty())
        m_form.strReport() += mark(false) + " (" + place.refusal + ")";
    else
        convertInto(connection, rows, source, place.target);
    m_form.strReport() += "\r\n";
    return true;
}

// The source path is used as stored: file names are case-sensitive here.
void BatchRun::convertInto(authoring::Connection& connection, const authoring::Recordset& rows,
                           const std::string& source, const std::string& target) {
    const bool converted = m_converter.ConvertDocument(source, target);
    m_form.strReport() += mark(converted);
    if (converted)
        connection.Execute("Update arquivos set PDFConvert = '1' where ID=?", {rows.Fields("ID").Value()});
}

void BatchRun::showProgress(long n, long xCount) {
    if (n >= 1 && n <= xCount + 1)
        m_form.pgbProgress->setValue(int(n));
}

void BatchRun::failed() {
    const ErrorDescription error = currentError();
    if (error.number == kPrinterNotInstalled)
        desktop::messageBox(kPrinterMissing, desktop::Buttons::Ok, desktop::Icon::Information, "Alerta ao usuário");
    else if (desktop::isUnattended()) {
        // Shown to no one in the window; a scheduled run says why it stopped.
        std::string text = error.text;
        for (std::size_t at; !m_settings.password.empty() && (at = text.find(m_settings.password)) != std::string::npos;)
            text.replace(at, m_settings.password.size(), "****");
        const std::string line =
            "kestrin: the batch run ended on error " + std::to_string(error.number) + ": " + text + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    finish();
}

void BatchRun::finish() {
    m_form.applications().release();
    m_form.showStatus("");
    m_form.lblStatus->repaint();
    m_form.cmdClose->setEnabled(true);
}

} // namespace qelm::kestrin
