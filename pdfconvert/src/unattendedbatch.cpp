#include "unattendedbatch.h"

#include "batchrun.h"
#include "frmlote.h"
#include "messages.h"

#include <routines/componentapplication.h>

#include <cstdio>
#include <cstdlib>

namespace qelm::kestrin {

int runUnattendedBatch() {
    // Message boxes go to standard error and are answered by QELM_ANSWER.
    ::setenv("QELM_UNATTENDED", "1", 1);
    if (!routines::ensureComponentApplication()) {
        std::fputs(messages::kQtNotStarted, stderr);
        return 2;
    }
    return exitCodeOf(frmLote::runUnattendedAndUnload(frmLote::load()));
}

} // namespace qelm::kestrin
