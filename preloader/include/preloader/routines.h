#pragma once

// The support library's routines under the names setup uses: it must run
// before that library is installed, so it never loads it. The wait, the file
// test and the registry read are the platform's routines, linked into setup.

#include <registry/registry.h>

#include <string>

namespace qelm::preloader {

// The system folder with exactly one trailing separator; empty when it cannot be had.
std::string GetWindowsSysDir();
// The text up to its first NUL, or the whole text when it has none.
std::string StripTerminator(const std::string& strString);
// Makes strPathName end in the separator (trailing blanks dropped first, only
// when the separator is added) and returns it as it now stands.
std::string AddDirSep(std::string& strPathName);
// Waits nWhile seconds, pumping the thread's events throughout when lDoEvents;
// returns the seconds it took.
double Inkey(double nWhile, bool lDoEvents);
// True exactly when cFile is a file that can be opened for reading.
bool FileExist(const std::string& cFile);
// The value key of Section under Group as text; empty on any failure.
std::string ReadRegistry(registry::HKEY Group, const std::string& Section, const std::string& key);

// Blanks (spaces) removed on both sides.
std::string Trim(const std::string& text);

} // namespace qelm::preloader
