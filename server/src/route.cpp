#include <server/fulltextpage.h>
#include <server/requesttarget.h>
#include <server/route.h>
#include <server/shellpage.h>

#include <viewer/addressclassifier.h>

namespace qelm::server {

namespace {

using Kind = viewer::AddressAction::Kind;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after the last "/" of an address, as the viewer's support class gives it.
std::string lastSegment(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the page of an action costs.
Effort effortOf(const viewer::AddressAction& action) {
    switch (action.kind) {
    case Kind::MaterialsTable:
        // Levels 1 to 3 read one group by its code's prefix; level 0 reads the whole materials table.
        return action.second == "1" || action.second == "2" || action.second == "3" ? Effort::Light : Effort::Heavy;
    case Kind::PriceTable:
        return Effort::Light;
    case Kind::MaterialsIndex:
        return Effort::Heavy;
    case Kind::ServiceSearch:
    case Kind::MaterialsSearch:
        return Effort::Search;
    }
    return Effort::Heavy;
}

// Whether the navigation handlers turn the address into a page, and what that page costs. The
// page that counts is the last one asked for: the viewer's browser ends on it.
bool handledAddress(std::string_view target, Effort& effort) {
    if (viewer::isUntitledFrame(target, lastSegment))
        return false;
    std::vector<viewer::AddressAction> actions = viewer::classifyBeforeNavigate(target);
    if (actions.empty())
        actions = viewer::classifyNavigateComplete(target);
    if (actions.empty())
        return false;
    effort = effortOf(actions.back());
    return true;
}

Route decoded(Route::Kind kind, std::string_view encoded) {
    std::optional<std::string> text = percentDecode(encoded);
    if (!text)
        return {Route::Kind::BadRequest, {}};
    return {kind, std::move(*text)};
}

} // namespace

bool isFullTextTarget(std::string_view target) {
    return targetPath(target) == kFullTextPath;
}

Route routeOf(std::string_view target) {
    if (isFullTextTarget(target))
        return {Route::Kind::FullText, std::string(targetQuery(target)), Effort::Search};
    std::string_view path = targetPath(target);
    if (startsWith(path, kBranchPrefix))
        return decoded(Route::Kind::Branch, path.substr(kBranchPrefix.size()));
    if (startsWith(path, kOwnPrefix))
        return decoded(Route::Kind::OwnFile, path.substr(kOwnPrefix.size()));
    if (startsWith(path, kClickPrefix))
        return decoded(Route::Kind::Click, path.substr(kClickPrefix.size()));
    Effort effort = Effort::Light;
    if (handledAddress(target, effort))
        return {Route::Kind::Address, std::string(target), effort};
    if (path == "/")
        return {Route::Kind::Shell, {}};
    if (path == "/sm.html")
        return {Route::Kind::SearchPage, {}};
    if (path == "/tm.html")
        return {Route::Kind::MaterialsIndex, {}};
    // The two files browsers and crawlers ask every site for are the server's own.
    if (path == "/favicon.ico" || path == "/robots.txt")
        return {Route::Kind::OwnFile, std::string(path.substr(1))};
    return decoded(Route::Kind::CdFile, path);
}

} // namespace qelm::server
