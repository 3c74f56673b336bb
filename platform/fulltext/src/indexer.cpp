#include <fulltext/indexer.h>

#include "documentpath.h"
#include "documenttext.h"

#include <sqlite/connection.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

// Documents read ahead of the writer, at most: bounds the text held in memory.
constexpr std::size_t kReadAhead = 64;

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

Extracted extract(const std::filesystem::path& arvore, const DocumentRow& row) {
    std::optional<std::string> file = documentPathInside(row.caminho, row.nome);
    if (!file) {
        Extracted result{{}, row.caminho + row.nome};
        result.text.failure = "its path leaves the arvore folder";
        return result;
    }
    return {documentText(arvore / *file), *file};
}

// Worker threads read the documents in turn; the caller takes them in the rows' order.
class Extraction final {
public:
    Extraction(const std::filesystem::path& arvore, const std::vector<DocumentRow>& rows, unsigned threads)
        : m_arvore(arvore), m_rows(rows), m_slots(rows.size()) {
        for (unsigned t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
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
        lock.unlock();
        m_changed.notify_all();
        return result;
    }

private:
    void work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock,
                               [&] { return m_stopped || m_next >= m_rows.size() || m_next < m_taken + kReadAhead; });
                if (m_stopped || m_next >= m_rows.size())
                    return;
                index = m_next++;
            }
            Extracted extracted = extract(m_arvore, m_rows[index]);
            {
                std::lock_guard lock(m_mutex);
                m_slots[index] = std::move(extracted);
            }
            m_changed.notify_all();
        }
    }

    const std::filesystem::path& m_arvore;
    const std::vector<DocumentRow>& m_rows;
    std::vector<std::optional<Extracted>> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    bool m_stopped = false;
    std::vector<std::thread> m_workers;
};

unsigned threadCount(const IndexOptions& options, std::size_t documents) {
    unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(documents, 1)));
}

} // namespace

IndexCounts buildIndex(const std::filesystem::path& catalogueFile, const std::filesystem::path& arvore,
                       const IndexOptions& options) {
    const std::vector<DocumentRow> rows = documentRows(catalogueFile);
    IndexWriter writer(catalogueFile);
    IndexCounts counts;
    counts.documents = rows.size();
    {
        Extraction extraction(arvore, rows, threadCount(options, rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Extracted extracted = extraction.take(i);
            if (extracted.text.read) {
                writer.addDocument(rows[i].id, rows[i].title, extracted.text.pages);
                ++counts.indexed;
            } else {
                ++counts.skipped;
                if (options.warning)
                    options.warning("skipped " + extracted.file + ": " + extracted.text.failure);
            }
            if (options.progress)
                options.progress(i + 1, rows.size());
        }
    }
    writer.commit();
    counts.pages = writer.pages();
    return counts;
}

} // namespace qelm::fulltext
