#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qelm::qelmcat {

// `qelmcat index CD_DIR`: puts a new full-text index of the CD's documents (the rows of
// `arquivos`, read below CD_DIR/arvore/) into CD_DIR/dbqelmcd.swd. Each document skipped is
// a warning on errors, and a long run reports documents done there a few times a second;
// the summary goes to out. Throws CatalogueError when the index cannot be written, the
// earlier index then kept.
void indexCd(const std::filesystem::path& cdDir, std::ostream& out, std::ostream& errors);

// The command line "index CD_DIR [--max-mb N] [--max-seconds N]": the limits of one
// document (size of its file, time to read its text) beside indexCd's work.
void indexCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors);

} // namespace qelm::qelmcat
