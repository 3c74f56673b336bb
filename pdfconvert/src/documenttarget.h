#pragma once

// Where a pending document's PDF goes: a two-level tree under the destination
// root, named from the row's folder code `Caminho` and document code `Codigo`.

#include <string>

namespace qelm::kestrin {

struct DocumentTarget {
    // Characters 1 to 6 and 8 to 13 of Caminho (fewer when it is shorter).
    std::string level1;
    std::string level2;
    // Lower-cased below the root: root + level1 + "/" + level2 + "/" + codigo + ".pdf".
    std::string folder1;
    std::string folder2;
    std::string target;
    // Why the row may not be converted (a code that would lead outside the
    // root); empty when it may.
    std::string refusal;
};

// root ends in the separator and is kept as given: file names are
// case-sensitive here, so only the part below it is lower-cased.
DocumentTarget documentTarget(const std::string& root, const std::string& caminho, const std::string& codigo);

// Characters 3 and 4 of Codigo are "17": a document that is never converted.
bool isNeverConverted(const std::string& codigo);

} // namespace qelm::kestrin
