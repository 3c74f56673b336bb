#include "indextables.h"

namespace qelm::fulltext {

std::string createTablesSql(const TableNames& names) {
    const std::string pages(names.pages), titles(names.titles), items(names.items), forms(names.forms);
    // unicode61 folds case and, with remove_diacritics 2, every accent: "acao" finds "ação".
    const std::string tokenizer = "tokenize = 'unicode61 remove_diacritics 2'";
    // Prefixes of two to four characters, the ones that match the most words while a word is
    // typed, have index entries of their own instead of the merge of every word they begin.
    // The rows' table keeps those of two characters only (the suggestions' first ones) and no
    // column sizes (the rank reads none): the index stays within 1.3 times its size without them.
    return "CREATE VIRTUAL TABLE " + pages + " USING fts5(titulo, texto, " + tokenizer + ", prefix = '2 3 4');\n" +
           "INSERT INTO " + pages + " (" + pages + ", rank) VALUES ('rank', 'bm25(10.0, 1.0)');\n" +
           "CREATE VIRTUAL TABLE " + titles + " USING fts5(titulo, " + tokenizer + ");\n" + "CREATE VIRTUAL TABLE " +
           items + " USING fts5(codigo, descricao, unidade UNINDEXED, preco UNINDEXED, " + "tipo UNINDEXED, " +
           tokenizer + ", prefix = '2', columnsize = 0);\n" + "CREATE TABLE " + forms +
           " (radical TEXT NOT NULL, forma TEXT NOT NULL, PRIMARY KEY (radical, forma)) WITHOUT ROWID;\n";
}

std::string documentFile(std::string_view caminho, std::string_view nome) {
    std::string file(caminho);
    if (!file.empty() && file.back() != '/')
        file += '/';
    file += nome;
    return file;
}

} // namespace qelm::fulltext
