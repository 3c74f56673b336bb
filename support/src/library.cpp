#include "library.h"

#include <com/module.h>
#include <desktop/messagebox.h>
#include <desktop/screen.h>

#include <QCoreApplication>

namespace qelm::halvik {

namespace {

thread_local std::int16_t t_fieldListRow = 0;

} // namespace

bool ensureApplication() {
    const bool existed = QCoreApplication::instance() != nullptr;
    const bool ready = desktop::ensureApplication();
    if (!existed && QCoreApplication::instance()) {
        static bool locked = false;
        if (!locked)
            com::Module::lock();
        locked = true;
    }
    return ready;
}

void prepareMessageBox() {
    if (!desktop::isUnattended())
        ensureApplication();
}

std::int16_t& fieldListRow() {
    return t_fieldListRow;
}

} // namespace qelm::halvik
