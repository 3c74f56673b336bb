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

// Whether the navigation handlers turn the address into a page, and whether that page is a search.
bool handledAddress(std::string_view target, bool& search) {
    if (viewer::isUntitledFrame(target, lastSegment))
        return false;
    if (!viewer::classifyBeforeNavigate(target).empty())
        return true;
    std::vector<viewer::AddressAction> actions = viewer::classifyNavigateComplete(target);
    if (actions.empty())
        return false;
    Kind last = actions.back().kind;
    search = last == Kind::ServiceSearch || last == Kind::MaterialsSearch;
    return true;
}

Route decoded(Route::Kind kind, std::string_view encoded) {
    std::optional<std::string> text = percentDecode(encoded);
    if (!text)
        return {Route::Kind::BadRequest, {}};
    return {kind, std::move(*text)};
}

} // namespace

Route routeOf(std::string_view target) {
    std::string_view path = targetPath(target);
    if (startsWith(path, kBranchPrefix))
        return decoded(Route::Kind::Branch, path.substr(kBranchPrefix.size()));
    if (startsWith(path, kOwnPrefix))
        return decoded(Route::Kind::OwnFile, path.substr(kOwnPrefix.size()));
    if (startsWith(path, kClickPrefix))
        return decoded(Route::Kind::Click, path.substr(kClickPrefix.size()));
    bool search = false;
    if (handledAddress(target, search))
        return {Route::Kind::Address, std::string(target), search};
    if (path == "/")
        return {Route::Kind::Shell, {}};
    if (path == "/sm.html")
        return {Route::Kind::SearchPage, {}};
    if (path == "/tm.html")
        return {Route::Kind::MaterialsIndex, {}};
    return decoded(Route::Kind::CdFile, path);
}

} // namespace qelm::server
