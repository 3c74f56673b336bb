/*
 * Tests CatalogTreeModel, treePartMatcher and TreePictures against a fixed list of TreeNode
 * records given parent first. The model is filled with setNodes and queried through the item model
 * interface, indexOfKey, firstIndexWhere and the custom roles for key, tag, expansion and picture
 * numbers. A QAbstractItemModelTester is attached before filling so every change is checked as it
 * happens. The pictures test requires each index from 1 to kCount to give a distinct,
 * 16-pixel-high image with more than 40 visible pixels, and a null picture at 0 and 10. The widget
 * application comes from the shared header.
 */
#include <viewerui/catalogtreemodel.h>
#include <viewerui/treeparts.h>
#include <viewerui/treepictures.h>
#include <viewerui/treeroles.h>

#include <QAbstractItemModelTester>
#include <QImage>

#include "widgetapplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qelm::viewerui;
using qelm::viewer::TreeNode;

// Each record is parent key, key, text, picture, selected picture, tag and expanded flag; an empty
// parent makes a root. Of the four roots, only vol3 has a branch three levels deep.
std::vector<TreeNode> sampleNodes() {
    return {
        {"", "vol1", "Procedimentos", 1, 1, "", true},
        {"vol1", "vol11", "Manual", 2, 3, "", false},
        {"vol11", "MP01", "Norma", 7, 7, "/cd/arvore/MP/MP01/norma.pdf", false},
        {"", "vol2", "Preços", 1, 1, "", true},
        {"", "vol3", "Especificações", 1, 1, "", true},
        {"vol3", "vol3101", "01 - Serviços", 2, 3, "", false},
        {"vol3101", "vol31110101", "0101 - Demolição", 2, 3, "", false},
        {"vol31110101", "vol31tp10101010001", "Tabela de Preço do Serviço", 8, 8, "*0101", false},
        {"vol31110101", "vol31tm10101TM", "Tabela de Material", 8, 8, "#SELECT", false},
        {"vol3101", "vol31120102", "0102 - Limpeza", 2, 3, "", false},
        {"", "vol41", "Orientações", 1, 1, "", true},
        {"vol41", "vol4111", "Leia-me", 2, 3, "", false},
        {"vol4111", "vol41242", "Informações", 9, 9, "/cd/arvore/MO/info.pdf", false},
    };
}

TEST(CatalogTreeModel, PassesTheModelTesterAndKeepsTheOrderAdded) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    // Fatal mode aborts on the first broken model rule, including during the reset that setNodes
    // performs below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setNodes(sampleNodes());

    // The four roots appear in the order the records list them, not sorted by key or text.
    ASSERT_EQ(model.rowCount(), 4);
    const char* roots[] = {"vol1", "vol2", "vol3", "vol41"};
    for (int row = 0; row < 4; ++row) {
        const QModelIndex root = model.index(row, 0);
        EXPECT_EQ(root.data(KeyRole).toString().toStdString(), roots[row]);
        EXPECT_TRUE(root.data(ExpandedRole).toBool());
        EXPECT_FALSE(model.parent(root).isValid());
    }
    // indexOfKey reaches a node two levels below its root.
    const QModelIndex subgroup = model.indexOfKey(QStringLiteral("vol31110101"));
    ASSERT_TRUE(subgroup.isValid());
    ASSERT_EQ(model.rowCount(subgroup), 2);
    EXPECT_EQ(model.index(0, 0, subgroup).data(Qt::DisplayRole).toString(),
              QStringLiteral("Tabela de Preço do Serviço"));
    EXPECT_EQ(model.index(0, 0, subgroup).data(TagRole).toString(), QStringLiteral("*0101"));
    EXPECT_EQ(model.index(1, 0, subgroup).data(TagRole).toString(), QStringLiteral("#SELECT"));
    EXPECT_EQ(model.parent(subgroup).data(KeyRole).toString(), QStringLiteral("vol3101"));
    // vol3101 is the first child of vol3, so it is at row 0.
    EXPECT_EQ(model.parent(subgroup).row(), 0);
    // vol31120102 follows vol31110101 under vol3101, so it is at row 1.
    EXPECT_EQ(model.indexOfKey(QStringLiteral("vol31120102")).row(), 1);
    EXPECT_FALSE(model.indexOfKey(QStringLiteral("nothing")).isValid());
    // A root with no child records has no rows.
    EXPECT_EQ(model.rowCount(model.indexOfKey(QStringLiteral("vol2"))), 0);

    // Filled again: the old nodes are gone.
    model.setNodes({{"", "only", "Só", 1, 1, "", false}});
    // Filling again replaces all earlier nodes rather than adding to them.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.indexOfKey(QStringLiteral("vol1")).isValid());
}

// The home page's cards name parts of the tree; each opens the first node of
// its kind, in the order the tree was built, and an unknown name opens none.
TEST(TreeParts, FindTheFirstNodeOfEachPart) {
    std::vector<TreeNode> nodes = sampleNodes();
    // Drawings of section 1 come before those of the subgroups of section 3.
    nodes.insert(nodes.begin() + 3, {"vol11", "DPDP0101", "Desenho Padrão", 2, 3, "", false});
    nodes.insert(nodes.begin() + 4, {"DPDP0101", "DP2DP0101", "Canteiro", 6, 6, "/cd/arvore/MP/MP01/dp.pdf", false});
    // Appended at the end, these later duplicates of the drawing and material kinds must lose to
    // the earlier ones.
    nodes.push_back({"vol31110101", "vol32110101", "Desenho Padrão", 2, 3, "", false});
    nodes.push_back({"vol31120102", "vol31tm20102TM", "Tabela de Material", 8, 8, "#SELECT", false});
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    model.setNodes(nodes);

    struct Case {
        const char* part;
        const char* key; // "": no node
    };
    // "desenhos" must find DPDP0101 rather than vol32110101, and "materiais" must find
    // vol31tm10101TM rather than vol31tm20102TM. "manuais" matches nothing even though a "Manual"
    // node exists, and an empty name matches nothing.
    const Case cases[] = {
        {"especificacoes", "vol3"},      {"precos", "vol2"}, {"desenhos", "DPDP0101"},
        {"materiais", "vol31tm10101TM"}, {"manuais", ""},    {"", ""},
    };
    for (const Case& c : cases) {
        const QModelIndex found = model.firstIndexWhere(treePartMatcher(QString::fromLatin1(c.part)));
        // An invalid index returns an empty QVariant, whose string is empty, so the "" key means
        // no node was found.
        EXPECT_EQ(found.data(KeyRole).toString(), QString::fromLatin1(c.key)) << c.part;
    }
}

TEST(CatalogTreeModel, GivesEachNodeItsPictureAndSelectedPicture) {
    TreePictures pictures;
    CatalogTreeModel model(pictures);
    model.setNodes(sampleNodes());
    const QModelIndex folder = model.indexOfKey(QStringLiteral("vol3101"));
    const QIcon icon = folder.data(Qt::DecorationRole).value<QIcon>();
    // The icon's Normal mode must be picture 2 and its Selected mode picture 3, the node's fourth
    // and fifth fields.
    const QImage normal = icon.pixmap(16, QIcon::Normal).toImage();
    const QImage selected = icon.pixmap(16, QIcon::Selected).toImage();
    EXPECT_EQ(normal, pictures.picture(2).toImage());
    EXPECT_EQ(selected, pictures.picture(3).toImage());
    // Checks that the two pictures differ, so the two equalities above could not pass with one
    // image used twice.
    EXPECT_NE(normal, selected);
    EXPECT_EQ(folder.data(ImageRole).toInt(), 2);
    EXPECT_EQ(folder.data(SelectedImageRole).toInt(), 3);
}

TEST(TreePictures, NineDistinctPicturesSixteenHigh) {
    TreePictures pictures;
    std::vector<QImage> images;
    // Picture indices start at 1; index 0 is expected to be null.
    for (int index = 1; index <= TreePictures::kCount; ++index) {
        const QImage image = pictures.picture(index).toImage();
        ASSERT_FALSE(image.isNull()) << index;
        EXPECT_EQ(image.height(), 16) << index;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 40) << "picture " << index << " is nearly empty";
        // Each picture is compared with every earlier one, so any two equal pictures are reported.
        for (std::size_t other = 0; other < images.size(); ++other)
            EXPECT_NE(image, images[other]) << "pictures " << other + 1 << " and " << index << " look the same";
        images.push_back(image);
    }
    EXPECT_TRUE(pictures.picture(0).isNull());
    EXPECT_TRUE(pictures.picture(10).isNull());
}

} // namespace
