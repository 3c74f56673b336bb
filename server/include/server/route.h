#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// What making an answer costs, which decides the thread it is made on.
enum class Effort {
    Light,  // a few indexed reads at most (a price table, a level of the materials table, a tree click
            // on them or on a document): made at once by the thread that read the request
    Heavy,  // reads a whole table (the materials general index) or writes a large tree: on a page thread
    Search, // a search, which may take seconds on a large catalogue: on a page thread, at most half of them
};

// What a request target (checked with checkTarget) asks of the server.
struct Route {
    enum class Kind {
        OwnFile,    // "/_qelm/NAME": the server's style sheet, script and tree pictures; "/favicon.ico", "/robots.txt"
        Branch,     // "/_qelm/ramo/KEY": the entries of a tree folder
        Click,      // "/click/KEY": what a click on the tree node KEY shows
        Address,    // an address of the generated pages' links and forms, answered by the viewer's handlers
        Shell,      // "/": the tree menu beside the home page
        FullText,   // "/busca?q=...": the search inside the documents' text
        SearchPage, // "/sm.html": the search page of the command bar
        MaterialsIndex, // "/tm.html": the materials table's general index
        CdFile,         // a file of the CD folder
        BadRequest,     // a path no file can have
    };
    Kind kind = Kind::CdFile;
    // OwnFile: the name; Branch and Click: the decoded key; CdFile: the decoded path;
    // FullText: the query of the address, as sent.
    std::string argument;
    // Address: what its page costs.
    Effort effort = Effort::Light;
};

// The route of a target. The search inside the documents comes first: its
// words may hold anything ("?n", "*", "#", "&"), which must not make its
// address one of the generated pages' own. Those come next, as in the viewer,
// where an address with a code or search words never reaches a file.
Route routeOf(std::string_view target);

// Whether the target is the search inside the documents, whose query is read
// leniently: a broken escape or a NUL byte in its words still gets a page.
bool isFullTextTarget(std::string_view target);

} // namespace qelm::server
