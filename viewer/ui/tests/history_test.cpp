#include <viewerui/browserhistory.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace qelm::viewerui;

TEST(CodedAddress, KnowsTheAddressesTheHandlersAnswer) {
    for (const char* coded : {"file:///r/system/tm.html?M010000000?n=1", "file:///r/system/*0101",
                              "file:///r/system/sm.html#0101", "file:///r/system/sm.html?codigo=01&botao_buscar=buscar",
                              "file:///r/system/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar"})
        EXPECT_TRUE(isCodedAddress(coded)) << coded;
    for (const char* plain : {"file:///cd/index.html", "file:///r/system/tp.html", "file:///cd/arvore/MP/MP01/a.pdf"})
        EXPECT_FALSE(isCodedAddress(plain)) << plain;
}

TEST(HistoryTarget, SkipsCodedEntriesInTheDirectionOfTravel) {
    const std::vector<std::string> history = {
        "file:///cd/index.html",                                  // 0
        "file:///r/system/sm.html",                               // 1
        "file:///r/system/sm.html?codigo=01&botao_buscar=buscar", // 2
        "file:///r/system/sm.html",                               // 3
        "file:///r/system/*0101",                                 // 4
        "file:///r/system/tp.html",                               // 5
    };
    struct Case {
        int current;
        int step;
        int target;
    };
    const Case cases[] = {
        {5, -1, 3}, {3, -1, 1}, {1, -1, 0},  {0, -1, -1}, {0, 1, 1},  {1, 1, 3},
        {3, 1, 5},  {5, 1, -1}, {9, -1, -1}, {-1, 1, -1}, {2, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(historyTarget(history, c.current, c.step), c.target) << c.current << " step " << c.step;
    EXPECT_EQ(historyTarget({"file:///a/*1", "file:///a/tp.html"}, 1, -1), -1);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(PageSnapshots, PutsBackWhatEachEntryShowed) {
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("tm.html"));
    const QString address = QStringLiteral("file://") + page;
    PageSnapshots snapshots;

    writeFile(page, "index of materials");
    snapshots.expect(address, page);
    snapshots.committed(1, address);
    writeFile(page, "level 1");
    snapshots.expect(address, page);
    snapshots.committed(2, address);

    EXPECT_TRUE(snapshots.restore(1, address));
    EXPECT_EQ(readFile(page), "index of materials");
    EXPECT_TRUE(snapshots.restore(2, address));
    EXPECT_EQ(readFile(page), "level 1");
    // Another address at the entry, or an entry never shown: nothing is written.
    EXPECT_FALSE(snapshots.restore(2, QStringLiteral("file:///elsewhere/tm.html")));
    EXPECT_FALSE(snapshots.restore(0, address));
    EXPECT_EQ(readFile(page), "level 1");

    // A new page at entry 1 drops the entries after it.
    writeFile(page, "search result");
    snapshots.expect(address, page);
    snapshots.committed(1, address);
    EXPECT_FALSE(snapshots.restore(2, address));
    EXPECT_TRUE(snapshots.restore(1, address));
    EXPECT_EQ(readFile(page), "search result");

    // A document shown at entry 1 (nothing expected) leaves no snapshot there.
    snapshots.committed(1, QStringLiteral("file:///cd/index.html"));
    EXPECT_FALSE(snapshots.restore(1, address));

    // The address a form led to commits first; the page it asked for is kept
    // waiting and lands on the entry after it.
    writeFile(page, "materials found");
    snapshots.expect(address, page);
    snapshots.committed(2, address + QStringLiteral("?busca_codigo=&busca_desc=areia&selecao=preco&Submit=buscar"));
    snapshots.committed(3, address);
    writeFile(page, "something else");
    EXPECT_FALSE(snapshots.restore(2, address));
    EXPECT_TRUE(snapshots.restore(3, address));
    EXPECT_EQ(readFile(page), "materials found");
}

} // namespace
