// reg: query and change the registry hive from scripts, as the Windows tool does.

#include "commands.h"
#include "options.h"

#include <version/standardoptions.h>

#include <iostream>
#include <optional>
#include <string>

namespace {

// The tool's own /? text, then each command's.
std::string helpText() {
    using qelm::regtool::Command;
    std::string text = "Usage: " + qelm::regtool::usage(Command::Help);
    for (Command command : {Command::Query, Command::Add, Command::Delete, Command::Export, Command::Import})
        text += "\n" + qelm::regtool::usage(command);
    return text + "\nreg --help | --version\n";
}

} // namespace

int main(int argc, char** argv) {
    if (qelm::version::standardOption(argc, argv))
        return *qelm::version::answerStandardOption(argc, argv, "reg", helpText());
    try {
        return qelm::regtool::runReg(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ERROR: " << error.what() << '\n';
        return 1;
    }
}
