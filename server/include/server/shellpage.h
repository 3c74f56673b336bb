#pragma once

#include <server/treeindex.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::server {

// The server's own paths: its style sheet, script and tree pictures, and the
// children of a tree folder. They start with a name no CD folder uses.
inline constexpr std::string_view kOwnPrefix = "/_qelm/";
inline constexpr std::string_view kBranchPrefix = "/_qelm/ramo/";
inline constexpr std::string_view kClickPrefix = "/click/";
// The frame beside the tree that every tree link and command shows its page in.
inline constexpr std::string_view kPageFrame = "pagina";

// The page a reader sees at "/": the title band, the command bar (back,
// forward, search, the field of the search inside the documents), the tree menu and, beside it, the frame that shows
// the CD's home page and every page opened from the tree. Reading and following links need no script: folders are
// <details> elements, links name the frame. On a narrow screen the tree folds into a menu above the page.
//
// The whole tree is written into the page while it is small; in a large one
// only the folders that stand open are filled, and any other folder's
// contents come when it is opened (by the script, from kBranchPrefix + key, or
// without script by reloading with /click/KEY, which answers this page with
// that folder open).
// Whether the command bar's field searches the documents' text, or says that
// this CD (an older one, without the index) cannot.
enum class FullTextField { Available, Unavailable };

class ShellPage final {
public:
    // title: the CD home page's title, as UTF-8 text.
    ShellPage(const TreeIndex& tree, std::string title, FullTextField field = FullTextField::Unavailable);

    // The whole page; open: a node whose folders up to it stand open (npos for none).
    std::string render(std::size_t open = TreeIndex::npos) const;
    // The <li> entries of a node's children, for the script to put into its folder.
    std::string branch(std::size_t index) const;

    // A tree (or a folder's branch) of no more nodes than this is written whole.
    static constexpr std::size_t kWholeTree = 1500;

    // "/click/" and the key, every byte outside letters, digits and "-._~" escaped.
    static std::string clickAddress(std::string_view key);

private:
    // openPath: folders written open; whole: every folder is written with its contents.
    void appendNode(std::string& out, std::size_t index, const std::vector<bool>& openPath, bool whole) const;
    void appendChildren(std::string& out, std::size_t index, const std::vector<bool>& openPath, bool whole) const;

    const TreeIndex& m_tree;
    std::string m_title;
    FullTextField m_field;
};

// The CD home page's title (the text of its <title> element, ISO-8859-1 read
// as such), or a plain name when it has none.
std::string homePageTitle(std::string_view indexHtml);

} // namespace qelm::server
