// qelmview-teste: the windowed viewer with its test driver, for the end-to-end
// tests. Built in the build tree only, never installed: events go to standard
// output, commands come from standard input (testhook.h).
//   qelmview-teste --app-dir CD_DIR

#include "testhook.h"

#include <viewerui/clsdbolesupport.h>
#include <viewerui/viewer.h>

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("the CD folder"), QStringLiteral("DIR"));
    parser.addOption(appDir);
    if (!parser.parse(arguments) || parser.value(appDir).isEmpty() || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "usage: qelmview-teste --app-dir CD_DIR\n");
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::absolute(parser.value(appDir).toStdString()).lexically_normal();
    std::string text = folder.string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    qelm::viewer::ClsdboleSupport support;
    return qelm::viewerui::runViewer(text, support, [] { return std::make_unique<qelm::viewerui::TestHook>(); });
}
