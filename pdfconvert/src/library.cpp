#include "library.h"

#include <com/module.h>
#include <desktop/messagebox.h>
#include <desktop/screen.h>

#include <QCoreApplication>

namespace qelm::kestrin {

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

bool isUnattendedRun() {
    return desktop::isUnattended();
}

} // namespace qelm::kestrin
