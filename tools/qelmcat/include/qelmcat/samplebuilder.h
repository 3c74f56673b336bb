#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace qelm::qelmcat {

struct SampleCounts {
    std::size_t groups = 0;
    std::size_t subgroups = 0;
    std::size_t documents = 0;
    std::size_t priceRows = 0;
    std::size_t materials = 0;
};

// The code of the general group number index (from 0): "01" to "99", then two characters of
// 0-9 and A-Z with at least one letter, skipping the section prefixes "MP", "TP", "ET", "MO",
// so that every subgroup keeps a four-character prefix of its own.
std::string generalGroupCode(std::size_t index);
// The editions the sample can be written as: 1 to this.
inline constexpr int kMaxSampleEdition = 60;

// How many copies of the general groups the codes allow.
int maxSampleScale();

// Writes the sample CD content into dir: the catalogue "dbqelmcd.swd" and the documents
// below "arvore". scale copies the general groups with their subgroups and price rows (the
// documents stay with the first copy) and multiplies the materials items. An earlier sample in dir (its catalogue and
// its "arvore" folder) is replaced once the new one is complete, so a build that fails (a full disk) leaves it
// whole; nothing else in dir is touched. edition numbers the sample's edition (its identity), and an
// edition after the first carries the changes of the months since the first (sampleedition.h).
SampleCounts buildSample(const std::filesystem::path& dir, int scale, int edition = 1);

} // namespace qelm::qelmcat
