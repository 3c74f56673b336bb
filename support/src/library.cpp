/*
 * Keeps the per-thread AddItemArray row counter and makes a message box's application exist only
 * when the process is not unattended.
 */
#include "library.h"

#include <desktop/messagebox.h>
#include <routines/componentapplication.h>

namespace qelm::halvik {

namespace {

thread_local std::int16_t t_fieldListRow = 0;

} // namespace

void prepareMessageBox() {
    if (!desktop::isUnattended())
        routines::ensureComponentApplication();
}

std::int16_t& fieldListRow() {
    return t_fieldListRow;
}

} // namespace qelm::halvik
