#pragma once

// The index's tables inside the catalogue file, shared by the writer and the reader.
//
// busca_paginas: FTS5, one row per page of a document, columns titulo (the document's
//   title, so that words of the title and of the page together match) and texto (the
//   page's text). Its rowid carries the document and the page: ID * 2^20 + page.
// busca_titulos: FTS5, one row per indexed document, rowid = arquivos.ID, column titulo:
//   tells the documents whose title holds every word of a query.
// busca_itens: FTS5, one row per row of tabela_precos (tipo 'S') and of tabela_materiais
//   (tipo 'M'), columns codigo and descricao (servicos / material) searched, unidade, preco and
//   tipo only kept: a hit on a row needs no other table.
// busca_formas: the words of the index (of busca_paginas and busca_itens) with their
//   Portuguese stems: a query's word also finds the other words of its stem.

#include <cstdint>
#include <string>
#include <string_view>

namespace qelm::fulltext {

inline constexpr std::string_view kPagesTable = "busca_paginas";
inline constexpr std::string_view kTitlesTable = "busca_titulos";
inline constexpr std::string_view kItemsTable = "busca_itens";
inline constexpr std::string_view kFormsTable = "busca_formas";

// busca_itens.tipo
inline constexpr std::string_view kServiceRow = "S";
inline constexpr std::string_view kMaterialRow = "M";
// busca_itens.rowid: the price rows from 1, the materials rows from here, each in code order, so
// that a search tells a row's kind without reading it.
inline constexpr std::int64_t kFirstMaterialRow = std::int64_t{1} << 40;

inline constexpr int kPageBits = 20;
inline constexpr int kMaxPages = (1 << kPageBits) - 1;
// Document numbers whose page rowids fit in 64 bits.
inline constexpr std::int64_t kMaxDocumentId = (std::int64_t{1} << (62 - kPageBits)) - 1;

inline std::int64_t pageRowId(std::int64_t documentId, int page) {
    return documentId * (std::int64_t{1} << kPageBits) + page;
}

// The document and the page of a page row (an arithmetic shift, as SQLite's >> is).
inline std::int64_t documentOf(std::int64_t rowId) {
    return rowId >> kPageBits;
}
inline int pageOf(std::int64_t rowId) {
    return static_cast<int>(rowId & kMaxPages);
}

// The statements that create the tables under the given names. Titles weigh ten times the
// page text in bm25, the rank every query orders by.
struct TableNames {
    std::string_view pages, titles, items, forms;
};
std::string createTablesSql(const TableNames& names);

// The file of a document relative to arvore/: its folder caminho (ending in "/", added
// when missing) and its name.
std::string documentFile(std::string_view caminho, std::string_view nome);

} // namespace qelm::fulltext
