/*
 * Visits a key and every key below it depth first, each key before its sub-keys, and keeps one
 * open Key per level on an explicit stack. The names of a level's sub-keys are listed once, after
 * visit returns for that key.
 */
#include <registry/treewalk.h>

#include <string>
#include <utility>
#include <vector>

namespace qelm::registry {

namespace {

// One open key of the walk and the sub-keys of it still to visit.
struct Level {
    Key key;
    KeyPath path;
    std::vector<std::string> children;
    std::size_t next = 0;
};

} // namespace

LONG forEachKey(const KeyPath& top, const std::function<void(const Key& key, const KeyPath& path)>& visit) {
    Key first = Key::open(top);
    if (!first.isOpen())
        return first.error();
    visit(first, top);
    std::vector<Level> stack;
    std::vector<std::string> children = first.subKeys();
    stack.push_back({std::move(first), top, std::move(children)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& name = level.children[level.next++];
        Key child = level.key.openSubKey(name);
        // A sub-key removed since its parent was listed is skipped; any other failure to open
        // stops the walk with that error.
        if (child.error() == ERROR_FILE_NOT_FOUND)
            continue;
        if (!child.isOpen())
            return child.error();
        // level and name refer into the stack, so they are used up before push_back, which may
        // move its elements.
        KeyPath path = level.path.child(name);
        visit(child, path);
        std::vector<std::string> grandChildren = child.subKeys();
        stack.push_back({std::move(child), std::move(path), std::move(grandChildren)});
    }
    return ERROR_SUCCESS;
}

} // namespace qelm::registry
