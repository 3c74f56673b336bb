#pragma once

// The index's tables inside the catalogue file, shared by the writer and the reader.
//
// busca_paginas: FTS5, one row per page of a document, columns titulo (the document's
//   title, so that words of the title and of the page together match) and texto (the
//   page's text). Its rowid carries the document and the page: ID * 2^20 + page.
// busca_titulos: FTS5, one row per indexed document, rowid = arquivos.ID, column titulo:
//   tells the documents whose title holds every word of a query.

#include <cstdint>
#include <string>
#include <string_view>

namespace qelm::fulltext {

inline constexpr std::string_view kPagesTable = "busca_paginas";
inline constexpr std::string_view kTitlesTable = "busca_titulos";

inline constexpr int kPageBits = 20;
inline constexpr int kMaxPages = (1 << kPageBits) - 1;
// Document numbers whose page rowids fit in 64 bits.
inline constexpr std::int64_t kMaxDocumentId = (std::int64_t{1} << (62 - kPageBits)) - 1;

inline std::int64_t pageRowId(std::int64_t documentId, int page) {
    return documentId * (std::int64_t{1} << kPageBits) + page;
}

// The statements that create the two tables under the given names. Titles weigh ten
// times the page text in bm25, the rank every query orders by.
std::string createTablesSql(std::string_view pagesName, std::string_view titlesName);

// The file of a document relative to arvore/: its folder caminho (ending in "/", added
// when missing) and its name.
std::string documentFile(std::string_view caminho, std::string_view nome);

} // namespace qelm::fulltext
