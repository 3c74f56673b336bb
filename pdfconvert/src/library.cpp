/*
 * Hands the unattended-run test to the desktop library's check.
 */
#include "library.h"

#include <desktop/messagebox.h>

namespace qelm::kestrin {

bool isUnattendedRun() {
    return desktop::isUnattended();
}

} // namespace qelm::kestrin
