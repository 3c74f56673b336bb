#include <viewerui/browserhistory.h>

#include <QDir>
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
    for (const char* plain : {"file:///cd/index.html", "file:///r/system/tp.html", "file:///r/system/sm.html",
                              "file:///cd/arvore/MP/MP01/a.pdf"})
        EXPECT_FALSE(isCodedAddress(plain)) << plain;
}

HistoryStep step(const char* address) {
    HistoryStep made;
    made.address = QString::fromLatin1(address);
    return made;
}

QString addressOf(const HistoryStep* shown) {
    return shown ? shown->address : QStringLiteral("(none)");
}

// Back and forward walk the steps in order, one at a time, stopping at either
// end without moving; a page shown anew after going back drops the steps
// that were ahead, as in any browser.
TEST(BrowserHistory, WalksItsStepsAndDropsThoseAheadOfANewPage) {
    BrowserHistory history;
    EXPECT_EQ(history.current(), nullptr);
    EXPECT_EQ(history.move(-1), nullptr);
    for (const char* address : {"a", "b", "c", "d"})
        history.add(step(address));

    struct Move {
        int direction;
        const char* lands; // "(none)": no step that way, nothing moves
        const char* current;
    };
    const Move moves[] = {
        {1, "(none)", "d"}, {-1, "c", "c"}, {-1, "b", "b"},     {-1, "a", "a"},     {-1, "(none)", "a"},
        {1, "b", "b"},      {1, "c", "c"},  {0, "(none)", "c"}, {2, "(none)", "c"},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(addressOf(history.peek(m.direction)), QString::fromLatin1(m.lands)) << m.direction;
        EXPECT_EQ(addressOf(history.move(m.direction)), QString::fromLatin1(m.lands)) << m.direction;
        EXPECT_EQ(addressOf(history.current()), QString::fromLatin1(m.current));
    }

    history.add(step("e"));
    EXPECT_EQ(history.size(), 4);
    EXPECT_EQ(history.peek(1), nullptr);
    EXPECT_EQ(addressOf(history.move(-1)), QStringLiteral("c"));
    EXPECT_EQ(addressOf(history.move(-1)), QStringLiteral("b"));
    EXPECT_EQ(addressOf(history.move(1)), QStringLiteral("c"));
    EXPECT_EQ(addressOf(history.move(1)), QStringLiteral("e"));
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Two price tables shown one after the other in the same file: each step keeps
// its own bytes, and putting a step back leaves exactly those in the file.
// Each step keeps where its page was left scrolled; a step added after going
// back starts with none, and the steps behind it keep theirs.
TEST(BrowserHistory, EachStepKeepsWhereItsPageWasLeft) {
    BrowserHistory history;
    history.keepPosition(QPoint(1, 1)); // no step yet: nothing to keep it in
    history.add(step("a"));
    history.keepPosition(QPoint(0, 900));
    history.add(step("b"));
    history.keepPosition(QPoint(0, 40));
    EXPECT_EQ(history.move(-1)->position, QPoint(0, 900));
    history.keepPosition(QPoint(0, 300));
    EXPECT_EQ(history.move(1)->position, QPoint(0, 40));
    EXPECT_EQ(history.move(-1)->position, QPoint(0, 300));
    history.add(step("c"));
    EXPECT_EQ(history.current()->position, QPoint());
    EXPECT_EQ(history.move(-1)->position, QPoint(0, 300));
}

TEST(PageFiles, EachStepPutsBackTheBytesItShowed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString page = folder.filePath(QStringLiteral("tp.html"));

    writeFile(page, "<html>020100</html>\r\n");
    HistoryStep first = step("file:///r/system/tp.html");
    first.pageFile = page;
    first.content = readPageFile(page);
    writeFile(page, "<html>020200 \xE7</html>\r\n");
    HistoryStep second = step("file:///r/system/tp.html");
    second.pageFile = page;
    second.content = readPageFile(page);

    EXPECT_TRUE(restorePageFile(first));
    EXPECT_EQ(readPageFile(page), QByteArray("<html>020100</html>\r\n"));
    EXPECT_TRUE(restorePageFile(second));
    EXPECT_EQ(readPageFile(page), QByteArray("<html>020200 \xE7</html>\r\n"));

    // A document is no page file: nothing to put back, nothing written.
    EXPECT_TRUE(restorePageFile(step("file:///cd/arvore/a.pdf")));
    EXPECT_EQ(readPageFile(page), QByteArray("<html>020200 \xE7</html>\r\n"));

    // A folder that is gone: the step cannot be put back, and says so.
    HistoryStep lost = first;
    lost.pageFile = folder.filePath(QStringLiteral("gone/tp.html"));
    EXPECT_FALSE(restorePageFile(lost));
    EXPECT_TRUE(readPageFile(lost.pageFile).isEmpty());
}

} // namespace
