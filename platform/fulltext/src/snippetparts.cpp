#include "snippetparts.h"

namespace qelm::fulltext {

std::vector<SnippetPart> snippetParts(std::string_view marked) {
    std::vector<SnippetPart> parts;
    bool matched = false;
    std::string run;
    auto flush = [&] {
        if (run.empty())
            return;
        // Two matched words in a row come marked apart; they read as one run.
        if (!parts.empty() && parts.back().matched == matched)
            parts.back().text += run;
        else
            parts.push_back({run, matched});
        run.clear();
    };
    for (char c : marked) {
        if (c == kMatchStart || c == kMatchEnd) {
            flush();
            matched = c == kMatchStart;
        } else {
            run += c;
        }
    }
    flush();
    return parts;
}

} // namespace qelm::fulltext
