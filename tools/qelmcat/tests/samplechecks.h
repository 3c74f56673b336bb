#pragma once

#include <filesystem>

namespace qelm::qelmcat::test {

struct SampleStats {
    long long sectionGroups = 0;
    long long generalGroups = 0;
    long long generalSubgroups = 0;
    long long generalDocuments = 0;
    long long priceRows = 0;
    long long materialGroups = 0;
    long long materialItems = 0;
};

SampleStats sampleStats(const std::filesystem::path& catalogue);

// The coding rules and the tree's needs, checked on the sample content in dir.
void expectWellFormedSample(const std::filesystem::path& dir);
// Every document row's file exists below dir/arvore and is a PDF.
void expectDocumentFiles(const std::filesystem::path& dir);

} // namespace qelm::qelmcat::test
