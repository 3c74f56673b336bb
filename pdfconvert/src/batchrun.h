#pragma once

// A batch run, what the window's Converter button does: log on to the
// authoring database named in the registry, convert the home-page documents
// of `initpages` and every pending document of `arquivos` into the PDF tree,
// mark each converted document, and build the run's report.
//
// Documents are converted side by side by the slots of a conversion pool
// (setting PDFConvertWorkers), handed out in the batch's order; the report,
// the marks, the counter and the bar follow that order, so that a run ends
// as it would with a single worker: after an error, only the documents
// before the one that met it are reported and marked. Converters sharing the
// database skip each other's documents (documentclaims.h).

#include "conversionpool.h"
#include "documentclaims.h"
#include "eventloopwaiter.h"
#include "settings.h"

#include <com/variant.h>

#include <deque>
#include <exception>
#include <memory>
#include <string>

namespace qelm::authoring {
class Connection;
class Recordset;
} // namespace qelm::authoring

namespace qelm::kestrin {

class frmLote;

// What a run did, for its summary and for schedulers.
struct BatchOutcome {
    int converted = 0;         // entries marked " 1"
    int failed = 0;            // entries marked " 0"
    int ignored = 0;           // "17" rows, and documents another converter holds or has converted
    bool endedOnError = false; // an error ended the run, or another batch held the database
};

// "convertidos N, falharam M, ignorados K".
std::string summaryLine(const BatchOutcome& outcome);
// For schedulers: 0 all pending documents converted, 1 some failed, 2 the run ended on an error.
int exitCodeOf(const BatchOutcome& outcome);

class BatchRun final {
public:
    BatchRun(frmLote& form, ConverterSettings settings);
    ~BatchRun();

    // Any error ends the run: error 5216 says the PDF printer is missing, any
    // other shows nothing (unattended, a line on standard error names it).
    BatchOutcome run();

private:
    struct Entry;

    void convertAll();
    void homePages();
    long pendingCount();
    void noPendingDocuments();
    void documents(long xCount);
    void document(const authoring::Recordset& rows, long position, long xCount);
    void refuseBatch();

    // The run's entries in order: those converted wait for their slot's result.
    void add(Entry entry);
    void convertInOrder(Entry entry, const std::string& source, const std::string& target);
    void waitForIdleSlot();
    void handle(const PoolEvent& event);
    void commitFinished();
    void commit(const Entry& entry);
    void drain();

    void showProgress(long n, long xCount);
    void failed();
    void finish();
    // The applications, the claims and the connection set to nothing.
    void release();

    frmLote& m_form;
    ConverterSettings m_settings;
    std::string m_printerFolder;
    // Declared before the pool: the slots may post to it until they end.
    EventLoopWaiter m_waiter;
    std::unique_ptr<ConversionPool> m_pool;
    std::unique_ptr<authoring::Connection> m_connection;
    std::unique_ptr<DocumentClaims> m_claims; // works on the connection: goes first
    std::deque<Entry> m_entries;
    std::size_t m_committed = 0; // the ticket of the first entry still held
    int m_inFlight = 0;
    bool m_stopping = false;
    long m_handled = 0;
    long m_xCount = 0;
    BatchOutcome m_outcome;
};

// The report entry of a source and its target, before its result mark.
std::string reportEntry(const std::string& source, const std::string& target);

} // namespace qelm::kestrin
