/*
 * Raises error 6 for any count above 32767; exactly 32767 passes.
 */
#include "text.h"

#include <com/comerror.h>

namespace qelm::halvik {

void checkIntegerLength(std::size_t characters) {
    if (characters > kIntegerMax)
        throw com::ComError::raise(6, "Overflow");
}

} // namespace qelm::halvik
