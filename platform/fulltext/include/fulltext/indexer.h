#pragma once

// Building the full-text index of a CD: every document of the catalogue's `arquivos`
// rows, read below the CD's arvore/ folder, written into the catalogue file.

#include <fulltext/indexwriter.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qelm::fulltext {

struct IndexOptions {
    // Threads that read documents (0: one per processor); one more writes the index.
    unsigned threads = 0;
    // A document file larger than this, or one whose text takes longer than this to read
    // (looked at after each page of a PDF), is skipped with a warning.
    std::size_t maxDocumentBytes = std::size_t{256} << 20;
    std::chrono::milliseconds maxDocumentTime = std::chrono::seconds(60);
    // The bytes of the documents read ahead of the writer, at most (their file sizes; a
    // document larger than this is read when nothing else is held).
    std::size_t readAheadBytes = std::size_t{128} << 20;
    // A document that is skipped, named with its path below arvore/ and the reason.
    std::function<void(std::string_view message)> warning;
    // Documents done out of all, after each document. Throwing from it stops the run.
    std::function<void(std::size_t done, std::size_t all)> progress;
};

struct IndexCounts {
    std::size_t documents = 0; // rows of arquivos
    std::size_t indexed = 0;   // documents whose text is in the index
    std::size_t skipped = 0;   // documents left out with a warning
    std::int64_t pages = 0;    // pages in the index
};

// Reads the documents of catalogueFile's `arquivos` (caminho + nome below arvore) and puts
// a new index of their text in place of the catalogue's earlier one. A document that
// cannot be read (missing, not a regular file, damaged, of another type, a path or a
// symbolic link that leaves arvore, over a limit above or over the catalogue file's
// limit for a text, a number the index cannot hold, too little memory to read it) is
// skipped with a warning. When the index cannot be written this throws
// (qelm::sqlite::Error) and the earlier index stays as it was; so it does when progress throws.
IndexCounts buildIndex(const std::filesystem::path& catalogueFile, const std::filesystem::path& arvore,
                       const IndexOptions& options = {});

} // namespace qelm::fulltext
