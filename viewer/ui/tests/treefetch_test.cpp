// The tree model hands a node's children to the view only when it asks for
// them: the roots are the only rows at first, expanding a node fills in its
// children, and looking a node up fills in the rows down to it.
#include <viewerui/catalogtreemodel.h>
#include <viewerui/treepictures.h>
#include <viewerui/treeroles.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTreeView>

#include "widgetapplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qelm::viewerui;
using qelm::viewer::TreeNode;

// Two roots; under the second, groups with subgroups with documents, four levels deep.
std::vector<TreeNode> deepNodes() {
    std::vector<TreeNode> nodes = {{"", "vol1", "Procedimentos", 1, 1, "", true},
                                   {"vol1", "vol11", "Manual", 2, 3, "", false},
                                   {"", "vol3", "Especificações", 1, 1, "", true}};
    for (int g = 1; g <= 3; ++g) {
        const std::string group = "vol31" + std::to_string(g);
        nodes.push_back({"vol3", group, "Grupo " + std::to_string(g), 2, 3, "", false});
        for (int s = 1; s <= 4; ++s) {
            const std::string sub = group + "-" + std::to_string(s);
            nodes.push_back({group, sub, "Subgrupo " + std::to_string(s), 2, 3, "", false});
            for (int d = 1; d <= 2; ++d)
                nodes.push_back({sub, sub + "-" + std::to_string(d), "Documento", 5, 5, "/cd/doc.pdf", false});
        }
    }
    return nodes;
}

TEST(CatalogTreeFetching, OnlyTheRootsAreRowsUntilANodeIsFetched) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    model.setNodes(deepNodes());
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex specs = model.index(1, 0);
    EXPECT_EQ(specs.data(KeyRole).toString(), QStringLiteral("vol3"));
    // The view sees that there is more, but no rows yet.
    EXPECT_TRUE(model.hasChildren(specs));
    EXPECT_EQ(model.rowCount(specs), 0);
    EXPECT_FALSE(model.index(0, 0, specs).isValid());
    ASSERT_TRUE(model.canFetchMore(specs));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(specs);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(model.rowCount(specs), 3);
    EXPECT_FALSE(model.canFetchMore(specs));
    // A second fetch adds nothing; a node without children has nothing to fetch.
    model.fetchMore(specs);
    EXPECT_EQ(inserted.count(), 1);
    const QModelIndex group = model.index(0, 0, specs);
    EXPECT_EQ(model.rowCount(group), 0);
    model.fetchMore(group);
    const QModelIndex document = model.index(0, 0, model.index(0, 0, group));
    EXPECT_FALSE(document.isValid()) << "a subgroup's documents are not rows before it is fetched";
}

TEST(CatalogTreeFetching, LookingANodeUpFillsInTheRowsDownToIt) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setNodes(deepNodes());
    const QModelIndex sub = model.indexOfKey(QStringLiteral("vol313-4"));
    ASSERT_TRUE(sub.isValid());
    EXPECT_EQ(sub.row(), 3);
    EXPECT_EQ(model.rowCount(sub), 2);
    EXPECT_EQ(model.parent(sub).data(KeyRole).toString(), QStringLiteral("vol313"));
    EXPECT_EQ(model.parent(model.parent(sub)).data(KeyRole).toString(), QStringLiteral("vol3"));
    // Every row on the way is a row of its parent, as the view walks them.
    const QModelIndex group = model.parent(sub);
    EXPECT_EQ(model.index(sub.row(), 0, group), sub);
    EXPECT_EQ(model.index(group.row(), 0, model.parent(group)), group);
    // The other groups were not filled in on the way.
    EXPECT_EQ(model.rowCount(model.index(0, 0, model.parent(group))), 0);
}

TEST(CatalogTreeFetching, ExpandingInTheViewFetchesThatNodeOnly) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setNodes(deepNodes());
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.doItemsLayout(); // as once it is shown
    const QModelIndex specs = model.index(1, 0);
    view.expand(specs);
    EXPECT_EQ(model.rowCount(specs), 3);
    const QModelIndex second = model.index(1, 0, specs);
    EXPECT_EQ(model.rowCount(second), 0);
    view.expand(second);
    EXPECT_EQ(model.rowCount(second), 4);
    EXPECT_EQ(model.rowCount(model.index(0, 0, specs)), 0);
}

} // namespace

namespace {

TEST(CatalogTreeFetching, AKeyUsedTwiceNamesItsFirstNode) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    model.setNodes({{"", "vol1", "Primeiro", 1, 1, "", true},
                    {"", "vol1", "Segundo", 1, 1, "", true},
                    {"vol1", "vol11", "Filho", 2, 3, "", false}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.indexOfKey(QStringLiteral("vol1")).data(Qt::DisplayRole).toString(), QStringLiteral("Primeiro"));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
}

} // namespace
