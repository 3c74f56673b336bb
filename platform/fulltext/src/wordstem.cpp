/*
 * Gives the Portuguese libstemmer stem of a folded word, itself folded again. Endings the stemmer
 * knows only in accented form get their accents back first. Afterwards withoutAccents removes just
 * those accents, so the stem matches the folded text of the index.
 */
#include "wordstem.h"

#include <libstemmer.h>

#include <memory>
#include <new>

namespace qelm::fulltext {

namespace {

struct StemmerDeleter {
    void operator()(sb_stemmer* stemmer) const { sb_stemmer_delete(stemmer); }
};

// A stemmer keeps its state between calls: one per thread.
sb_stemmer* portugueseStemmer() {
    // Each thread creates its stemmer on first use and frees it through StemmerDeleter when the
    // thread exits. If creation fails, every later call on that thread throws.
    thread_local std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer(sb_stemmer_new("portuguese", "UTF_8"));
    if (!stemmer)
        throw std::bad_alloc();
    return stemmer.get();
}

bool endsWith(const std::string& word, std::string_view ending) {
    return word.size() >= ending.size() && word.compare(word.size() - ending.size(), ending.size(), ending) == 0;
}

void replaceEnding(std::string& word, std::size_t length, std::string_view by) {
    word.replace(word.size() - length, length, by);
}

// The accents of the endings the stemmer looks for.
std::string withAccentedEnding(std::string_view foldedWord) {
    std::string word(foldedWord);
    // The plural is reduced first, then the accent is added back: "impermeabilizacoes" becomes
    // "impermeabilizacao" and then "impermeabilização", while "paes" becomes "pao" and then "pão".
    if (endsWith(word, "oes") || endsWith(word, "aes"))
        replaceEnding(word, 3, "ao");
    if (endsWith(word, "cao"))
        replaceEnding(word, 3, "ção");
    else if (endsWith(word, "ao"))
        replaceEnding(word, 2, "ão");
    return word;
}

// The accents withAccentedEnding() may have put in, taken out again.
std::string withoutAccents(std::string_view stem) {
    std::string folded;
    // ç, ã and õ are two bytes each in UTF-8; the extra ++at skips the second byte. Every other
    // byte is copied as it is.
    for (std::size_t at = 0; at < stem.size(); ++at) {
        const std::string_view rest = stem.substr(at);
        if (rest.starts_with("ç")) {
            folded += 'c';
            ++at;
        } else if (rest.starts_with("ã")) {
            folded += 'a';
            ++at;
        } else if (rest.starts_with("õ")) {
            folded += 'o';
            ++at;
        } else {
            folded += stem[at];
        }
    }
    return folded;
}

} // namespace

std::string stemOf(std::string_view foldedWord) {
    if (foldedWord.empty())
        return {};
    const std::string word = withAccentedEnding(foldedWord);
    sb_stemmer* stemmer = portugueseStemmer();
    const sb_symbol* stem =
        sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()), static_cast<int>(word.size()));
    // A null stem signals failure. The length is taken from sb_stemmer_length rather than by
    // searching for a terminator.
    if (!stem)
        throw std::bad_alloc();
    return withoutAccents(
        std::string_view(reinterpret_cast<const char*>(stem), static_cast<std::size_t>(sb_stemmer_length(stemmer))));
}

} // namespace qelm::fulltext
