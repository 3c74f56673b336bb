#pragma once

// An edition's identity, as the catalogue's table `edicao` holds it (one row:
// titulo, numero, referencia "AAAA-MM", publicacao "AAAA-MM-DD"). One edition
// is newer than another when its (referencia, numero) is greater.

#include <filesystem>
#include <optional>
#include <string>

namespace qelm::update {

struct Edition {
    std::string titulo;
    long long numero = 0;
    std::string referencia;
    std::string publicacao;

    bool operator==(const Edition&) const = default;
};

bool isNewer(const Edition& candidate, const Edition& installed);

// "AAAA-MM nº N", for messages.
std::string describe(const Edition& edition);

// The edition's folder name under QELM_ROOT/edicoes: "AAAA-MM-N".
std::string folderName(const Edition& edition);

// Empty when the identity can name a folder and be compared; else why not.
std::string identityFault(const Edition& edition);

// The edition of a catalogue file; nullopt when the file has no table
// `edicao` or no row in it. Throws std::runtime_error when the file cannot be
// read as a database.
std::optional<Edition> readEdition(const std::filesystem::path& catalogue);

} // namespace qelm::update
