/*
 * Reaches the unicode61 tokenizer of the connection's own FTS5 and creates one instance of it with
 * remove_diacritics 2. It then runs that instance over texts to collect their tokens. The method
 * table and the instance are held together in Tokenizer from construction to destruction.
 */
#include "wordtokens.h"

#include <sqlite/error.h>

namespace qelm::fulltext {

struct WordTokens::Tokenizer {
    fts5_tokenizer methods{};
    Fts5Tokenizer* instance = nullptr;
};

namespace {

fts5_api* fts5Of(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    // Binding a pointer of type "fts5_api_ptr" to SELECT fts5(?1) is how FTS5 hands out its API.
    // api stays null when FTS5 is missing or the statement fails.
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

int addToken(void* words, int, const char* token, int length, int, int) {
    // Called once per token. The token is copied by its length, so no terminator is needed.
    static_cast<std::vector<std::string>*>(words)->emplace_back(token, static_cast<std::size_t>(length));
    return SQLITE_OK;
}

} // namespace

WordTokens::WordTokens(sqlite3* db) : m_tokenizer(new Tokenizer) {
    fts5_api* api = fts5Of(db);
    void* context = nullptr;
    const char* arguments[] = {"remove_diacritics", "2"};
    if (!api || api->xFindTokenizer(api, "unicode61", &context, &m_tokenizer->methods) != SQLITE_OK ||
        m_tokenizer->methods.xCreate(context, arguments, 2, &m_tokenizer->instance) != SQLITE_OK) {
        // A constructor that throws runs no destructor, so the Tokenizer is freed here.
        delete m_tokenizer;
        throw sqlite::Error("SQLite without full-text search (FTS5)");
    }
}

WordTokens::~WordTokens() {
    m_tokenizer->methods.xDelete(m_tokenizer->instance);
    delete m_tokenizer;
}

std::vector<std::string> WordTokens::of(std::string_view text) const {
    std::vector<std::string> words;
    m_tokenizer->methods.xTokenize(m_tokenizer->instance, &words, FTS5_TOKENIZE_QUERY, text.data(),
                                   static_cast<int>(text.size()), addToken);
    return words;
}

} // namespace qelm::fulltext
