/*
 * Serves a flat list of viewer::TreeNode records as a one-column Qt tree model that shows children
 * lazily. setNodes links each node to its parent by key and records its row among its siblings.
 * Roots are always listed, while a node's children become rows only after fetchMore marks it
 * fetched. indexOfKey and firstIndexWhere find a node and pass it to reach, which fetches its
 * ancestors from the top down so the returned index lies under rows already inserted. An index's
 * internal id is the node's position, shared by m_nodes and m_items, and m_changing blocks fetches
 * while a reset or insertion is being announced.
 */
#include <viewerui/catalogtreemodel.h>
#include <viewerui/treeroles.h>

namespace qelm::viewerui {

CatalogTreeModel::CatalogTreeModel(const TreePictures& pictures, QObject* parent)
    : QAbstractItemModel(parent), m_pictures(pictures), m_keys(m_nodes) {}

void CatalogTreeModel::setNodes(std::vector<viewer::TreeNode> nodes) {
    beginResetModel();
    m_nodes = std::move(nodes);
    m_items.assign(m_nodes.size(), Item{});
    m_roots.clear();
    m_keys.clear(m_nodes.size());
    for (std::size_t at = 0; at < m_nodes.size(); ++at) {
        const viewer::TreeNode& node = m_nodes[at];
        // At this point m_keys holds only the nodes already passed, so a parent must come earlier
        // in the list; an empty or unfound parent key makes the node a root.
        const std::size_t parent = node.parentKey.empty() ? viewer::NodeKeyIndex::npos : m_keys.find(node.parentKey);
        std::vector<int>& siblings = parent == viewer::NodeKeyIndex::npos ? m_roots : m_items[parent].children;
        Item& item = m_items[at];
        item.parent = parent == viewer::NodeKeyIndex::npos ? kNoParent : static_cast<int>(parent);
        // The row is the count of siblings placed before it, so the third child of a parent gets
        // row 2.
        item.row = static_cast<int>(siblings.size());
        siblings.push_back(static_cast<int>(at));
        // A key used twice names its first node.
        if (!m_keys.contains(node.key))
            m_keys.add(at);
    }
    // Views reacting to the reset may try to fetch, and canFetchMore refuses while this flag is
    // set.
    m_changing = true;
    endResetModel();
    m_changing = false;
}

QModelIndex CatalogTreeModel::indexOfKey(const QString& key) {
    const std::size_t at = m_keys.find(key.toStdString());
    return at == viewer::NodeKeyIndex::npos ? QModelIndex() : reach(static_cast<int>(at));
}

QModelIndex CatalogTreeModel::firstIndexWhere(const std::function<bool(const viewer::TreeNode&)>& matches) {
    // An empty matcher gives an invalid index.
    if (!matches)
        return {};
    // The scan follows list order, not tree order, so the match returned is the earliest node
    // given to setNodes.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (matches(m_nodes[i]))
            return reach(static_cast<int>(i));
    return {};
}

QModelIndex CatalogTreeModel::indexOfItem(int item) const {
    return createIndex(m_items[item].row, 0, static_cast<quintptr>(item));
}

QModelIndex CatalogTreeModel::reach(int item) {
    std::vector<int> chain;
    // The ancestors are collected from the item upward. Item 7 under 3 under root 0 gives the
    // chain 3, 0. It is fetched below as 0, then 3, then 7 itself, so that 7's own children show
    // too.
    for (int at = m_items[item].parent; at != kNoParent; at = m_items[at].parent)
        chain.push_back(at);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at)
        fetchMore(indexOfItem(*at));
    const QModelIndex index = indexOfItem(item);
    fetchMore(index);
    return index;
}

const CatalogTreeModel::Item* CatalogTreeModel::itemOf(const QModelIndex& index) const {
    // Indexes from another model, or with an id past m_items, are rejected; the callers below
    // treat a null result as the invisible root.
    if (!index.isValid() || index.model() != this || index.internalId() >= m_items.size())
        return nullptr;
    return &m_items[index.internalId()];
}

// The rows under parent: the roots, a fetched node's children, or none yet.
const std::vector<int>& CatalogTreeModel::childrenOf(const QModelIndex& parent) const {
    static const std::vector<int> kNotYet;
    const Item* item = itemOf(parent);
    if (!item)
        return m_roots;
    return item->fetched ? item->children : kNotYet;
}

bool CatalogTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    const Item* item = itemOf(parent);
    // Children are reported whether fetched or not, so a view offers to expand the node and then
    // calls fetchMore.
    return item ? !item->children.empty() : !m_roots.empty();
}

// Never while a change is being announced: whoever reacts to it (a view, a
// model tester) asks again once it is done, and changes do not nest.
bool CatalogTreeModel::canFetchMore(const QModelIndex& parent) const {
    const Item* item = itemOf(parent);
    return !m_changing && item && !item->fetched && !item->children.empty();
}

void CatalogTreeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Item& item = m_items[parent.internalId()];
    m_changing = true;
    // All children arrive in one insertion, rows 0 to size-1. canFetchMore has ruled out an empty
    // list, so the last row is never -1.
    beginInsertRows(parent, 0, static_cast<int>(item.children.size()) - 1);
    item.fetched = true;
    endInsertRows();
    m_changing = false;
}

QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const std::vector<int>& children = childrenOf(parent);
    // An unfetched parent has no rows, so any row under it gives an invalid index.
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex CatalogTreeModel::parent(const QModelIndex& child) const {
    const Item* item = itemOf(child);
    if (!item || item->parent == kNoParent)
        return {};
    return createIndex(m_items[item->parent].row, 0, static_cast<quintptr>(item->parent));
}

int CatalogTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(childrenOf(parent).size());
}

int CatalogTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CatalogTreeModel::data(const QModelIndex& index, int role) const {
    const Item* item = itemOf(index);
    if (!item)
        return {};
    const viewer::TreeNode& node = m_nodes[index.internalId()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdString(node.text);
    case Qt::DecorationRole:
        return m_pictures.icon(node.image, node.selectedImage);
    case TagRole:
        return QString::fromStdString(node.tag);
    case KeyRole:
        return QString::fromStdString(node.key);
    case ImageRole:
        return node.image;
    case SelectedImageRole:
        return node.selectedImage;
    case ExpandedRole:
        return node.expanded;
    default:
        return {};
    }
}

Qt::ItemFlags CatalogTreeModel::flags(const QModelIndex& index) const {
    // Nodes are enabled and selectable but never editable; an invalid index gets no flags.
    return itemOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace qelm::viewerui
