// The main window as a new user meets it, with real keys on a virtual display:
// the support library's failure, find over a PDF, the tree pane at its
// narrowest and widest, the search field's keys, the window's two kinds (F11),
// the dark appearance, the home page's account of the searches, and keys
// typed while the window is still loading.

#include "viewerfixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

QRect rectOf(const QStringList& numbers, int first) {
    return numbers.size() >= first + 4 ? QRect(numbers[first].toInt(), numbers[first + 1].toInt(),
                                               numbers[first + 2].toInt(), numbers[first + 3].toInt())
                                       : QRect();
}

// Relative luminance and contrast ratio, as the accessibility guidelines reckon them.
double luminance(const QColor& c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour of an area of a screenshot: its ground.
QColor groundOf(const QImage& shot, const QRect& area) {
    std::map<QRgb, int> count;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++count[shot.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, n] : count)
        if (n > most) {
            best = colour;
            most = n;
        }
    return QColor(best);
}

// The colour of an area that stands out most from its ground: the text's.
QColor inkOf(const QImage& shot, const QRect& area, const QColor& ground) {
    QColor ink = ground;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (contrast(QColor(shot.pixel(x, y)), ground) > contrast(ink, ground))
                ink = QColor(shot.pixel(x, y));
    return ink;
}

bool runOnDisplay(const QString& program, const QStringList& arguments, const QString& display) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Text typed as a person types it (xdotool type).
bool typeText(const QString& display, const QString& text) {
    return runOnDisplay(QStringLiteral("xdotool"),
                        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}, display);
}

class ViewerWindow : public ViewerOnCdWithInput {
protected:
    void SetUp() override {
        ViewerOnCdWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_config = m_temporary.filePath(QStringLiteral("config"));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        return extra;
    }

    // A setting of the viewer's, written before it starts.
    void setSetting(const QString& key, const QVariant& value) {
        QSettings settings(m_config + QStringLiteral("/qelm/qelmview.conf"), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    void start(int width, int height, const QString& log, bool skipIntro = true) {
        m_display.emplace(width, height);
        ASSERT_FALSE(m_display->name().isEmpty()) << m_display->error().toStdString();
        startViewer(log, skipIntro);
    }

    void startViewer(const QString& log, bool skipIntro = true) {
        m_viewer.reset();
        m_viewer.emplace(m_cd, m_root, m_display->name(), stderrFile(log), environment());
        startAndWaitForMainWindow(*m_viewer, skipIntro);
    }

    QImage grab(const QString& name) {
        const QString file = screenshotPath(name);
        EXPECT_FALSE(m_viewer->ask(QStringLiteral("grab ") + file, QStringLiteral("grabbed"), 30s).isEmpty())
            << m_viewer->transcript().toStdString();
        std::cout << "screenshot: " << file.toStdString() << std::endl;
        return QImage(file);
    }

    QStringList answer(const QString& command) { return m_viewer->ask(command, command, 30s).split(QLatin1Char(' ')); }

    bool keys(const QStringList& names) { return pressKeys(m_display->name(), names); }
    ViewerRun& viewer() { return *m_viewer; }

    QString m_config;
};

// Installed without its support library: the reader is told in Portuguese what
// happened and what to do, with no registry jargon; the program's own detail
// waits behind the box's button, and the box is a real one on the screen.
TEST_F(ViewerWindow, SupportLibraryMissingIsToldInPortugueseWithWhatToDo) {
    const QString bare = m_temporary.filePath(QStringLiteral("bare"));
    ASSERT_TRUE(QDir().mkpath(bare + QStringLiteral("/system")));
    ASSERT_TRUE(QFile::copy(m_cd + QStringLiteral("/dbqelmcd.swd"), bare + QStringLiteral("/system/dbqelmcd.swd")));
    m_display.emplace(1024, 768);
    ASSERT_FALSE(m_display->name().isEmpty());

    { // Unattended, as the message box contract says: "[title] text" on standard error.
        const QString log = stderrFile(QStringLiteral("viewer-nosupport.log"));
        ViewerRun viewer(m_cd, bare, m_display->name(), log, environment());
        ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("intro-loaded"), 60s).isEmpty())
            << viewer.transcript().toStdString();
        viewer.send(QStringLiteral("skip"));
        const QString failed = viewer.waitForEvent(QStringLiteral("failed"), 60s);
        EXPECT_EQ(viewer.waitForExit(30s), 1);
        const QString said = fileText(log);
        EXPECT_TRUE(said.contains(QStringLiteral("[Talvora] A biblioteca de apoio do catálogo não está instalada")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Execute o programa de instalação (setup) do CD")))
            << said.toStdString();
        for (const char* jargon : {"HKEY", "clsdbole", "regsvr32", "cannot create"})
            EXPECT_FALSE(failed.contains(QLatin1String(jargon))) << failed.toStdString();
    }

    // With a person at the screen: the box is up, titled as the program, until its button is pressed.
    QProcessEnvironment attended = environment();
    attended.insert(QStringLiteral("QELM_UNATTENDED"), QStringLiteral("0"));
    ViewerRun viewer(m_cd, bare, m_display->name(), stderrFile(QStringLiteral("viewer-nosupport-box.log")), attended);
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("intro-loaded"), 60s).isEmpty());
    viewer.send(QStringLiteral("skip"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("failed"), 60s).isEmpty()) << viewer.transcript().toStdString();
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(viewer
                     .ask(QStringLiteral("snap ") + screenshotPath(QStringLiteral("support-missing.png")),
                          QStringLiteral("grabbed"), 30s)
                     .isEmpty());
    EXPECT_EQ(viewer.waitForExit(2s), -1) << "the program ended before the box was answered";
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Return")}));
    EXPECT_EQ(viewer.waitForExit(30s), 1);
}

// Ctrl+F over a PDF: the find bar comes up below the PDF viewer's toolbar,
// whose buttons are then still there to be seen and pressed.
TEST_F(ViewerWindow, FindOverAPdfLeavesThePdfToolbarInSight) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-find-pdf.log")));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + m_nodes.document);
    ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf")));
    const QRect browser = rectOf(answer(QStringLiteral("geometry")), 0);
    ASSERT_FALSE(browser.isEmpty());
    const QRect toolbar(browser.left(), browser.top(), browser.width(), 56);
    // The PDF viewer draws its toolbar a moment after the load: wait until two shots agree.
    QImage before;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::this_thread::sleep_for(500ms);
        const QImage shot = grab(QStringLiteral("find-pdf-before.png"));
        if (!before.isNull() && shot.copy(toolbar) == before.copy(toolbar) &&
            groundOf(shot, toolbar) != groundOf(shot, QRect(browser.left(), browser.top() + 200, 50, 50)))
            break;
        before = shot;
    }
    ASSERT_TRUE(keys({QStringLiteral("ctrl+f")}));
    std::this_thread::sleep_for(800ms);
    const QImage after = grab(QStringLiteral("find-pdf.png"));
    int changedInToolbar = 0;
    int changedBelow = 0;
    for (int y = browser.top(); y < browser.top() + 120; ++y)
        for (int x = browser.left(); x < browser.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++(y < toolbar.bottom() + 1 ? changedInToolbar : changedBelow);
    EXPECT_EQ(changedInToolbar, 0) << "the find bar covers the PDF viewer's toolbar";
    EXPECT_GT(changedBelow, 500) << "no find bar came up";
}

// The strip above the tree at the splitter's narrowest: the restart picture
// lies over no letter of "Página Inicial". Widened: the node selected is
// highlighted across the whole pane.
TEST_F(ViewerWindow, TreePaneAtItsNarrowestAndWidest) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-tree-pane.log")));
    ViewerRun& viewer = *m_viewer;
    EXPECT_EQ(viewer.ask(QStringLiteral("drag -400"), QStringLiteral("dragged"), 30s).toStdString(), "1500");
    const QStringList strip = answer(QStringLiteral("strip"));
    const QRect band = rectOf(strip, 0);
    const QRect restart = rectOf(strip, 4);
    ASSERT_FALSE(band.isEmpty());
    const QImage shot = grab(QStringLiteral("tree-narrowest.png"));
    const QImage picture(m_cd + QStringLiteral("/imagens/inicio.png"));
    ASSERT_FALSE(picture.isNull());
    // Left of the restart picture, past the house: only the band's own ground.
    int lettering = 0;
    for (int y = band.top(); y < band.top() + picture.height() && y <= band.bottom(); ++y)
        for (int x = band.left() + 24; x < restart.left(); ++x)
            lettering +=
                contrast(QColor(shot.pixel(x, y)), QColor(picture.pixel(picture.width() - 1, y - band.top()))) > 1.3;
    EXPECT_EQ(lettering, 0) << "letters of the strip show next to or under the restart picture";

    EXPECT_EQ(viewer.ask(QStringLiteral("drag 700"), QStringLiteral("dragged"), 30s).toStdString(), "12015");
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    const QStringList tree = answer(QStringLiteral("tree-row"));
    const QRect area = rectOf(tree, 0);
    const QRect row = rectOf(tree, 4);
    ASSERT_GT(area.width(), 700);
    const QImage wide = grab(QStringLiteral("tree-widest.png"));
    const QColor highlight(wide.pixel(row.left() + 2, row.center().y()));
    const QColor ground(wide.pixel(area.right() - 3, row.bottom() + row.height()));
    EXPECT_NE(highlight, ground);
    for (const int x : {area.left() + area.width() / 2, area.right() - 3})
        EXPECT_LT(contrast(QColor(wide.pixel(x, row.center().y())), highlight), 1.1)
            << "the selection stops short of x=" << x << " in a pane " << area.width() << " wide";
}

// The search field: Enter with nothing typed says so beside the field and
// leaves the page; Esc clears; after Voltar the field shows the words of the
// results shown; a very long query stays inside the results' heading.
TEST_F(ViewerWindow, SearchFieldKeys) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-search-field.log")));
    ViewerRun& viewer = *m_viewer;
    const QString home = viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s);

    ASSERT_TRUE(keys({QStringLiteral("ctrl+k"), QStringLiteral("space"), QStringLiteral("Return")}));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(viewer.ask(QStringLiteral("hint"), QStringLiteral("hint"), 30s).toStdString(),
              "Digite uma ou mais palavras para buscar no texto dos documentos.");
    grab(QStringLiteral("search-empty.png"));
    EXPECT_EQ(viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s), home);
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_EQ(viewer.ask(QStringLiteral("field"), QStringLiteral("field"), 30s).toStdString(), "");

    ASSERT_TRUE(typeText(m_display->name(), QStringLiteral("concreto")));
    EXPECT_TRUE(viewer.ask(QStringLiteral("hint"), QStringLiteral("hint"), 30s).isEmpty())
        << "the note outlived typing";
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_EQ(viewer.ask(QStringLiteral("field"), QStringLiteral("field"), 30s).toStdString(), "");

    ASSERT_TRUE(typeText(m_display->name(), QStringLiteral("alvenaria")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    ASSERT_TRUE(keys({QStringLiteral("alt+Left")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    EXPECT_TRUE(pageText(viewer).contains(QStringLiteral("documentos: concreto")));
    EXPECT_EQ(viewer.ask(QStringLiteral("field"), QStringLiteral("field"), 30s).toStdString(), "concreto");
    ASSERT_TRUE(keys({QStringLiteral("alt+Right")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    EXPECT_EQ(viewer.ask(QStringLiteral("field"), QStringLiteral("field"), 30s).toStdString(), "alvenaria");

    // 300 letters with no blank: the heading breaks them inside the page's width.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+k")}));
    ASSERT_TRUE(typeText(m_display->name(), QString(300, QLatin1Char('x'))));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    const QString widths = viewer.ask(
        QStringLiteral("js [document.querySelector('p.resumo').scrollWidth, document.querySelector('p.resumo')"
                       ".clientWidth, document.documentElement.scrollWidth, window.innerWidth]"),
        QStringLiteral("js"), 30s);
    const QJsonArray w = QJsonDocument::fromJson(widths.toUtf8()).array().at(0).toArray();
    ASSERT_EQ(w.size(), 4) << widths.toStdString();
    EXPECT_LE(w.at(0).toInt(), w.at(1).toInt()) << "the heading runs off: " << widths.toStdString();
    EXPECT_LE(w.at(2).toInt(), w.at(3).toInt()) << "the page scrolls sideways: " << widths.toStdString();
    grab(QStringLiteral("search-long-query.png"));
}

// The main window is borderless and maximised by default; F11 makes it a
// normal window with a title bar (under a window manager), and that is what
// the next run opens; F11 again brings the borderless one back.
TEST_F(ViewerWindow, F11SwitchesToANormalWindowAndItIsRemembered) {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QELM_MISSING_TOOL("openbox", "openbox") << ": a window manager draws the title bar";
    m_display.emplace(1280, 800);
    ASSERT_FALSE(m_display->name().isEmpty());
    QProcess manager;
    QProcessEnvironment managerEnvironment = QProcessEnvironment::systemEnvironment();
    managerEnvironment.insert(QStringLiteral("DISPLAY"), m_display->name());
    manager.setProcessEnvironment(managerEnvironment);
    manager.start(QStringLiteral("openbox"), {});
    ASSERT_TRUE(manager.waitForStarted(10000));
    std::this_thread::sleep_for(1s);

    ASSERT_NO_FATAL_FAILURE(startViewer(QStringLiteral("viewer-f11.log")));
    QStringList window = answer(QStringLiteral("window"));
    ASSERT_EQ(window.size(), 9) << window.join(' ').toStdString();
    EXPECT_EQ(window[0].toStdString(), "maximised");
    EXPECT_EQ(rectOf(window, 5), QRect(0, 0, 1280, 800));
    EXPECT_EQ(rectOf(window, 1), rectOf(window, 5)) << "the borderless window has a frame";

    viewer().send(QStringLiteral("focus browser"));
    ASSERT_TRUE(keys({QStringLiteral("F11")}));
    // The window manager frames the window a moment after it is shown.
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(250ms);
        window = answer(QStringLiteral("window"));
        if (window.size() == 9 && rectOf(window, 5).top() - rectOf(window, 1).top() > 10)
            break;
    }
    ASSERT_EQ(window.size(), 9);
    EXPECT_EQ(window[0].toStdString(), "normal");
    const QRect frame = rectOf(window, 1);
    const QRect inner = rectOf(window, 5);
    EXPECT_GT(inner.top() - frame.top(), 10) << "no title bar above the normal window";
    EXPECT_LT(frame.width(), 1280);
    std::this_thread::sleep_for(1s); // the page laid out anew for the window's new width
    EXPECT_TRUE(viewer()
                    .ask(QStringLiteral("grab ") + screenshotPath(QStringLiteral("window-normal.png")),
                         QStringLiteral("grabbed"), 30s)
                    .contains(QStringLiteral("1280x800")));
    viewer().send(QStringLiteral("quit"));
    EXPECT_EQ(viewer().waitForExit(30s), 0);

    ASSERT_NO_FATAL_FAILURE(startViewer(QStringLiteral("viewer-f11-again.log")));
    window = answer(QStringLiteral("window"));
    EXPECT_EQ(window[0].toStdString(), "normal") << "the normal window was not remembered";
    EXPECT_EQ(rectOf(window, 5).size(), inner.size());
    viewer().send(QStringLiteral("focus browser"));
    ASSERT_TRUE(keys({QStringLiteral("F11")}));
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(250ms);
        window = answer(QStringLiteral("window"));
        if (window.size() == 9 && rectOf(window, 5) == QRect(0, 0, 1280, 800))
            break;
    }
    ASSERT_EQ(window.size(), 9);
    EXPECT_EQ(window[0].toStdString(), "maximised");
    EXPECT_EQ(rectOf(window, 5), QRect(0, 0, 1280, 800));
    viewer().send(QStringLiteral("quit"));
    EXPECT_EQ(viewer().waitForExit(30s), 0);
    m_viewer.reset();
    manager.terminate();
    manager.waitForFinished(5000);
}

// The dark appearance, chosen in the settings: the window and the pages are
// dark as shown, their text legible (4.5:1 at least), the page files untouched.
TEST_F(ViewerWindow, DarkAppearanceDarkensWindowAndPages) {
    setSetting(QStringLiteral("aparencia/tema"), QStringLiteral("escura"));
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-dark.log")));
    ViewerRun& viewer = *m_viewer;
    grab(QStringLiteral("dark-home.png"));
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    const QRect browser = rectOf(answer(QStringLiteral("geometry")), 0);
    const QStringList tree = answer(QStringLiteral("tree-row"));
    // Each line of text of the page, on its own ground.
    const QString boxes = viewer.ask(
        QStringLiteral(
            "js Array.from(document.querySelectorAll('td, p, b, a')).filter(e => e.childNodes.length"
            " && Array.from(e.childNodes).some(n => n.nodeType === 3 && n.textContent.trim().length > 2))"
            ".slice(0, 40).map(e => { const r = e.getBoundingClientRect(); const k = window.devicePixelRatio;"
            " return [r.left * k, r.top * k, r.width * k, r.height * k]; })"),
        QStringLiteral("js"), 30s);
    const QJsonArray list = QJsonDocument::fromJson(boxes.toUtf8()).array().at(0).toArray();
    ASSERT_GT(list.size(), 5) << boxes.toStdString();
    std::vector<QRect> areas;
    for (const QJsonValue& value : list) {
        const QJsonArray r = value.toArray();
        const QRect area(browser.left() + int(r.at(0).toDouble()), browser.top() + int(r.at(1).toDouble()),
                         int(r.at(2).toDouble()), int(r.at(3).toDouble()));
        if (area.height() >= 8 && area.width() >= 8 && area.bottom() <= browser.bottom())
            areas.push_back(area);
    }
    ASSERT_GT(areas.size(), 5u);
    // The page may still be painting its last rows: a few shots, the last one judged.
    QImage shot;
    std::vector<std::string> illegible;
    for (int attempt = 0; attempt < 4 && (shot.isNull() || !illegible.empty()); ++attempt) {
        std::this_thread::sleep_for(500ms);
        shot = grab(QStringLiteral("dark-price-table.png"));
        illegible.clear();
        for (const QRect& area : areas) {
            const QColor ground = groundOf(shot, area);
            const QColor ink = inkOf(shot, area, ground);
            if (contrast(ink, ground) < 4.5)
                illegible.push_back("text " + ink.name().toStdString() + " on " + ground.name().toStdString() + " at " +
                                    std::to_string(area.x()) + "," + std::to_string(area.y()));
        }
    }
    for (const std::string& line : illegible)
        ADD_FAILURE() << line << " (contrast under 4.5:1)";
    const QColor page = groundOf(shot, browser);
    const QColor treeGround = groundOf(shot, rectOf(tree, 0));
    EXPECT_LT(luminance(page), 0.05) << "the page is not dark: " << page.name().toStdString();
    EXPECT_LT(luminance(treeGround), 0.05) << "the tree is not dark: " << treeGround.name().toStdString();
    const QString written = fileText(m_root + QStringLiteral("/system/tp.html"));
    EXPECT_FALSE(written.isEmpty());
    EXPECT_FALSE(written.contains(QStringLiteral("qelm-aparencia"))) << "the page file was changed";
}

// The home page tells what each search looks at, and promises nothing the service search cannot find.
TEST_F(ViewerWindow, HomePageSaysWhatEachSearchFinds) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-home-searches.log")));
    const QString text = pageText(*m_viewer).simplified();
    EXPECT_FALSE(text.contains(QStringLiteral("tubo de aço"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nome de um grupo ou subgrupo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("texto de todos os documentos"))) << text.toStdString();
}

// Keys typed while the catalogue is still loading: Ctrl+K while the wait
// window shows, the words and Enter as the main window comes up. The words go
// into the search field, and Enter searches them; nothing reaches the tree,
// whose first section stays open.
TEST_F(ViewerWindow, CtrlKTypedWhileLoadingStillLeadsToTheSearch) {
    m_display.emplace(1024, 768);
    ASSERT_FALSE(m_display->name().isEmpty());
    m_viewer.emplace(m_cd, m_root, m_display->name(), stderrFile(QStringLiteral("viewer-early-keys.log")),
                     environment());
    ViewerRun& viewer = *m_viewer;
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("intro-loaded ok"), 60s).isEmpty());
    viewer.send(QStringLiteral("skip"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("wait-shown"), 30s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_TRUE(keys({QStringLiteral("ctrl+k")}));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("main-shown"), 60s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_TRUE(typeText(m_display->name(), QStringLiteral("concreto")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html")));
    EXPECT_EQ(viewer.ask(QStringLiteral("field"), QStringLiteral("field"), 30s).toStdString(), "concreto");
    EXPECT_EQ(viewer.ask(QStringLiteral("expanded vol1"), QStringLiteral("expanded"), 30s).toStdString(), "vol1 1");
}

} // namespace
