/*
 * Turns a part name into a test on tree nodes: two names pick one node by key, one an untagged
 * node with a given text, one any tag starting with '#'.
 */
#include <viewerui/treeparts.h>

namespace qelm::viewerui {

std::function<bool(const viewer::TreeNode&)> treePartMatcher(const QString& part) {
    if (part == QLatin1String("especificacoes"))
        return [](const viewer::TreeNode& node) { return node.key == "vol3"; };
    if (part == QLatin1String("precos"))
        return [](const viewer::TreeNode& node) { return node.key == "vol2"; };
    if (part == QLatin1String("desenhos"))
        return [](const viewer::TreeNode& node) { return node.tag.empty() && node.text == "Desenho Padrão"; };
    if (part == QLatin1String("materiais"))
        return [](const viewer::TreeNode& node) { return node.tag.starts_with('#'); };
    // Any other name gives an empty function, and calling that throws std::bad_function_call, so
    // callers test it first.
    return {};
}

} // namespace qelm::viewerui
