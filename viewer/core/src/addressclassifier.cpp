/*
 * Sorts the addresses a page navigates to into AddressAction values. classifyBeforeNavigate
 * catches the "?n" form that asks for a materials table. classifyNavigateComplete turns "*" and
 * "#" addresses into price-table and materials-index actions; it reads the query of sm.html as a
 * service search and the query of any other address as a materials search. Query pairs are read by
 * position, by splitting at "=" and "&". isUntitledFrame tests an address's file name with a
 * splitter the caller supplies.
 */
#include <viewer/addressclassifier.h>
#include <viewer/text.h>

#include <shell/folders.h>
#include <text/lettercase.h>

namespace qelm::viewer {

namespace {

constexpr auto npos = std::string_view::npos;

// Length of the UTF-8 character starting at s[i] (1 for a stray byte).
std::size_t charLength(std::string_view s, std::size_t i) {
    return text::left(s.substr(i), 1).size();
}

// Returns everything past pos, or the whole of s when pos is npos, so an address with no "?" is
// read as if it were all query.
std::string_view after(std::string_view s, std::size_t pos) {
    return pos == npos ? s : s.substr(pos + 1);
}

// The value of the first name=value pair of q, read only when an "&" follows it.
std::string pairValue(std::string_view q) {
    std::size_t equal = q.find('=');
    std::size_t amp = q.find('&');
    // For "a=5&b=6" this gives "5". Both "a=5" with no "&" and "&a=5", where the "&" comes first,
    // give empty.
    if (equal == npos || amp == npos || amp < equal)
        return {};
    return std::string(q.substr(equal + 1, amp - equal - 1));
}

AddressAction serviceSearch(std::string_view url) {
    std::string_view q = after(url, url.find('?'));
    std::string value = pairValue(q);
    std::size_t equal = q.find('=');
    // Only a first pair named desc_servico puts its value in the description slot. Any other first
    // name, e.g. "c=X1&", fills the code slot.
    bool words = equal != npos && q.find('&') != npos && q.substr(0, equal) == "desc_servico";
    return words ? AddressAction{AddressAction::Kind::ServiceSearch, {}, value, {}}
                 : AddressAction{AddressAction::Kind::ServiceSearch, value, {}, {}};
}

std::vector<AddressAction> materialsSearch(std::string_view url) {
    std::string_view q = after(url, url.find('?'));
    std::string values[3];
    for (int i = 0; i < 3; ++i) {
        values[i] = pairValue(q);
        // Each pair needs an "&" after it, so the third value is read only when the address ends
        // its third pair with one.
        if (i < 2)
            q = after(q, q.find('&'));
    }
    if (values[0].empty() && values[1].empty())
        return {};
    return {{AddressAction::Kind::MaterialsSearch, values[0], values[1], values[2]}};
}

} // namespace

bool isUntitledFrame(std::string_view url, const std::function<std::string(const std::string&)>& stripPathFile) {
    // Addresses come with either separator; the support class splits at this platform's own.
    std::string path(url);
    for (char& c : path)
        if (c == '/' || c == '\\')
            c = shell::kDirSep;
    return qelm::text::equalsIgnoringAsciiCase(stripPathFile(path), "UNTITLEDFRAME-3");
}

std::vector<AddressAction> classifyBeforeNavigate(std::string_view url) {
    std::size_t question = url.find('?');
    std::size_t levelMark = url.find("?n");
    if (question == npos || levelMark == npos)
        return {};
    std::string code;
    // The code is the text between the first "?" and "?n". It is empty when "?n" is itself the
    // first "?". For "x.html?MP01?n=3" the code is "MP01" and the level is "3".
    if (levelMark > question)
        code = url.substr(question + 1, levelMark - question - 1);
    // The level is the character after "?n" and whatever character follows it.
    std::string level;
    std::size_t skipped = levelMark + 2;
    if (skipped < url.size()) {
        std::size_t at = skipped + charLength(url, skipped);
        if (at < url.size())
            level = std::string(url.substr(at, charLength(url, at)));
    }
    return {{AddressAction::Kind::MaterialsTable, code, level, {}}};
}

std::vector<AddressAction> classifyNavigateComplete(std::string_view url) {
    std::vector<AddressAction> actions;
    std::string_view page;
    std::size_t question = url.find('?');
    if (question != npos) {
        std::string_view before = url.substr(0, question);
        page = after(before, before.rfind('/'));
    } else if (std::size_t star = url.find('*'); star != npos) {
        actions.push_back({AddressAction::Kind::PriceTable, std::string(url.substr(star + 1)), {}, {}});
    } else if (url.find('#') != npos) {
        actions.push_back({AddressAction::Kind::MaterialsIndex, {}, {}, {}});
    }
    // Every other address is also tried as a materials search. One with no pair followed by "&",
    // such as "*MP01", adds nothing there.
    if (page == "sm.html") {
        actions.push_back(serviceSearch(url));
    } else {
        for (AddressAction& action : materialsSearch(url))
            actions.push_back(std::move(action));
    }
    return actions;
}

} // namespace qelm::viewer
