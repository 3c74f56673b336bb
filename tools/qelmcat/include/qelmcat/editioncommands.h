#pragma once

// The commands on a catalogue's edition: its identity, its summary, and what changed since
// another edition. Each takes the command line from the command's name on and throws
// CatalogueError or edition::EditionError with a message for the user. FILE may also be a CD
// folder: its catalogue "dbqelmcd.swd" is meant.

#include <iosfwd>
#include <string>
#include <vector>

namespace qelm::qelmcat {

// edicao FILE --numero N --referencia AAAA-MM [--titulo T] [--publicacao AAAA-MM-DD]
void editionCommand(const std::vector<std::string>& args, std::ostream& out);
// info FILE
void infoCommand(const std::vector<std::string>& args, std::ostream& out);
// diferencas ANTIGO NOVO [--planilha ARQ.csv | --json] [--gravar]
void differencesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace qelm::qelmcat
