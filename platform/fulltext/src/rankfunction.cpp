/*
 * Ranks the page table's matches inside SQLite. registerRankFunction reaches FTS5's API through
 * fts5Interface and installs rank as an auxiliary function, which FTS5 calls for each matching
 * row. The first row of a query builds the phrase weights in queryWeights and keeps them as the
 * query's auxdata. Every later row of that query reuses them until FTS5 frees them with the query.
 */
#include "rankfunction.h"

// sqlite3.h declares FTS5's interface for auxiliary functions too.
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qelm::fulltext {

namespace {

constexpr double kK1 = 1.2;
constexpr double kColumnWeights[] = {10.0, 1.0}; // titulo, texto (codigo, descricao for the rows)
// How much another form of a word's stem counts beside the word itself.
constexpr double kStemWeight = 0.5;

// What every row of one query shares: the weight of each phrase.
struct QueryWeights {
    std::vector<double> idf;
    std::vector<char> kinds; // per phrase: 'e', 's' or 'n' (querytranslation.h); 'e' when not told
};

// Callback for xQueryPhrase: adds one, for each row holding the phrase, to the int64 that count
// points at.
int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
    ++*static_cast<sqlite3_int64*>(count);
    return SQLITE_OK;
}

QueryWeights* queryWeights(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_value* kinds, int& rc) {
    auto* weights = static_cast<QueryWeights*>(api->xGetAuxdata(fts, 0));
    if (weights)
        return weights;
    const int phrases = api->xPhraseCount(fts);
    auto owned = std::make_unique<QueryWeights>();
    owned->idf.assign(static_cast<std::size_t>(phrases), 1.0);
    owned->kinds.assign(static_cast<std::size_t>(phrases), 'e');
    if (kinds) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(kinds));
        for (int p = 0; text && p < phrases && text[p]; ++p)
            owned->kinds[static_cast<std::size_t>(p)] = text[p];
    }
    // With one phrase every idf stays 1.0, since it would scale every row's score alike. With
    // more, each phrase's idf is log((rows - hits + 0.5) / (hits + 0.5)): 100 rows and 10 hits
    // give log(90.5 / 10.5) ≈ 2.15. A phrase in half the rows or more gets 1e-6, so it still
    // counts a little.
    if (phrases > 1) {
        sqlite3_int64 rows = 0;
        rc = api->xRowCount(fts, &rows);
        for (int p = 0; p < phrases && rc == SQLITE_OK; ++p) {
            sqlite3_int64 hits = 0;
            rc = api->xQueryPhrase(fts, p, &hits, countRow);
            double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
            owned->idf[static_cast<std::size_t>(p)] = idf <= 0.0 ? 1e-6 : idf;
        }
    }
    if (rc != SQLITE_OK)
        return nullptr;
    weights = owned.release();
    // From here FTS5 owns the weights and deletes them through this lambda when the query ends.
    rc = api->xSetAuxdata(fts, weights, [](void* data) { delete static_cast<QueryWeights*>(data); });
    return rc == SQLITE_OK ? weights : nullptr;
}

void rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argumentCount,
          sqlite3_value** arguments) {
    int rc = SQLITE_OK;
    QueryWeights* weights = queryWeights(api, fts, argumentCount > 0 ? arguments[0] : nullptr, rc);
    int instances = 0;
    if (rc == SQLITE_OK)
        rc = api->xInstCount(fts, &instances);
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    std::vector<double> frequency(weights->idf.size(), 0.0);
    for (int i = 0; i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        // Instances in columns beyond the two weighted ones add nothing; a title hit adds 10, a
        // text hit 1.
        if (api->xInst(fts, i, &phrase, &column, &offset) == SQLITE_OK && column >= 0 && column < 2)
            frequency[static_cast<std::size_t>(phrase)] += kColumnWeights[column];
    }
    double score = 0.0;
    int exactFound = 0;
    for (std::size_t p = 0; p < frequency.size(); ++p) {
        const char kind = weights->kinds[p];
        if (kind == 'n' || frequency[p] == 0.0)
            continue;
        exactFound += kind == 'e' ? 1 : 0;
        // Saturating term: a phrase met once in the title and once in the text, with idf 1.0,
        // gives 11 × 2.2 / 12.2 ≈ 1.98. Kind 's' halves that, and 'n' phrases and absent ones were
        // skipped above.
        score +=
            (kind == 's' ? kStemWeight : 1.0) * weights->idf[p] * frequency[p] * (kK1 + 1.0) / (frequency[p] + kK1);
    }
    // Negated so that lower ranks better: one exact phrase found with that score gives
    // -1000001.98, which exactSteps reads back as 1.
    sqlite3_result_double(context, -(exactFound * kExactStep + score));
}

fts5_api* fts5Interface(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

int registerRankFunction(sqlite3* db) {
    fts5_api* api = fts5Interface(db);
    if (!api)
        return SQLITE_ERROR;
    return api->xCreateFunction(api, kRankFunction, nullptr, rank, nullptr);
}

} // namespace qelm::fulltext
