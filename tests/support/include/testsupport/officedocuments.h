#pragma once

// Word and Excel documents written by LibreOffice at test time, for the tests
// and benchmarks that convert real office files: each NAME.txt (a plain text)
// becomes NAME.doc and each NAME.csv (a table) NAME.xls, in one folder.

#include <testsupport/programrun.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qelm::testing {

// A document's file name without extension, and its content.
using DocumentSource = std::pair<std::string, std::string>;

// soffice's own profile below profileFolder (made on the first run and shared
// by the later ones, which then start faster) keeps the user's out of it.
// Empty when soffice wrote every document; else what went wrong.
inline std::string writeOfficeDocuments(const std::filesystem::path& folder, const std::filesystem::path& profileFolder,
                                        const std::vector<DocumentSource>& texts,
                                        const std::vector<DocumentSource>& tables) {
    const std::string profile = "-env:UserInstallation=file://" + profileFolder.string();
    std::string errors;
    const auto convert = [&](const std::vector<DocumentSource>& sources, const char* extension, const char* filter) {
        if (sources.empty())
            return;
        std::vector<std::string> arguments = {profile, "--headless", "--convert-to",
                                              filter,  "--outdir",   folder.string()};
        for (const auto& [name, content] : sources) {
            const std::filesystem::path source = folder / (name + extension);
            std::ofstream(source, std::ios::binary) << content;
            arguments.push_back(source.string());
        }
        const ProgramRun run = runProgram("soffice", arguments);
        if (run.exitCode != 0)
            errors += "soffice --convert-to " + std::string(filter) + " ended with " + std::to_string(run.exitCode) +
                      ": " + run.err;
    };
    convert(texts, ".txt", "doc:MS Word 97");
    convert(tables, ".csv", "xls");
    for (const auto& [sources, extension] : {std::pair{&texts, ".doc"}, std::pair{&tables, ".xls"}}) {
        for (const auto& [name, content] : *sources) {
            if (!std::filesystem::exists(folder / (name + extension)))
                errors += "soffice did not write " + name + extension + "; ";
        }
    }
    return errors;
}

} // namespace qelm::testing
