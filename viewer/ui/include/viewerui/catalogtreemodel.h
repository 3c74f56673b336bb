#pragma once

#include <viewerui/treepictures.h>

#include <viewer/treenode.h>

#include <QAbstractItemModel>

#include <functional>
#include <vector>

namespace qelm::viewerui {

// The tree menu's nodes as an item model, in the order they were added:
// each node under the node of its parent key. Filled once.
class CatalogTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogTreeModel(const TreePictures& pictures, QObject* parent = nullptr);

    // Replaces the nodes; a node whose parent key is unknown becomes a root.
    void setNodes(const std::vector<viewer::TreeNode>& nodes);
    // The node of a key; invalid when there is none.
    QModelIndex indexOfKey(const QString& key) const;
    // The first node, in the order added, that matches; invalid when none does.
    QModelIndex firstIndexWhere(const std::function<bool(const viewer::TreeNode&)>& matches) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static constexpr int kNoParent = -1;

    struct Item {
        viewer::TreeNode node;
        int parent = kNoParent;
        int row = 0;
        std::vector<int> children;
    };

    const Item* itemOf(const QModelIndex& index) const;
    const std::vector<int>& childrenOf(const QModelIndex& parent) const;

    const TreePictures& m_pictures;
    std::vector<Item> m_items;
    std::vector<int> m_roots;
};

} // namespace qelm::viewerui
