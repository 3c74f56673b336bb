#include <qelmcat/indexcommand.h>

#include <qelmcat/error.h>

#include <fulltext/indexer.h>

#include <chrono>

namespace qelm::qelmcat {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// "1200/35000 documents", at most every kProgressInterval, so that a long run shows it
// is moving while a short one stays quiet.
class ProgressReport final {
public:
    explicit ProgressReport(std::ostream& errors) : m_errors(errors) {}

    void operator()(std::size_t done, std::size_t all) {
        auto now = std::chrono::steady_clock::now();
        if (now - m_last < kProgressInterval || done == all)
            return;
        m_last = now;
        m_errors << "qelmcat: indexing " << done << '/' << all << " documents\n" << std::flush;
    }

private:
    std::ostream& m_errors;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace

void indexCd(const std::filesystem::path& cdDir, std::ostream& out, std::ostream& errors) {
    const std::filesystem::path catalogue = cdDir / "dbqelmcd.swd";
    const std::filesystem::path arvore = cdDir / "arvore";
    std::error_code error;
    if (!std::filesystem::is_regular_file(catalogue, error))
        throw CatalogueError("no catalogue " + catalogue.string());
    if (!std::filesystem::is_directory(arvore, error))
        errors << "qelmcat: warning: no folder " << arvore.string() << ": every document is skipped\n";
    fulltext::IndexOptions options;
    options.warning = [&errors](std::string_view message) { errors << "qelmcat: warning: " << message << '\n'; };
    options.progress = ProgressReport(errors);
    fulltext::IndexCounts counts;
    try {
        counts = fulltext::buildIndex(catalogue, arvore, options);
    } catch (const sqlite::Error& failure) {
        throw CatalogueError("cannot write the index: " + std::string(failure.what()) + " (the earlier index is kept)");
    }
    out << "index written to " << catalogue.string() << ": " << counts.indexed << " of " << counts.documents
        << (counts.documents == 1 ? " document, " : " documents, ") << counts.pages
        << (counts.pages == 1 ? " page" : " pages") << ", " << counts.skipped << " skipped\n";
}

} // namespace qelm::qelmcat
