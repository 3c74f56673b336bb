/*
 * Builds the paragraphs of a sample document from BodyTexts, the same paragraphs on every run for
 * the same document. The code, or the title when the code is empty, is hashed once. Different bit
 * ranges of that hash pick the opening, the group paragraphs, a general paragraph and the closing.
 * Each chosen paragraph has "{assunto}" replaced by the subject.
 */
#include "documentbody.h"

#include <cstdint>

namespace qelm::qelmcat {

namespace {

// FNV-1a: a fixed spread of the code, so that every run chooses the same paragraphs.
std::uint64_t spread(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

const std::vector<std::string>& listOr(const std::map<std::string, std::vector<std::string>, std::less<>>& lists,
                                       std::string_view key, const std::vector<std::string>& fallback) {
    auto found = lists.find(key);
    // A missing key and an empty list both give the fallback, so openings and closings come back
    // empty and are tested before use.
    return found == lists.end() || found->second.empty() ? fallback : found->second;
}

std::string withSubject(std::string paragraph, const std::string& subject) {
    constexpr std::string_view kPlaceholder = "{assunto}";
    for (std::size_t at = paragraph.find(kPlaceholder); at != std::string::npos;
         at = paragraph.find(kPlaceholder, at + subject.size()))
        paragraph.replace(at, kPlaceholder.size(), subject);
    return paragraph;
}

} // namespace

DocumentBody documentBody(const BodyTexts& texts, const DocumentPlace& place) {
    const std::uint64_t hash = spread(place.code.empty() ? place.title : place.code);
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& openings = listOr(texts.openings, place.tipo, kNone);
    const std::vector<std::string>& closings = listOr(texts.closings, place.tipo, kNone);
    // The group's list falls back to the general texts; pick divides by the list's size, so this
    // list and texts.general must hold paragraphs.
    const std::vector<std::string>& group = listOr(texts.groupTexts, place.groupCode, texts.general);
    const std::vector<std::string>& own = listOr(texts.documentTexts, place.code, kNone);

    auto pick = [&](const std::vector<std::string>& list, unsigned shift, std::size_t offset = 0) {
        // With shift 8 and offsets 0, 1 and 2, a document takes consecutive entries of the group
        // list, wrapping around; a list shorter than three repeats some.
        return withSubject(list[((hash >> shift) + offset) % list.size()], place.subject);
    };
    const bool drawing = place.tipo == "DP";
    // Drawings always take one page, since neither ET, MD nor the one-in-four hash case applies to
    // them.
    const bool twoPages = place.tipo == "ET" || place.tipo == "MD" || (!drawing && hash % 4 == 0);

    DocumentBody pages(twoPages ? 2 : 1);
    if (!openings.empty())
        pages[0].push_back(pick(openings, 0));
    pages[0].push_back(pick(group, 8));
    if (!drawing)
        pages[0].push_back(pick(group, 8, 1));
    // With one page, last is pages[0], so the document's own paragraphs and the closing follow the
    // first page's paragraphs. pages is not resized after this, so the reference stays valid.
    std::vector<std::string>& last = pages.back();
    if (twoPages) {
        last.push_back(pick(group, 8, 2));
        last.push_back(pick(texts.general, 16));
    }
    for (const std::string& paragraph : own)
        last.push_back(withSubject(paragraph, place.subject));
    if (!closings.empty())
        last.push_back(pick(closings, 24));
    return pages;
}

} // namespace qelm::qelmcat
