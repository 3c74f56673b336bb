/*
 * Acts on a clicked tree node's tag. A tag starting with "*" opens the price page for the code
 * after the star, and a tag starting with "#" opens the material page. Any other tag is navigated
 * to directly, and an empty tag does nothing.
 */
#include <viewer/navigator.h>
#include <viewer/pagegenerators.h>
#include <viewer/treeclick.h>

namespace qelm::viewer {

void nodeClick(const std::string& tag, PageGenerators& pages, Navigator& navigator) {
    if (tag.empty())
        return;
    if (tag[0] == '*')
        navigator.Navigate(pages.CreateQueryAndShowTP(tag.substr(1)));
    else if (tag[0] == '#')
        navigator.Navigate(pages.CreateQueryAndShowTM("M000000000", "0"));
    else
        navigator.Navigate(tag);
}

} // namespace qelm::viewer
