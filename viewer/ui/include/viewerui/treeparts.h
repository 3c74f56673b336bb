#pragma once

#include <viewer/treenode.h>

#include <QString>

#include <functional>

namespace qelm::viewerui {

// The parts of the tree menu the home page's cards open (links "arvore:PART"),
// each told by the first node that matches, in the order the tree was built:
//   especificacoes  the section of technical specifications (root "vol3")
//   precos          the section of price tables (root "vol2")
//   desenhos        the first group of standard drawings ("Desenho Padrão")
//   materiais       the first "Tabela de Material" entry (its tag begins with "#")
// An empty function for a name that is none of these.
std::function<bool(const viewer::TreeNode&)> treePartMatcher(const QString& part);

} // namespace qelm::viewerui
