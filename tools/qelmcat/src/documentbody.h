#pragma once

#include <qelmcat/samplecontent.h>

#include <string>
#include <vector>

namespace qelm::qelmcat {

// What a sample document is about, which chooses its paragraphs.
struct DocumentPlace {
    std::string code; // may be empty (then the title chooses)
    std::string tipo; // ET, CM, TP, MP, MD, DP, MO, ...
    std::string title;
    std::string groupCode; // the general or section group whose technical text it takes
    std::string subject;   // what "{assunto}" becomes
};

// The paragraphs of each page of a sample document.
using DocumentBody = std::vector<std::vector<std::string>>;

// A document's body, the same on every run: an opening for its type, paragraphs of its
// group chosen by its code, the paragraphs only it carries, and a closing. Specifications
// and descriptive memorials, and one in four of the others but drawings, take two pages.
DocumentBody documentBody(const BodyTexts& texts, const DocumentPlace& place);

} // namespace qelm::qelmcat
