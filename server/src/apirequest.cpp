/*
 * Parses the target of an API request into its decoded path segments and query parameters, and
 * reads the paging parameters from them. The path after kApiPrefix is split on "/" and the query
 * on "&", and each piece is percent-decoded and must be well-formed UTF-8. The first bad piece
 * stops the parse and leaves its Portuguese message in request.error, which the caller answers in
 * place of the request.
 */
#include <server/apirequest.h>
#include <server/requesttarget.h>

#include <text/utf8.h>

#include <algorithm>
#include <charconv>

namespace qelm::server {

namespace {

// A name or value of the query: "+" a blank, "%XX" a byte; nullopt when it is no UTF-8 text.
std::optional<std::string> queryText(std::string_view encoded) {
    // "+" becomes a blank before the escapes are decoded, so an escaped plus stays a plus:
    // "a+b%2B" decodes to "a b+".
    std::string plus(encoded);
    std::replace(plus.begin(), plus.end(), '+', ' ');
    std::optional<std::string> decoded = percentDecode(plus);
    if (!decoded || !text::isWellFormedUtf8(*decoded))
        return std::nullopt;
    return decoded;
}

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    std::int64_t value = 0;
    // from_chars takes a leading "-" but no "+" or blank, and must use up the whole text, so "10x"
    // and " 5" are refused; a value outside int64 or outside minimum..maximum is refused too ("0"
    // fails a minimum of 1).
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

bool isApiTarget(std::string_view target) {
    // substr clips at the path's end, so a path shorter than the prefix simply does not match.
    return targetPath(target).substr(0, kApiPrefix.size()) == kApiPrefix;
}

std::optional<std::string_view> ApiRequest::param(std::string_view name) const {
    // The returned view points into the stored value, so it stays valid only while the request and
    // its parameters do.
    auto found = params.find(std::string(name));
    if (found == params.end())
        return std::nullopt;
    return std::string_view(found->second);
}

ApiRequest parseApiRequest(std::string_view target) {
    ApiRequest request;
    // A target that is too long is refused before any decoding is done.
    if (target.size() > kMaxTargetLength) {
        request.error = "endereço longo demais";
        return request;
    }
    // substr throws std::out_of_range when the path is shorter than kApiPrefix, so the target must
    // start with it, as isApiTarget checks.
    std::string_view path = targetPath(target).substr(kApiPrefix.size());
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        std::optional<std::string> decoded = percentDecode(segment);
        if (!decoded || !text::isWellFormedUtf8(*decoded)) {
            request.error = "endereço com caracteres inválidos";
            return request;
        }
        // Empty segments are dropped, so ".../servicos//X/" gives the same path as
        // ".../servicos/X".
        if (!decoded->empty())
            request.path.push_back(std::move(*decoded));
    }
    std::string_view query = targetQuery(target);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty pairs, as in "a=1&&b=2" or a trailing "&", are skipped.
        if (pair.empty())
            continue;
        // A pair without "=" is all name with an empty value: "q" sets q to "".
        const std::size_t equal = pair.find('=');
        std::optional<std::string> name = queryText(pair.substr(0, equal));
        std::optional<std::string> value =
            queryText(equal == std::string_view::npos ? std::string_view() : pair.substr(equal + 1));
        if (!name || !value) {
            request.error = "parâmetro com caracteres inválidos (o texto deve ser UTF-8, sem NUL)";
            return request;
        }
        request.params.emplace(std::move(*name), std::move(*value));
    }
    return request;
}

// A parameter that is absent keeps the default of ApiPaging. The first one present that is not a
// whole number in range fills error and gives nullopt, so "pagina=0" or "limite=abc" fails the
// whole request.
std::optional<ApiPaging> apiPaging(const ApiRequest& request, std::string& error) {
    ApiPaging paging;
    if (auto page = request.param("pagina")) {
        auto value = wholeNumber(*page, 1, ApiPaging::kMaxPage);
        if (!value) {
            error = "pagina deve ser um número inteiro de 1 a " + std::to_string(ApiPaging::kMaxPage);
            return std::nullopt;
        }
        paging.page = *value;
    }
    if (auto limit = request.param("limite")) {
        auto value = wholeNumber(*limit, 1, ApiPaging::kMaxLimit);
        if (!value) {
            error = "limite deve ser um número inteiro de 1 a " + std::to_string(ApiPaging::kMaxLimit);
            return std::nullopt;
        }
        paging.limit = *value;
    }
    return paging;
}

} // namespace qelm::server
