#include <server/contentpolicy.h>

#include <text/windows1252.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <regex>
#include <set>

namespace qelm::server {

namespace {

// The print link of the price and materials pages: a javascript: address, which a browser checks
// like an event handler. Both spellings are given, for browsers that hash the address with or
// without its scheme.
constexpr std::string_view kPrintLink = "javascript:parent.print();";

// Loads only from the server itself; no plugins, no <base> elsewhere, forms only to the server.
constexpr std::string_view kCommon = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
                                     "object-src 'none'; base-uri 'none'; form-action 'self'";

// The inline scripts (without src) and the event handler attributes of a page.
std::set<std::string> inlineScripts(std::string_view page) {
    std::set<std::string> found;
    const std::string text(page);
    static const std::regex script(R"re(<script([^>]*)>([\s\S]*?)</script>)re", std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), script); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str().find("src") == std::string::npos)
            found.insert((*it)[2].str());
    static const std::regex handler(R"re(\son[a-z]+\s*=\s*(?:'([^']*)'|"([^"]*)"))re", std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), handler); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return found;
}

} // namespace

std::string ContentPolicy::hashSource(std::string_view script) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
    unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

ContentPolicy::ContentPolicy(std::string_view trustedPage) {
    // Browsers hash a script's text as UTF-8 whatever the page's own code page: the generated pages
    // are Windows-1252 (declared ISO-8859-1, which browsers read as Windows-1252).
    std::set<std::string> scripts = inlineScripts(text::fromWindows1252(trustedPage));
    scripts.insert(std::string(kPrintLink));
    scripts.insert(std::string(kPrintLink.substr(kPrintLink.find(':') + 1)));
    // 'unsafe-hashes' lets the hashes cover event handlers and javascript: links too (their text
    // is fixed by the viewer); any other handler or inline script does not run.
    m_generated = std::string(kCommon) + "; script-src 'self' 'unsafe-hashes'";
    for (const std::string& script : scripts)
        m_generated += " " + hashSource(script);
}

std::string ContentPolicy::ownPages() {
    return std::string(kCommon) + "; script-src 'self'";
}

} // namespace qelm::server
