#pragma once

// A batch run, what the window's Converter button does: log on to the
// authoring database named in the registry, convert the home-page documents
// of `initpages` and every pending document of `arquivos` into the PDF tree,
// mark each converted document, and build the run's report.

#include "documentconverter.h"
#include "settings.h"

#include <string>

namespace qelm::authoring {
class Connection;
class Recordset;
} // namespace qelm::authoring

namespace qelm::kestrin {

class frmLote;

class BatchRun final {
public:
    BatchRun(frmLote& form, ConverterSettings settings);

    // Any error ends the run: error 5216 says the PDF printer is missing, any
    // other shows nothing (unattended, a line on standard error names it).
    void run();

private:
    void homePages(authoring::Connection& connection);
    long pendingCount(authoring::Connection& connection);
    void noPendingDocuments();
    void documents(authoring::Connection& connection, long xCount);
    // Returns whether the row was handled (a "17" row is not).
    bool document(authoring::Connection& connection, const authoring::Recordset& rows);
    void convertInto(authoring::Connection& connection, const authoring::Recordset& rows, const std::string& source,
                     const std::string& target);
    void showProgress(long n, long xCount);
    void failed();
    void finish();

    frmLote& m_form;
    ConverterSettings m_settings;
    DocumentConverter m_converter;
};

// The report entry of a source and its target, before its result mark.
std::string reportEntry(const std::string& source, const std::string& target);

} // namespace qelm::kestrin
