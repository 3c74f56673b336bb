#include <viewerui/catalogtreemodel.h>
#include <viewerui/treeroles.h>

#include <unordered_map>

namespace qelm::viewerui {

CatalogTreeModel::CatalogTreeModel(const TreePictures& pictures, QObject* parent)
    : QAbstractItemModel(parent), m_pictures(pictures) {}

void CatalogTreeModel::setNodes(const std::vector<viewer::TreeNode>& nodes) {
    beginResetModel();
    m_items.clear();
    m_roots.clear();
    std::unordered_map<std::string, int> byKey;
    m_items.reserve(nodes.size());
    for (const viewer::TreeNode& node : nodes) {
        const int at = static_cast<int>(m_items.size());
        Item item;
        item.node = node;
        auto parent = node.parentKey.empty() ? byKey.end() : byKey.find(node.parentKey);
        std::vector<int>& siblings = parent == byKey.end() ? m_roots : m_items[parent->second].children;
        item.parent = parent == byKey.end() ? kNoParent : parent->second;
        item.row = static_cast<int>(siblings.size());
        siblings.push_back(at);
        byKey.emplace(node.key, at);
        m_items.push_back(std::move(item));
    }
    endResetModel();
}

QModelIndex CatalogTreeModel::indexOfKey(const QString& key) const {
    const std::string wanted = key.toStdString();
    return firstIndexWhere([&wanted](const viewer::TreeNode& node) { return node.key == wanted; });
}

QModelIndex CatalogTreeModel::firstIndexWhere(const std::function<bool(const viewer::TreeNode&)>& matches) const {
    if (!matches)
        return {};
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (matches(m_items[i].node))
            return createIndex(m_items[i].row, 0, static_cast<quintptr>(i));
    return {};
}

const CatalogTreeModel::Item* CatalogTreeModel::itemOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() >= m_items.size())
        return nullptr;
    return &m_items[index.internalId()];
}

const std::vector<int>& CatalogTreeModel::childrenOf(const QModelIndex& parent) const {
    const Item* item = itemOf(parent);
    return item ? item->children : m_roots;
}

QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const std::vector<int>& children = childrenOf(parent);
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
    const viewer::TreeNode& node = item->node;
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
    return itemOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace qelm::viewerui
