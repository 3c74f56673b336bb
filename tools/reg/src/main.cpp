// reg: query and change the registry hive from scripts, as the Windows tool does.

#include "commands.h"

#include <iostream>

int main(int argc, char** argv) {
    try {
        return qelm::regtool::runReg(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ERROR: " << error.what() << '\n';
        return 1;
    }
}
