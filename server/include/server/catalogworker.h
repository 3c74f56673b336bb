#pragma once

#include <server/catalogapi.h>

#include <fulltext/searcher.h>

#include <viewer/supportfunctions.h>
#include <viewer/treenode.h>
#include <viewer/viewercore.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::server {

// The support class as the server answers it: the pages' folder is the root
// of the server's addresses, so a page written as "tm.html" is at "/tm.html",
// and the viewer's links to it become links to the server.
class ServerSupport final : public viewer::SupportFunctions {
public:
    std::string GetWindowsSysDir() override { return "/"; }
    std::string StripPathFile(const std::string& rsFileName) override;
};

// What a request to the catalogue came to.
struct CatalogAnswer {
    enum class Kind {
        Page,     // a generated page
        Document, // a CD file to show (the address the click navigated to)
        Nothing,  // no navigation (a folder of the tree, an address the handlers leave alone)
        Failed,   // the catalogue could not be read
    };
    Kind kind = Kind::Nothing;
    std::string page;    // Page: the bytes the page file would hold (Windows-1252, final CR LF)
    std::string address; // Page: the page's path; Document: the file's path
    std::string error;   // Failed: the engine's text
};

// One reader's connection to the catalogue and the viewer's core over it:
// each thread that generates pages owns one. Pages are generated in memory
// and never reach a file; the catalogue is opened read-only. The application
// folder and the page folder are both "/", so the page bytes are those of
// `qelmview page ...` with the server's paths in the links.
class CatalogWorker final {
public:
    // Opens the catalogue read-only; throws dao::DaoError with the engine's text.
    explicit CatalogWorker(const std::filesystem::path& catalogFile);
    CatalogWorker(const CatalogWorker&) = delete;
    CatalogWorker& operator=(const CatalogWorker&) = delete;

    // The browser's two navigation events for the address, as the viewer raises them.
    CatalogAnswer navigate(const std::string& address);
    // The click of a tree node with this tag.
    CatalogAnswer click(const std::string& tag);
    // The command bar's search page.
    CatalogAnswer searchPage();
    // The materials table's general index.
    CatalogAnswer materialsIndex();
    // The tree menu, as the viewer builds it.
    std::vector<viewer::TreeNode> treeMenu();
    // Whether the catalogue has the index of the documents' text.
    bool fullTextAvailable() const { return m_searcher.available(); }
    // The page of "/busca" for the query of its address (in UTF-8, the server's own style).
    std::string fullTextPage(std::string_view addressQuery);
    // An answer of the JSON interface (prices, materials, the search of the documents).
    ApiAnswer api(const ApiRequest& request) { return m_api.answer(request, m_searcher); }
    // The catalogue's identity in JSON (see CatalogApi::identity).
    std::string identity(std::string_view homeTitle) { return m_api.identity(homeTitle); }

private:
    ServerSupport m_support;
    viewer::ViewerCore m_core;
    fulltext::Searcher m_searcher;
    CatalogApi m_api;
};

} // namespace qelm::server
