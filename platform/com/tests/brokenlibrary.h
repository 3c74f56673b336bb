/*
 * Each LibraryDamage pairs a description, a function that builds the damaged file at a path, and a
 * fragment expected in the rejection reason. Most damages copy the intact component and then cut
 * it with resize_file or rewrite header fields through editElf. editElf reads the ELF header and
 * program header table, lets a callback edit them, and writes both back in place.
 */
#pragma once

// Damaged copies of the test component, made at test time: what a library
// file on a scratched CD or a careless copy may look like. Each damage takes
// a path and leaves there a file (or a FIFO, or a folder) that the loader
// must never be handed.

#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qelmtest {

struct LibraryDamage {
    const char* what;
    std::function<void(const std::string& component, const std::filesystem::path& at)> make;
    const char* says; // a part of the reason given
};

// Rewrites the ELF header and program headers of a 64-bit library in place.
inline void editElf(const std::filesystem::path& file,
                    const std::function<void(Elf64_Ehdr&, std::vector<Elf64_Phdr>&)>& edit) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    Elf64_Ehdr header{};
    io.read(reinterpret_cast<char*>(&header), sizeof header);
    // Expects e_phnum and e_phoff to describe a readable table; every damage calls it only on a
    // fresh copy.
    std::vector<Elf64_Phdr> programs(header.e_phnum);
    io.seekg(static_cast<std::streamoff>(header.e_phoff));
    io.read(reinterpret_cast<char*>(programs.data()),
            static_cast<std::streamsize>(programs.size() * sizeof(Elf64_Phdr)));
    // The offset is saved before the edit because a callback may move e_phoff. The table is
    // written back where it was read, not at the new offset.
    const Elf64_Off tableAt = header.e_phoff;
    edit(header, programs);
    io.seekp(0);
    io.write(reinterpret_cast<const char*>(&header), sizeof header);
    io.seekp(static_cast<std::streamoff>(tableAt));
    io.write(reinterpret_cast<const char*>(programs.data()),
             static_cast<std::streamsize>(programs.size() * sizeof(Elf64_Phdr)));
}

inline void copyOf(const std::string& component, const std::filesystem::path& at) {
    std::filesystem::copy_file(component, at, std::filesystem::copy_options::overwrite_existing);
}

inline void truncatedCopy(const std::string& component, const std::filesystem::path& at, std::uintmax_t size) {
    copyOf(component, at);
    std::filesystem::resize_file(at, size);
}

inline std::vector<LibraryDamage> libraryDamages() {
    return {
        {"cut inside its last loadable segment",
         [](const std::string& c, const auto& at) {
             copyOf(c, at);
             // end is the largest file offset reached by any PT_LOAD segment, so cutting one byte
             // below it leaves the last loadable segment one byte short.
             std::uint64_t end = 0;
             editElf(at, [&](Elf64_Ehdr&, std::vector<Elf64_Phdr>& programs) {
                 for (const Elf64_Phdr& program : programs)
                     if (program.p_type == PT_LOAD)
                         end = std::max<std::uint64_t>(end, program.p_offset + program.p_filesz);
             });
             std::filesystem::resize_file(at, end - 1);
         },
         "a loadable segment ends past the end"},
        {"cut to 100000 bytes", [](const std::string& c, const auto& at) { truncatedCopy(c, at, 100000); },
         "is truncated"},
        {"only its ELF header", [](const std::string& c, const auto& at) { truncatedCopy(c, at, sizeof(Elf64_Ehdr)); },
         "program headers end past the end"},
        {"a header cut short", [](const std::string& c, const auto& at) { truncatedCopy(c, at, 20); },
         "ELF header is incomplete"},
        {"empty", [](const std::string& c, const auto& at) { truncatedCopy(c, at, 0); }, "not an ELF library"},
        {"program headers placed past the end",
         [](const std::string& c, const auto& at) {
             copyOf(c, at);
             const auto size = std::filesystem::file_size(at);
             // The table is placed 8 bytes before the end, so it starts inside the file but cannot
             // fit.
             editElf(at, [&](Elf64_Ehdr& header, auto&) { header.e_phoff = size - 8; });
         },
         "program headers end past the end"},
        {"a program header table whose end wraps around",
         [](const std::string& c, const auto& at) {
             copyOf(c, at);
             // An offset 100 below the 64-bit maximum makes offset plus table size wrap around to
             // a small number, so only an overflow-aware bound check rejects it.
             editElf(at, [](Elf64_Ehdr& header, auto&) { header.e_phoff = ~Elf64_Off{0} - 100; });
         },
         "program headers end past the end"},
        {"a loadable segment longer than the file",
         [](const std::string& c, const auto& at) {
             copyOf(c, at);
             const auto size = std::filesystem::file_size(at);
             editElf(at, [&](Elf64_Ehdr&, std::vector<Elf64_Phdr>& programs) {
                 for (Elf64_Phdr& program : programs)
                     if (program.p_type == PT_LOAD) {
                         // Only the first PT_LOAD header changes. Both sizes become one byte more
                         // than the whole file, which keeps memsz at least filesz.
                         program.p_filesz = program.p_memsz = size + 1;
                         return;
                     }
             });
         },
         "a loadable segment ends past the end"},
        {"a segment offset that wraps around",
         [](const std::string& c, const auto& at) {
             copyOf(c, at);
             editElf(at, [](Elf64_Ehdr&, std::vector<Elf64_Phdr>& programs) {
                 for (Elf64_Phdr& program : programs)
                     if (program.p_type == PT_LOAD && program.p_filesz > 0) {
                         program.p_offset = ~Elf64_Off{0} - 10;
                         return;
                     }
             });
         },
         "a loadable segment ends past the end"},
        {"a FIFO", [](const std::string&, const auto& at) { ::mkfifo(at.c_str(), 0644); }, "(a FIFO)"},
        {"a folder", [](const std::string&, const auto& at) { std::filesystem::create_directory(at); }, "(a folder)"},
        {"text", [](const std::string&, const auto& at) { std::ofstream(at) << "not a library\n"; },
         "not an ELF library"},
    };
}

} // namespace qelmtest
