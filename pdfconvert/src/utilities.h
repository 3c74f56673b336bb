#pragma once

// The support routines the converter needs, under the names its window uses
// (it loads no other library of the system): file tests and deletion, path
// pieces, the timed wait and the registry read. The file test, the wait and
// the registry read are the platform's routines, linked into the library.
// The separator is this platform's one wherever the originals looked for "\".

#include <cstdint>
#include <string>

namespace qelm::kestrin {

// True when the file opens for reading (a folder is no file).
bool FileExist(const std::string& cFile);
// Deletes every file the name names ("*" and "?" act as wildcards in its last
// segment). False, silently, when nothing could be deleted.
bool EraseFile(const std::string& cNameFileKill);
// The folder part of a path with its trailing separator; empty without one.
std::string StripFileName(const std::string& rsFileName);
// The text behind the last separator; the whole text without one.
std::string StripPathFile(const std::string& rsFileName);
// Waits nWhile seconds, running the caller's window events meanwhile when
// lDoEvents; returns the seconds it took.
double Inkey(double nWhile, bool lDoEvents);
// The value `key` of the key Section under Group as text (a REG_DWORD as the
// first three digits of its "000" form), or the empty text.
std::string ReadRegistry(std::int32_t Group, const std::string& Section, const std::string& key);

} // namespace qelm::kestrin
