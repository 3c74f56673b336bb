/*
 * Maps outcomes to exit codes and turns an errno into a Failure.
 */
#include <update/failure.h>

#include <cstring>

namespace qelm::update {

int exitCode(Outcome outcome) {
    switch (outcome) {
    case Outcome::Updated:
    case Outcome::Current:
        return 0;
    case Outcome::Refused:
        return 1;
    case Outcome::Failed:
    case Outcome::Cancelled:
        break;
    }
    // Failed and Cancelled fall through to 2, as does any value outside the enumeration.
    return 2;
}

void failSystem(const std::string& what, int number) {
    throw Failure(what + ": " + std::strerror(number));
}

} // namespace qelm::update
