#pragma once

// The desktop's menu entry for the catalogue: an XDG desktop entry that starts
// the viewer from the folder setup installed the catalogue from, with the
// CD's emblem for its icon. Entries whose folder no longer holds the
// catalogue are removed, so the menu never offers a catalogue that is gone.

#include <filesystem>
#include <string>

namespace qelm::preloader {

// The user's folder of menu entries: "applications" in the user's data folder
// (shell::dataHomeFolder(): $XDG_DATA_HOME when absolute, else ~/.local/share).
std::filesystem::path applicationsFolder();

// The entry's text for the catalogue in appFolder (ending in "/").
std::string menuEntryText(const std::string& appFolder);

// The entry's file name for appFolder: one per folder, the same on every run.
std::string menuEntryName(const std::string& appFolder);

// Whether the folder holds a catalogue the viewer can be started on.
bool holdsCatalogue(const std::string& appFolder);

// Removes each entry of this program in applications whose folder no longer
// holds the catalogue, then writes the entry for appFolder. Throws
// std::runtime_error (in Portuguese) when the entry cannot be written.
void updateMenuEntries(const std::string& appFolder, const std::filesystem::path& applications);

} // namespace qelm::preloader
