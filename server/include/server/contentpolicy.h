#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// The Content-Security-Policy the server sends with its pages. The generated
// pages carry catalogue text as the viewer writes it, unescaped, so text such
// as "<script>" or "<img onerror=...>" in a description would run in every
// reader's browser. The pages' bytes stay those of the viewer; instead the
// browser is told to run only the scripts the viewer itself writes (by their
// SHA-256, taken from a page that holds no catalogue text) and to load
// nothing but the server's own files.
class ContentPolicy final {
public:
    // trustedPage: a generated page made of the viewer's fixed text alone (the
    // search page, in its Windows-1252 bytes); its inline scripts and event
    // handlers are the ones allowed.
    explicit ContentPolicy(std::string_view trustedPage);

    // For the generated pages of the catalogue.
    const std::string& generatedPages() const { return m_generated; }
    // For the server's own pages (the tree, the search of the documents): its script file only.
    static std::string ownPages();

    // "'sha256-BASE64'": the source expression that allows this exact script text.
    static std::string hashSource(std::string_view script);

private:
    std::string m_generated;
};

} // namespace qelm::server
