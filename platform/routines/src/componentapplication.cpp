/*
 * Makes an application through the desktop routine and, when one appears that was absent before
 * the call, locks the library at most once per process.
 */
#include <routines/componentapplication.h>

#include <com/module.h>
#include <desktop/screen.h>

#include <QCoreApplication>

namespace qelm::routines {

bool ensureComponentApplication() {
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

} // namespace qelm::routines
