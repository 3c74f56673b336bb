/*
 * Table-driven tests of the viewer's command handling. They cover the folders the program runs and
 * restarts from, the command bar's exact mapping of strings to actions and its history script, and
 * the page shown for a missing document. They also cover the intro's exit command and how
 * MoviePage reads a command from a console message. Each failing case prints its input.
 */
#include "moviepage.h"

#include <viewerui/applicationfolder.h>
#include <viewerui/commandbar.h>
#include <viewerui/missingdocument.h>

#include <gtest/gtest.h>

namespace {

using namespace qelm::viewerui;

// The given folder, and what applicationFolder and restartFolder must each return for it.
struct FolderCase {
    const char* folder;
    const char* appPath;
    const char* restartPath;
};

// The two results differ only for the development folders, where the application path gains the
// subfolder. An empty folder is treated as the root.
const FolderCase kFolderCases[] = {
    {"/media/cdrom", "/media/cdrom/", "/media/cdrom/"},
    // The root: its name already ends in the separator, and stays "/".
    {"/", "/", "/"},
    {"", "/", "/"},
    // The development folders, whose CD content lies one level down; the
    // restart starts the program of the folder itself.
    {"C:/Fontes/Fontes da ORVET/QELMCD-ROM", "C:/Fontes/Fontes da ORVET/QELMCD-ROM/ORVET/",
     "C:/Fontes/Fontes da ORVET/QELMCD-ROM/"},
    {"D:/Fontes/QELMCD-ROM", "D:/Fontes/QELMCD-ROM/ORVET/", "D:/Fontes/QELMCD-ROM/"},
    // Compared exactly: another spelling is an ordinary folder.
    {"c:/fontes/fontes da orvet/qelmcd-rom", "c:/fontes/fontes da orvet/qelmcd-rom/",
     "c:/fontes/fontes da orvet/qelmcd-rom/"},
    {"D:/Fontes/QELMCD-ROM/", "D:/Fontes/QELMCD-ROM//", "D:/Fontes/QELMCD-ROM//"},
    // Only a short text loses a doubled separator.
    {"/a/", "/a/", "/a/"},
    {"/ab/", "/ab//", "/ab//"},
};

TEST(ApplicationFolder, FollowsTheRules) {
    for (const FolderCase& c : kFolderCases) {
        EXPECT_EQ(applicationFolder(c.folder), c.appPath) << c.folder;
        EXPECT_EQ(restartFolder(c.folder), c.restartPath) << c.folder;
    }
}

// Whitespace, a leading zero, the unmapped "4" and command names all map to None, so only the four
// exact digits act.
TEST(CommandBar, ComparesTheCommandExactly) {
    const std::pair<const char*, CommandBarAction> cases[] = {
        {"1", CommandBarAction::Back},    {"2", CommandBarAction::Forward}, {"3", CommandBarAction::Search},
        {"5", CommandBarAction::Exit},    {"4", CommandBarAction::None},    {"", CommandBarAction::None},
        {" 1", CommandBarAction::None},   {"1 ", CommandBarAction::None},   {"01", CommandBarAction::None},
        {"Exit", CommandBarAction::None}, {"play", CommandBarAction::None},
    };
    for (const auto& [command, action] : cases)
        EXPECT_EQ(commandBarAction(command), action) << '"' << command << '"';
}

TEST(CommandBar, HistoryScriptSaysWhereThereIsToGo) {
    // The script checks that the page defines the function before calling it, and it passes both
    // flags as literal booleans in the order given.
    EXPECT_EQ(commandBarHistoryScript(false, false), "window.estadoHistorico && window.estadoHistorico(false, false);");
    EXPECT_EQ(commandBarHistoryScript(true, false), "window.estadoHistorico && window.estadoHistorico(true, false);");
    EXPECT_EQ(commandBarHistoryScript(false, true), "window.estadoHistorico && window.estadoHistorico(false, true);");
}

// The page names the document and its file as text, whatever characters they hold.
TEST(MissingDocument, NamesTheDocumentAndItsFileAsText) {
    // The name and the path are both escaped for HTML, so <, > and & become entities.
    const QString page = missingDocumentPage(QStringLiteral("Normas <b>técnicas</b> & afins"),
                                             QStringLiteral("/media/cdrom/arvore/a<script>.pdf"));
    EXPECT_TRUE(page.contains(QStringLiteral("Normas &lt;b&gt;técnicas&lt;/b&gt; &amp; afins")));
    EXPECT_TRUE(page.contains(QStringLiteral("/media/cdrom/arvore/a&lt;script&gt;.pdf")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Insira o CD")));
    // Without a name the file's own name stands in.
    EXPECT_TRUE(missingDocumentPage(QString(), QStringLiteral("/cd/arvore/MP/x.pdf"))
                    .contains(QStringLiteral("O documento <b>x.pdf</b>")));
}

TEST(IntroCommand, OnlyExitEndsTheProgram) {
    // The check is case-sensitive and does not trim, so only the exact text "Exit" ends the
    // program.
    EXPECT_TRUE(introCommandEnds("Exit"));
    for (const char* opens : {"exit", "EXIT", "", "play", "Exit ", "quit"})
        EXPECT_FALSE(introCommandEnds(opens)) << '"' << opens << '"';
}

TEST(MoviePage, ReadsTheBridgesConsoleMessages) {
    QString command;
    QString args;
    ASSERT_TRUE(MoviePage::parseCommand(QStringLiteral("\u0001fscommand\u0001[\"Exit\",\"\"]"), command, args));
    EXPECT_EQ(command, QStringLiteral("Exit"));
    EXPECT_EQ(args, QString());
    ASSERT_TRUE(MoviePage::parseCommand(QStringLiteral("\u0001fscommand\u0001[\"3\",\"a b\"]"), command, args));
    EXPECT_EQ(command, QStringLiteral("3"));
    EXPECT_EQ(args, QStringLiteral("a b"));

    // The movie's own log lines and anything malformed are not commands.
    const QString notCommands[] = {
        QStringLiteral("fscommand(\"1\", \"\"): sem tocador de filmes"),
        QStringLiteral("\u0001fscommand\u0001[\"1\"]"),
        QStringLiteral("\u0001fscommand\u0001{\"1\":2}"),
        QStringLiteral("\u0001fscommand\u0001[1,\"\"]"),
        QStringLiteral("\u0001fscommand\u0001not json"),
    };
    // These are rejected: text with no marker, a one-element array, an object, a number as the
    // command, and text that is not JSON.
    for (const QString& message : notCommands)
        EXPECT_FALSE(MoviePage::parseCommand(message, command, args)) << message.toStdString();
}

} // namespace
