#pragma once

#include <viewerui/treepictures.h>

#include <viewer/nodekeyindex.h>
#include <viewer/treenode.h>

#include <QAbstractItemModel>

#include <functional>
#include <vector>

namespace qelm::viewerui {

// The tree menu's nodes as an item model, in the order they were added:
// each node under the node of its parent key. Filled once; a node's children
// are handed to the view when it first asks for them (canFetchMore and
// fetchMore, when the node is expanded), so that a tree of tens of thousands
// of nodes costs the view only what it shows.
class CatalogTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogTreeModel(const TreePictures& pictures, QObject* parent = nullptr);

    // Replaces the nodes; a node whose parent key is unknown becomes a root.
    // Only the roots are rows at first.
    void setNodes(std::vector<viewer::TreeNode> nodes);
    // The node of a key; invalid when there is none. The rows down to it and its
    // own children are filled in, since the node is looked up to be shown or opened.
    QModelIndex indexOfKey(const QString& key);
    // The first node, in the order added, that matches (filled in the same way);
    // invalid when none does.
    QModelIndex firstIndexWhere(const std::function<bool(const viewer::TreeNode&)>& matches);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    static constexpr int kNoParent = -1;

    // Where each node (at the same position of m_nodes) stands in the tree.
    struct Item {
        int parent = kNoParent;
        int row = 0;
        std::vector<int> children;
        bool fetched = false; // its children are rows of the model
    };

    const Item* itemOf(const QModelIndex& index) const;
    const std::vector<int>& childrenOf(const QModelIndex& parent) const;
    QModelIndex indexOfItem(int item) const;
    // Fills in the rows from the roots down to the item, and the item's children.
    QModelIndex reach(int item);

    const TreePictures& m_pictures;
    std::vector<viewer::TreeNode> m_nodes;
    std::vector<Item> m_items;
    viewer::NodeKeyIndex m_keys; // the first node of each key
    std::vector<int> m_roots;
    bool m_changing = false; // a reset or an insertion is being announced
};

} // namespace qelm::viewerui
