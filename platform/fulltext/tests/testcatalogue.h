#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qelm::fulltext::test {

struct TestDocument {
    TestDocument(std::int64_t id, std::string title, std::vector<std::string> pages, std::string nome = {},
                 std::string caminho = "01/010100/")
        : id(id), title(std::move(title)), pages(std::move(pages)), nome(std::move(nome)), caminho(std::move(caminho)) {
    }

    std::int64_t id = 0;
    std::string title;
    std::vector<std::string> pages; // the text an index gets for it
    std::string nome;               // empty: "doc<id>.pdf"
    std::string caminho;
};

// A catalogue file with the three tables the search reads: group "01" (ID 1), its
// subgroup "010100" (ID 10) and the documents, all in that subgroup.
void createCatalogue(const std::filesystem::path& file, const std::vector<TestDocument>& documents);

// Writes an index of the documents' pages into the catalogue file.
void writeIndex(const std::filesystem::path& file, const std::vector<TestDocument>& documents);

// Rows of a query, columns joined by "|".
std::vector<std::string> queryRows(const std::filesystem::path& file, const std::string& sql);

} // namespace qelm::fulltext::test
