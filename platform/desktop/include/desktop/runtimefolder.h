#pragma once

namespace qelm::desktop {

// Qt wants a runtime folder private to the user, named by XDG_RUNTIME_DIR,
// and says on standard error when there is none (a scheduled run, ssh, a
// test). Without one, the program gets its own: $TMPDIR/qelm-runtime-UID
// (or /tmp/...), a folder of the user's with mode 0700, made when missing;
// when that name is taken by anything else, a fresh private folder beside
// it. A variable already set is left as it is. Every program of the system
// that links this library calls it before Qt starts (see application.cpp).
void ensureRuntimeFolder();

} // namespace qelm::desktop
