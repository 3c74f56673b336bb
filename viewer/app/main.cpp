// qelmview: the catalogue viewer. With no command it is the windowed viewer;
// the commands run the viewer's pages, navigation and tree without a display.

#include "clsdbolesupport.h"
#include "headlesscommands.h"

#include <viewer/apppath.h>
#include <viewerui/viewer.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // No command (the folder may be given with --app-dir): the windows.
    if (args.empty() || (args.size() == 2 && args[0] == "--app-dir" && !args[1].empty())) {
        const std::filesystem::path folder =
            args.empty() ? qelm::viewer::programFolder() : std::filesystem::absolute(args[1]).lexically_normal();
        if (folder.empty()) {
            std::fprintf(stderr, "qelmview: the program's own folder cannot be read; give it with --app-dir DIR.\n");
            return 1;
        }
        qelm::viewer::ClsdboleSupport support;
        std::string text = folder.string();
        if (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return qelm::viewerui::runViewer(text, support);
    }
    return qelm::viewer::runHeadless(args);
}
