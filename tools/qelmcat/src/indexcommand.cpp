/*
 * Builds the full-text search index of a CD folder's catalogue from the documents under its arvore
 * folder. indexCommand reads optional size and time limits, and indexCd uses IndexOptions'
 * defaults. Both go through indexWith, which checks the two paths, routes warnings and throttled
 * progress to the error stream, runs fulltext::buildIndex and prints the counts. A sqlite::Error
 * from the build becomes a CatalogueError.
 */
#include <qelmcat/indexcommand.h>

#include <qelmcat/error.h>

#include <fulltext/indexer.h>

#include <charconv>
#include <chrono>

namespace qelm::qelmcat {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// "1200/35000 documents", at most every kProgressInterval, so that a long run shows it
// is moving while a short one stays quiet.
class ProgressReport final {
public:
    explicit ProgressReport(std::ostream& errors) : m_errors(errors) {}

    // Nothing is printed until kProgressInterval has passed since the last report, or since
    // construction for the first one. The final call, where done equals all, is skipped as well,
    // because the summary line follows.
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

void indexWith(const std::filesystem::path& cdDir, std::ostream& out, std::ostream& errors,
               fulltext::IndexOptions options) {
    const std::filesystem::path catalogue = cdDir / "dbqelmcd.swd";
    const std::filesystem::path arvore = cdDir / "arvore";
    std::error_code error;
    // With the error_code form, a failed status check reads as "not a file" instead of throwing.
    if (!std::filesystem::is_regular_file(catalogue, error))
        throw CatalogueError("no catalogue " + catalogue.string());
    // A missing arvore is only a warning: the index is still built, with every document skipped.
    if (!std::filesystem::is_directory(arvore, error))
        errors << "qelmcat: warning: no folder " << arvore.string() << ": every document is skipped\n";
    // errors is captured by reference; it outlives options, which is local to this call.
    options.warning = [&errors](std::string_view message) { errors << "qelmcat: warning: " << message << '\n'; };
    options.progress = ProgressReport(errors);
    fulltext::IndexCounts counts;
    try {
        counts = fulltext::buildIndex(catalogue, arvore, options);
    } catch (const sqlite::Error& failure) {
        throw CatalogueError("cannot write the index: " + std::string(failure.what()) + " (the earlier index is kept)");
    }
    // Singular and plural are chosen by count, so 1 gives "1 document" and 2 gives "2 documents".
    out << "index written to " << catalogue.string() << ": " << counts.indexed << " of " << counts.documents
        << (counts.documents == 1 ? " document, " : " documents, ") << counts.pages
        << (counts.pages == 1 ? " page" : " pages") << ", " << counts.skipped << " skipped\n";
}

// A whole number from 1 to most, for an option of the command line.
std::size_t optionValue(const std::string& option, const std::string& text, std::size_t most) {
    // The whole text must be digits. "12abc" stops early and fails the end check, a leading sign
    // or space fails the parse, an overflow gives an error code, and "0" fails the range check.
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
        throw CatalogueError(option + " wants a whole number from 1 to " + std::to_string(most) + ", not \"" + text +
                             "\"");
    return value;
}

} // namespace

void indexCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    // args[0] is the command and args[1] CD_DIR, followed by name and value pairs, so the size
    // must be even; {index, dir, --max-mb, 5} has four entries.
    if (args.size() < 2 || args.size() % 2 != 0)
        throw CatalogueError("index takes CD_DIR and optionally --max-mb N and --max-seconds N");
    fulltext::IndexOptions options;
    for (std::size_t i = 2; i < args.size(); i += 2) {
        // Megabytes become bytes by shifting 20 places, so 5 gives 5242880; the largest value
        // allowed, 1 << 20, gives 2^40 bytes. A repeated option keeps its last value.
        if (args[i] == "--max-mb")
            options.maxDocumentBytes = optionValue(args[i], args[i + 1], 1 << 20) << 20;
        else if (args[i] == "--max-seconds")
            options.maxDocumentTime = std::chrono::seconds(optionValue(args[i], args[i + 1], 86400));
        else
            throw CatalogueError("unknown option " + args[i]);
    }
    indexWith(args[1], out, errors, std::move(options));
}

void indexCd(const std::filesystem::path& cdDir, std::ostream& out, std::ostream& errors) {
    // No limits are set here, so IndexOptions' defaults apply.
    indexWith(cdDir, out, errors, {});
}

} // namespace qelm::qelmcat
