// pdfbatch: the converter's unattended batch for schedulers. It converts the
// home-page documents and every pending document of the authoring database
// named in the registry, as the batch window's Converter button does, and
// exits 0 when all pending documents were converted, 1 when some failed, 2
// when the run ended on an error.
#include "unattendedbatch.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: pdfbatch\n"
                               "Converts the pending documents of the authoring database named in the registry\n"
                               "(HKLM\\SOFTWARE\\Brisvane Zurizudod\\DefaultSQLServer) to PDF, without a window.\n"
                               "Exit status: 0 all converted, 1 some failed, 2 the run ended on an error.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    return qelm::kestrin::runUnattendedBatch();
}
