#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

// The hand-written part of the sample catalogue, read from the CSV files of the folder
// tools/qelmcat/sample (built into the program); samplebuilder turns it into rows and files.

// One kind of service; it gives one price row per variant of its variant set ("" for one row).
struct ServiceStem {
    std::string text;
    std::string unit;
    std::string variants;
};

enum class PriceRows {
    Listed,      // a heading row and one row per service
    HeadingOnly, // the heading row alone: the subgroup has no price table
    None,        // no row at all
};

struct SubgroupData {
    std::string name;
    bool materiais = false;
    std::vector<ServiceStem> services;
    PriceRows priceRows = PriceRows::Listed;
};

struct GroupData {
    std::string code;
    std::string name;
    std::vector<SubgroupData> subgroups;
};

// Materials: level 1 groups of level 2 groups (families) of level 3 kinds, each kind priced
// in every variant of its family.
struct MaterialKind {
    std::string name;
    std::string unit; // empty: each variant's own unit
};

struct MaterialVariant {
    std::string text;
    std::string unit;
    double factor = 1; // scales the family's base price
};

struct MaterialFamily {
    std::string name;
    double basePrice = 0;
    std::vector<MaterialKind> kinds;
    std::vector<MaterialVariant> variants;
};

struct MaterialGroup {
    std::string name;
    std::vector<MaterialFamily> families;
};

// The four sections' own groups (codes "MP", "TP", "ET", "MO").
struct SectionDocument {
    std::string code; // empty: the file lies in the group's folder
    std::string tipo;
    std::string title;
    std::string nome; // empty: the code in lower case with ".pdf"
};

struct SectionSubgroup {
    std::string name;
    std::vector<SectionDocument> documents;
};

struct SectionGroup {
    std::string code;
    std::string name;
    std::vector<SectionSubgroup> subgroups;
};

// The paragraphs the sample's documents are made of (textos.csv), by use: an opening and a
// closing by document type, technical text by group code (general or section group),
// general text, and text only one document (by code) carries. "{assunto}" in a paragraph
// stands for the document's subject (its subgroup, in lower case).
struct BodyTexts {
    std::map<std::string, std::vector<std::string>, std::less<>> openings;
    std::map<std::string, std::vector<std::string>, std::less<>> closings;
    std::map<std::string, std::vector<std::string>, std::less<>> groupTexts;
    std::map<std::string, std::vector<std::string>, std::less<>> documentTexts;
    std::vector<std::string> general;
};

struct SampleContent {
    std::vector<SectionGroup> sectionGroups;
    std::vector<GroupData> generalGroups; // in code order "01", "02", ...
    std::vector<MaterialGroup> materialGroups;
    // A named list of variants ("altura até 3,00 m", ...) appended to a service text.
    std::map<std::string, std::vector<std::string>, std::less<>> serviceVariants;
    BodyTexts bodies;

    // The variants of a set; the set "" is one variant without text.
    [[nodiscard]] const std::vector<std::string>& variants(std::string_view set) const;
};

// The text of one of the sample's CSV files by its name ("grupos.csv", ...).
using SampleFileReader = std::function<std::string_view(std::string_view name)>;

// Reads the sample content from its CSV files. Throws CatalogueError naming the file and line
// of a row that does not fit (a code out of its place, a reference to nothing).
SampleContent readSampleContent(const SampleFileReader& file);

// The sample content of the CSV files built into the program, read once.
const SampleContent& sampleContent();

} // namespace qelm::qelmcat
