#pragma once

// File operations of the update library: each either completes or throws a
// Failure naming the file and the system's reason (a full disk, say).

#include <filesystem>
#include <string>

namespace qelm::update {

// Writes text to file through a temporary beside it, flushed, then renamed in.
void writeFileAtomically(const std::filesystem::path& file, const std::string& text, mode_t mode = 0644);

// The whole file; nullopt-like empty result with found=false when missing.
bool readWholeFile(const std::filesystem::path& file, std::string& text, std::size_t maxBytes);

// Copies source to target (replacing it), keeping mode and modification time, flushed to disk.
void copyFileKeepingTimes(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies the rest of in to out, flushed, with in's mode and times; 0 or the errno.
int copyDescriptor(int in, int out);

// A hard link when both are on one file system, else a copy.
void linkOrCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// Flushes the file system that holds path (data and names).
void syncFileSystem(const std::filesystem::path& path);

// Creates the folder and its parents; throws Failure.
void makeFolders(const std::filesystem::path& folder);

} // namespace qelm::update
