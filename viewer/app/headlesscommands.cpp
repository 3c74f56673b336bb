/*
 * Runs qelmview's commands without a display. runHeadless removes an optional leading --app-dir.
 * run checks the command's word count before it creates the support object and ViewerCore, then
 * builds a page, lists the tree, clicks a node or follows a navigation. Results go to standard
 * output one line per item. Every failure is caught in runHeadless and mapped to an exit code: 2
 * with the usage text for a usage error, and 1 with a message for catalogue, COM and other errors.
 */
#include "headlesscommands.h"
#include "headlessbrowser.h"

#include <viewer/apppath.h>
#include <viewer/navigationhandlers.h>
#include <viewer/viewercore.h>
#include <viewer/viewererror.h>
#include <viewerui/clsdbolesupport.h>

#include <com/comerror.h>
#include <dao/daoerror.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace qelm::viewer {

namespace {

constexpr const char* kUsage =
    "usage: qelmview [--app-dir DIR] page tp CODE | page tm CODE LEVEL | page search\n"
    "                                | page sm CODE WORDS SELECTION | page mt CODE WORDS SELECTION\n"
    "                                | page busca QUERY\n"
    "       qelmview [--app-dir DIR] navigate URL | tree | click KEY\n";

// Marks mistakes in the command line itself, so runHeadless can answer them with the usage text
// and exit code 2.
class UsageError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Flushes after each line, so lines already printed are out before a later failure ends the run.
void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The command's words after its name must be exactly those of the synopsis.
void expectArguments(const std::vector<std::string>& command, std::size_t words, std::size_t arguments,
                     const char* synopsis) {
    // For example, page tm CODE LEVEL has 2 words and 2 arguments, so the vector must hold exactly
    // 4 entries.
    if (command.size() != words + arguments)
        throw UsageError(std::string("wrong number of arguments: ") + synopsis);
}

// The second word picks the page and command[2] onward are its values. The text ViewerCore returns
// is printed by run.
std::string runPage(ViewerCore& core, const std::vector<std::string>& command) {
    if (command.size() < 2)
        throw UsageError("page wants one of tp, tm, search, sm, mt, busca");
    const std::string& kind = command[1];
    if (kind == "tp") {
        expectArguments(command, 2, 1, "page tp CODE");
        return core.CreateQueryAndShowTP(command[2]);
    }
    if (kind == "tm") {
        expectArguments(command, 2, 2, "page tm CODE LEVEL");
        return core.CreateQueryAndShowTM(command[2], command[3]);
    }
    if (kind == "search") {
        expectArguments(command, 2, 0, "page search");
        return core.CreateSearchPage();
    }
    if (kind == "sm" || kind == "mt") {
        expectArguments(command, 2, 3, kind == "sm" ? "page sm CODE WORDS SELECTION" : "page mt CODE WORDS SELECTION");
        std::string code = command[2];
        std::string words = command[3];
        return kind == "sm" ? core.SearchSM(code, words, command[4]) : core.SearchMT(code, words, command[4]);
    }
    if (kind == "busca") {
        expectArguments(command, 2, 1, "page busca QUERY");
        return core.SearchFullText(command[2]);
    }
    throw UsageError("unknown page " + kind + " (tp, tm, search, sm, mt, busca)");
}

void printTree(ViewerCore& core) {
    // Each node becomes one line of seven tab-separated fields, the last being + for an expanded
    // node and empty otherwise. A node with an empty parent key therefore starts its line with a
    // tab.
    for (const TreeNode& node : core.initTreeMenu())
        printLine(node.parentKey + '\t' + node.key + '\t' + node.text + '\t' + std::to_string(node.image) + '\t' +
                  std::to_string(node.selectedImage) + '\t' + node.tag + '\t' + (node.expanded ? "+" : ""));
}

// Finds the key among the tree's nodes and passes that node's tag, not its key, to nodeClick. The
// browser prints each address the click opens.
void click(ViewerCore& core, const std::string& key) {
    for (const TreeNode& node : core.initTreeMenu()) {
        if (node.key == key) {
            HeadlessBrowser browser(printLine);
            core.nodeClick(node.tag, browser);
            return;
        }
    }
    throw ViewerError("The tree menu has no node with the key '" + key + "'.");
}

void navigate(ViewerCore& core, const std::string& url) {
    // The handlers take the browser and the browser takes the handlers, so they are linked once
    // both exist. Both live only for this call.
    HeadlessBrowser browser(printLine);
    NavigationHandlers handlers(core, browser, core.support());
    browser.setHandlers(&handlers);
    browser.load(url);
}

int run(const std::string& appPath, const std::vector<std::string>& command) {
    const std::string& name = command[0];
    // Word counts are checked before the support object and the catalogue are created, so a usage
    // error never opens the catalogue. page checks its own counts later, in runPage.
    if (name != "page" && name != "navigate" && name != "tree" && name != "click")
        throw UsageError("unknown command " + name);
    if (name == "navigate")
        expectArguments(command, 1, 1, "navigate URL");
    if (name == "click")
        expectArguments(command, 1, 1, "click KEY");
    if (name == "tree")
        expectArguments(command, 1, 0, "tree");

    ClsdboleSupport support;
    ViewerCore core(support, appPath);
    if (name == "page")
        printLine(runPage(core, command));
    else if (name == "navigate")
        navigate(core, command[1]);
    else if (name == "tree")
        printTree(core);
    else
        click(core, command[1]);
    return 0;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "qelmview: %s\n", text.c_str());
    return 1;
}

} // namespace

int runHeadless(const std::vector<std::string>& args) {
    std::vector<std::string> command = args;
    // programFolder may be empty. That only matters when no --app-dir is given, which is why the
    // check comes after the option is read.
    std::filesystem::path appDir = programFolder();
    try {
        // --app-dir is recognised only as the first word. It takes the next word, and both are
        // removed before the command is read.
        if (!command.empty() && command[0] == "--app-dir") {
            if (command.size() < 2 || command[1].empty())
                throw UsageError("--app-dir wants a folder");
            appDir = std::filesystem::absolute(command[1]).lexically_normal();
            command.erase(command.begin(), command.begin() + 2);
        }
        if (command.empty())
            throw UsageError("no command given");
        if (appDir.empty())
            throw ViewerError("the program's own folder cannot be read; give it with --app-dir DIR.");
        return run(appPathOf(appDir), command);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "qelmview: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const dao::DaoError& error) {
        return fail("the catalogue cannot be read: " + std::string(error.what()) + " (error " +
                    std::to_string(error.number()) + ")");
    } catch (const com::ComError& error) {
        return fail(error.what());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

} // namespace qelm::viewer
