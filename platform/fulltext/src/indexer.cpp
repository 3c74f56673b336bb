/*
 * Builds the catalogue's full-text index. buildIndex reads every arquivos row in ID order,
 * Extraction's worker threads read the rows' files ahead, and the calling thread passes each text
 * to an IndexWriter in row order and commits once all rows are taken. A row whose file cannot be
 * read, or whose text the writer refuses, counts as skipped and is reported through the warning
 * callback. Read-ahead is bounded both by the number of rows and by the files' total size.
 */
#include <fulltext/indexer.h>

#include "documentbytes.h"
#include "documentpath.h"
#include "documenttext.h"
#include "indextables.h"

#include <sqlite/connection.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace qelm::fulltext {

namespace {

struct DocumentRow {
    std::int64_t id = 0;
    std::string title;
    std::string caminho;
    std::string nome;
};

struct Extracted {
    DocumentText text;
    std::string file; // below arvore/, or the row's values when they lead out of it
};

// Documents read ahead of the writer, at most, whatever their size.
constexpr std::size_t kReadAhead = 64;

// Reads every row at once on a separate read-only connection, waiting up to 10 s on a busy file;
// any error throws sqlite::Error.
std::vector<DocumentRow> documentRows(const std::filesystem::path& catalogueFile) {
    sqlite::Connection db;
    if (db.open(catalogueFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        throw sqlite::Error(db.errorText());
    db.setBusyTimeout(10000);
    sqlite::Statement statement;
    if (db.prepare("SELECT ID, descricao, caminho, nome FROM arquivos ORDER BY ID", statement) != SQLITE_OK)
        throw sqlite::Error(db.errorText());
    std::vector<DocumentRow> rows;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        rows.push_back(
            {statement.columnInt64(0), statement.columnText(1), statement.columnText(2), statement.columnText(3)});
    if (code != SQLITE_DONE)
        throw sqlite::Error(db.errorText());
    return rows;
}

Extracted notExtracted(std::string file, std::string reason) {
    Extracted result{{}, std::move(file)};
    result.text.failure = std::move(reason);
    return result;
}

// Refuses a path that leaves arvore, and an ID outside ±kMaxDocumentId, before any file is read.
// Exceptions from reading, a failed allocation among them, become a skip with their message,
// because this runs on a worker thread, where an uncaught exception would end the program.
Extracted extract(const std::filesystem::path& arvore, const DocumentRow& row, const DocumentLimits& limits) {
    std::optional<std::string> file = documentPathInside(row.caminho, row.nome);
    if (!file)
        return notExtracted(row.caminho + row.nome, "its path leaves the arvore folder");
    if (row.id < -kMaxDocumentId || row.id > kMaxDocumentId)
        return notExtracted(*file, "its number " + std::to_string(row.id) + " is beyond the index's range (" +
                                       std::to_string(kMaxDocumentId) + ")");
    try {
        return {documentText(arvore, *file, limits), *file};
    } catch (const std::bad_alloc&) {
        return notExtracted(*file, "not enough memory to read it");
    } catch (const std::exception& failure) {
        return notExtracted(*file, failure.what());
    }
}

// What reading a row will hold in memory, before it is read: its file's size.
std::size_t expectedBytes(const std::filesystem::path& arvore, const DocumentRow& row) {
    // Uses the same path check as extract. A path that leaves arvore, or that names no regular
    // file, counts as 0 bytes.
    std::optional<std::string> file = documentPathInside(row.caminho, row.nome);
    return file ? documentSize(arvore, *file) : 0;
}

// Worker threads read the documents in turn; the caller takes them in the rows' order.
// The documents read or being read and not yet done with are bounded in count and in
// bytes (their files' sizes): a run over a few huge files holds one or two of them, not
// as many as there are threads and slots.
class Extraction final {
public:
    // Starts the workers at once. arvore and rows are held by reference and must outlive the
    // object, and there is one slot and one size per row.
    Extraction(const std::filesystem::path& arvore, const std::vector<DocumentRow>& rows, unsigned threads,
               const DocumentLimits& limits, std::size_t budget)
        : m_arvore(arvore), m_rows(rows), m_limits(limits), m_budget(budget), m_slots(rows.size()),
          m_sizes(rows.size()) {
        for (unsigned t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
    // Wakes every worker, so one waiting for room returns. A worker that is reading finishes its
    // document first, and every worker is joined before any member is destroyed.
    ~Extraction() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    // The next document's text, waiting for it when it is not read yet.
    Extracted take(std::size_t index) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_slots[index].has_value(); });
        Extracted result = std::move(*m_slots[index]);
        m_slots[index].reset();
        m_taken = index + 1;
        return result;
    }

    // The document taken last is written: its bytes no longer count.
    void done(std::size_t index) {
        {
            std::lock_guard lock(m_mutex);
            // Gives back the room the row was admitted with, which lets a worker waiting on the
            // byte budget go on.
            m_inFlight -= m_sizes[index];
        }
        m_changed.notify_all();
    }

private:
    void work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(m_mutex);
                // Rows are claimed in order under the lock, but admission is a separate step, so
                // one worker can size its file while another waits for room.
                if (m_stopped || m_next >= m_rows.size())
                    return;
                index = m_next++;
            }
            // The size is taken outside the lock because it goes to the disk.
            const std::size_t size = expectedBytes(m_arvore, m_rows[index]);
            {
                // In row order: a worker with a later row never takes the room an earlier one waits for.
                std::unique_lock lock(m_mutex);
                // A row is admitted only in row order (index == m_admitted), only while it is
                // fewer than kReadAhead rows past the last row taken, and only within the byte
                // budget. A file is always let in when nothing else is in flight, so one larger
                // than the budget still gets read. Example: with a 100 MB budget and an 80 MB file
                // in flight, a 30 MB file waits until done() gives back the 80 MB.
                m_changed.wait(lock, [&] {
                    return m_stopped || (index == m_admitted && index < m_taken + kReadAhead &&
                                         (m_inFlight == 0 || m_inFlight + size <= m_budget));
                });
                if (m_stopped)
                    return;
                m_sizes[index] = size;
                m_inFlight += size;
                ++m_admitted;
            }
            // The next row's worker may now be admitted.
            m_changed.notify_all();
            // The file is read outside the lock, so workers read in parallel.
            Extracted extracted = extract(m_arvore, m_rows[index], m_limits);
            {
                std::lock_guard lock(m_mutex);
                m_slots[index] = std::move(extracted);
            }
            // Wakes take(), which may be waiting for this slot.
            m_changed.notify_all();
        }
    }

    const std::filesystem::path& m_arvore;
    const std::vector<DocumentRow>& m_rows;
    const DocumentLimits m_limits;
    const std::size_t m_budget;
    // A slot holds a value only between a worker filling it and take() emptying it.
    std::vector<std::optional<Extracted>> m_slots;
    std::vector<std::size_t> m_sizes;
    // The sum of admitted sizes that done() has not yet given back.
    std::size_t m_inFlight = 0;
    // The count of rows admitted so far, which is also the index of the next row to admit.
    std::size_t m_admitted = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;
    // One past the last row taken; it bounds how far reading may run ahead.
    std::size_t m_taken = 0;
    bool m_stopped = false;
    std::vector<std::thread> m_workers;
};

// An explicit thread count wins; 0 means the hardware's count, at least 1. There are never more
// threads than rows, and one even for no rows: 8 threads over 3 rows gives 3.
unsigned threadCount(const IndexOptions& options, std::size_t documents) {
    unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(documents, 1)));
}

} // namespace

IndexCounts buildIndex(const std::filesystem::path& catalogueFile, const std::filesystem::path& arvore,
                       const IndexOptions& options) {
    const std::vector<DocumentRow> rows = documentRows(catalogueFile);
    // The writer opens only after the rows are read.
    IndexWriter writer(catalogueFile);
    IndexCounts counts;
    counts.documents = rows.size();
    {
        const DocumentLimits limits{options.maxDocumentBytes, options.maxDocumentTime};
        // The extraction's scope ends before commit, so every worker is joined before the new
        // index is merged.
        Extraction extraction(arvore, rows, threadCount(options, rows.size()), limits, options.readAheadBytes);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Extracted extracted = extraction.take(i);
            // A page the file cannot take makes the row a skip, and addDocument then writes
            // nothing of that document.
            if (extracted.text.read && !writer.addDocument(rows[i].id, rows[i].title, extracted.text.pages)) {
                extracted.text.read = false;
                extracted.text.failure = "its text is longer than the catalogue file takes";
            }
            // The pages' memory is released and the row's bytes are given back before the
            // callbacks run.
            extracted.text.pages.clear();
            extraction.done(i);
            if (extracted.text.read) {
                ++counts.indexed;
            } else {
                ++counts.skipped;
                if (options.warning)
                    options.warning("skipped " + extracted.file + ": " + extracted.text.failure);
            }
            // Progress counts every row taken, skipped ones included.
            if (options.progress)
                options.progress(i + 1, rows.size());
        }
    }
    writer.commit();
    // The page count is read from the writer after commit, while counts.documents holds every row,
    // read or not.
    counts.pages = writer.pages();
    return counts;
}

} // namespace qelm::fulltext
