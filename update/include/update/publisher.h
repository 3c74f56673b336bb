#pragma once

// The publisher's side: an edition package written from a CD folder.
//
// SAIDA/objetos/ab/<sha256>   each file the reader needs, under its hash
// SAIDA/manifesto             the newest edition's manifest
// SAIDA/manifesto.sig         its detached signature
// SAIDA/edicoes/AAAA-MM-N/    each published edition's manifest and signature
//
// Publishing a later edition into the same SAIDA writes only the files whose
// content is new; the objects of earlier editions stay, so a reader part way
// through an earlier edition's download still finds them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qelm::update {

struct PublishReport {
    std::string edition; // "AAAA-MM nº N"
    std::size_t files = 0;
    std::size_t written = 0; // files whose content was not in SAIDA yet
    std::uint64_t bytes = 0;
    std::uint64_t writtenBytes = 0; // of them, the bytes new in SAIDA (a large file's new parts)
};

// Throws std::runtime_error (in Portuguese): a catalogue without its edition
// identity, an edition not newer than the one SAIDA holds, a symbolic link or
// an unreadable file in the CD folder, a wrong key, a full disk.
PublishReport publish(const std::filesystem::path& cdFolder, const std::filesystem::path& output,
                      const std::filesystem::path& secretKeyFile,
                      const std::function<void(const std::string&)>& progress = {});

} // namespace qelm::update
