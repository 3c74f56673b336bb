#include <qelmcat/indexcommand.h>

#include <qelmcat/error.h>

#include <cli/options.h>
#include <fulltext/indexer.h>

#include <chrono>
#include <optional>

namespace qelm::qelmcat {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// "1200/35000 documentos", at most every kProgressInterval, so that a long run shows it
// is moving while a short one stays quiet.
class ProgressReport final {
public:
    explicit ProgressReport(std::ostream& errors) : m_errors(errors) {}

    void operator()(std::size_t done, std::size_t all) {
        auto now = std::chrono::steady_clock::now();
        if (now - m_last < kProgressInterval || done == all)
            return;
        m_last = now;
        m_errors << "indexando " << done << '/' << all << " documentos\n" << std::flush;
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
    if (!std::filesystem::is_regular_file(catalogue, error))
        throw CatalogueError("não há catálogo " + catalogue.string());
    if (!std::filesystem::is_directory(arvore, error))
        errors << "aviso: não há a pasta " << arvore.string() << ": todos os documentos ficam de fora\n";
    options.warning = [&errors](std::string_view message) { errors << "aviso: " << message << '\n'; };
    options.progress = ProgressReport(errors);
    fulltext::IndexCounts counts;
    try {
        counts = fulltext::buildIndex(catalogue, arvore, options);
    } catch (const sqlite::Error& failure) {
        throw CatalogueError("não foi possível gravar o índice: " + std::string(failure.what()) +
                             " (o índice anterior fica)");
    }
    out << "índice gravado em " << catalogue.string() << ": " << counts.indexed << " de " << counts.documents
        << (counts.documents == 1 ? " documento, " : " documentos, ") << counts.pages
        << (counts.pages == 1 ? " página" : " páginas") << ", " << counts.skipped << " de fora\n";
}

} // namespace

void indexCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    const cli::ParsedOptions given = cli::parseOptions(args, 1, {{"--max-mb"}, {"--max-seconds"}});
    cli::expectOperands(given, 1, "qelmcat index PASTA_DO_CD [--max-mb N] [--max-seconds N]");
    fulltext::IndexOptions options;
    if (std::optional<std::string> megabytes = given.value("--max-mb"))
        options.maxDocumentBytes = static_cast<std::size_t>(cli::wholeNumber("--max-mb", *megabytes, 1, 1 << 20)) << 20;
    if (std::optional<std::string> seconds = given.value("--max-seconds"))
        options.maxDocumentTime = std::chrono::seconds(cli::wholeNumber("--max-seconds", *seconds, 1, 86400));
    indexWith(given.operands()[0], out, errors, std::move(options));
}

void indexCd(const std::filesystem::path& cdDir, std::ostream& out, std::ostream& errors) {
    indexWith(cdDir, out, errors, {});
}

} // namespace qelm::qelmcat
