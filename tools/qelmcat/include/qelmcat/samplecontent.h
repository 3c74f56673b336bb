#pragma once

#include <string_view>
#include <vector>

namespace qelm::qelmcat {

// The hand-written part of the sample catalogue; samplebuilder turns it into rows and files.

// One kind of service; it gives one price row per variant of its variant set ("" for one row).
struct ServiceStem {
    std::string_view text;
    std::string_view unit;
    std::string_view variants;
};

enum class PriceRows {
    Listed,      // a heading row and one row per service
    HeadingOnly, // the heading row alone: the subgroup has no price table
    None,        // no row at all
};

struct SubgroupData {
    std::string_view name;
    bool materiais = false;
    std::vector<ServiceStem> services;
    PriceRows priceRows = PriceRows::Listed;
};

struct GroupData {
    std::string_view code;
    std::string_view name;
    std::vector<SubgroupData> subgroups;
};

// The general groups, in code order "01", "02", ...
const std::vector<GroupData>& generalGroups();
// A named list of variants ("altura até 3,00 m", ...) appended to a service text.
const std::vector<std::string_view>& serviceVariants(std::string_view set);

// Materials: level 1 groups of level 2 groups of level 3 kinds, each kind priced in every
// variant of its level 2 group. A kind is "name" or "name=unit"; a variant "text=unit" or
// "text=unit*factor" (factor scales the group's base price; default 1).
struct MaterialFamily {
    std::string_view name;
    double basePrice = 0;
    std::vector<std::string_view> kinds;
    std::vector<std::string_view> variants;
};

struct MaterialGroup {
    std::string_view name;
    std::vector<MaterialFamily> families;
};

const std::vector<MaterialGroup>& materialGroups();

// The four sections' own groups (codes "MP", "TP", "ET", "MO").
struct SectionDocument {
    std::string_view code; // empty: the file lies in the group's folder
    std::string_view tipo;
    std::string_view title;
    std::string_view nome;
};

struct SectionSubgroup {
    std::string_view name;
    std::vector<SectionDocument> documents;
};

struct SectionGroup {
    std::string_view code;
    std::string_view name;
    std::vector<SectionSubgroup> subgroups;
};

const std::vector<SectionGroup>& sectionGroups();

} // namespace qelm::qelmcat
