#pragma once

// What the reader is told when something the viewer does fails: one Portuguese
// message that says what did not work and what to do, with the system's own
// text kept as detail for whoever mends it.

#include <exception>
#include <string>

namespace qelm::viewerui {

// The message box text for a failure caught by a handler.
std::string readerMessage(const std::exception& failure);
// The technical account behind that message, for the box's details button;
// empty where the message already says all there is.
std::string readerDetail(const std::exception& failure);

// The viewer could not start itself again from the CD folder.
std::string restartFailedMessage(const std::string& program, const std::string& detail);

} // namespace qelm::viewerui
