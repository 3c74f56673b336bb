#include "indextables.h"

namespace qelm::fulltext {

std::string createTablesSql(std::string_view pagesName, std::string_view titlesName) {
    const std::string pages(pagesName), titles(titlesName);
    // unicode61 folds case and, with remove_diacritics 2, every accent: "acao" finds "ação".
    const std::string tokenizer = "tokenize = 'unicode61 remove_diacritics 2'";
    return "CREATE VIRTUAL TABLE " + pages + " USING fts5(titulo, texto, " + tokenizer + ", prefix = '2 3');\n" +
           "INSERT INTO " + pages + " (" + pages + ", rank) VALUES ('rank', 'bm25(10.0, 1.0)');\n" +
           "CREATE VIRTUAL TABLE " + titles + " USING fts5(titulo, " + tokenizer + ");\n";
}

std::string documentFile(std::string_view caminho, std::string_view nome) {
    std::string file(caminho);
    if (!file.empty() && file.back() != '/')
        file += '/';
    file += nome;
    return file;
}

} // namespace qelm::fulltext
