#pragma once

// The manifest of an edition package: its identity and every file a reader
// needs, with size and SHA-256. Text in UTF-8, one record a line, fields
// separated by TAB:
//
//   qelm-edicao	1
//   titulo	<text>
//   numero	<N>
//   referencia	<AAAA-MM>
//   publicacao	<AAAA-MM-DD>
//   arquivo	<sha256>	<size>	<path relative to the CD folder, "/" between names>
//   parte	<sha256>	<size>      (for a large file: its parts in order, right after it)
//
// A large file (the catalogue) is published as parts of kPartSize bytes, each
// under its own hash, so that an edition which changed some of its pages
// brings only the parts that changed; the reader puts the parts together and
// checks the whole file's hash.
//
// It is signed as it stands (manifesto.sig beside it); the reader checks the
// signature before it reads a line.

#include <update/edition.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::update {

inline constexpr const char* kManifestFile = "manifesto";
inline constexpr const char* kSignatureFile = "manifesto.sig";
inline constexpr const char* kObjectsFolder = "objetos";
// A manifest or signature larger than this is no package of ours.
inline constexpr std::size_t kMaxManifestBytes = 32u << 20;
inline constexpr std::size_t kMaxSignatureBytes = 4096;

// Files from this size on are published in parts.
inline constexpr std::uint64_t kPartThreshold = 1u << 20;
inline constexpr std::uint64_t kPartSize = 128u << 10;

struct FilePart {
    std::string sha256;
    std::uint64_t size = 0;
};

struct ManifestFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    std::vector<FilePart> parts; // empty: the file is one object
};

struct Manifest {
    Edition edition;
    std::vector<ManifestFile> files;
};

std::string formatManifest(const Manifest& manifest);

// Throws std::runtime_error (in Portuguese) for anything but a well-formed
// manifest whose paths all stay inside the edition folder.
Manifest parseManifest(std::string_view text);

// Empty when path is a plain relative path that stays inside its folder: no
// leading "/", no empty, "." or ".." name, no control character; else why not.
std::string pathFault(std::string_view path);

// Where the package keeps a file's content: "objetos/ab/abcdef...".
std::string objectPath(const std::string& sha256);

} // namespace qelm::update
