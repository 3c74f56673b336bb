#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace qelm::viewerui {

class frmShockwave1;
class frmShockwave2;

// What an end-to-end test sees of the running viewer, with QELM_VIEWER_TEST=1:
// each event as a line "qelmview-test: EVENT ARGUMENT" on standard output, and
// commands read line by line from standard input, each answered by an event:
//   click KEY        mouse click on the tree node KEY            -> clicked KEY
//   js SCRIPT        runs SCRIPT in the browser's page             -> js RESULT
//   bar COMMAND      presses the command-bar movie's button        -> command-bar COMMAND
//   skip             presses the intro's skip button               -> intro-command ...
//   back, forward    what Alt+Left and Alt+Right do                -> (navigation events)
//   url              the browser's address                          -> url ADDRESS
//   text             the text of the shown page                     -> text TEXT
//   grab FILE        a screenshot of the screen into FILE (PNG)    -> grabbed FILE WxH
//   snap FILE        the same at once, not waiting for the page's next frames
//   print            prints the shown page                          -> printed FILE OK
//   title            the main window's title                        -> title TEXT
//   selected         the key of the tree node selected (- for none) -> selected KEY
//   focus tree [KEY] keyboard focus on the tree, with node KEY current
//                    (none given: the first node, when none is)     -> focused tree ...
//   focus browser    keyboard focus on the browser                  -> focused browser
//   field, hint      the search field's text; its note shown         -> field TEXT, hint TEXT
//   window           the main window's kind, frame and inner area    -> window normal|maximised X Y W H X Y W H
//   tree-row         the tree's visible area and its current row     -> tree-row X Y W H X Y W H
//   strip            the strip above the tree and its restart picture -> strip X Y W H X Y W H
//   expanded KEY     whether the tree node KEY is open               -> expanded KEY 1|0
//   geometry [bar]   the browser's (or the command bar's) place on the screen -> geometry X Y W H
//   barjs SCRIPT     runs SCRIPT in the command-bar movie            -> barjs RESULT
//   quit             ends the program                               -> (exit 0)
// Navigation events: before-navigate, navigate-complete, page-loaded (ok|failed and address),
// page-error (address and the browser's error text), missing-document (address), history
// (back=0|1 forward=0|1, whenever it changes); notice TEXT when the reader is told something.
class TestHook final : public QObject {
    Q_OBJECT
public:
    // Null unless QELM_VIEWER_TEST=1.
    static TestHook* create(QObject* parent);

    void attachIntro(frmShockwave1* intro);
    void attachMain(frmShockwave2* main);
    void report(const QString& event, const QString& argument = {});

private:
    explicit TestHook(QObject* parent);
    void readCommands();
    void run(const QString& line);
    bool runWindowCommand(const QString& command, const QString& argument);
    void clickNode(const QString& key);
    void grab(const QString& file);
    void focus(const QString& what);
    void dragSplitter(int dx);

    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    frmShockwave1* m_intro = nullptr;
    frmShockwave2* m_main = nullptr;
};

} // namespace qelm::viewerui
