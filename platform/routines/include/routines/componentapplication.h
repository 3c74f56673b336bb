#pragma once

namespace qelm::routines {

// For a component library whose windows need a QApplication its caller may
// not have: makes one (offscreen when there is no display); false when none
// can be had. An application made here keeps the library loaded for good, as
// it holds on to arguments that live in the library: the library's lock count
// is raised once.
bool ensureComponentApplication();

} // namespace qelm::routines
