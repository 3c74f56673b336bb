#pragma once

// The support class as an application object: one shared `clsdbole` for the
// whole process, created through the component runtime on first use, as
// clients of the library call it ("halvik.clsdbole" must be registered).

#include <halvik/clsdbole.h>

namespace qelm::halvik {

// The shared instance; it lives until the process ends. Throws com::ComError,
// saying which class is missing and how to register it, when it cannot be
// created; the next call tries again.
_clsdbole& application();

} // namespace qelm::halvik
