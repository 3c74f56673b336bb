#pragma once

namespace qelm::routines {

// Waits `seconds` and returns the seconds it took (never less than asked).
// With pumpEvents and a Qt application, the thread's events run throughout:
// any handler of the caller may run inside the wait, which goes on afterwards;
// the wait sleeps in the event loop rather than spinning. Without, no event
// of the thread runs until the wait is over. The clock is read at least once
// (and events pumped once) even for a wait of 0; a negative or NaN wait
// returns at once.
double timedWait(double seconds, bool pumpEvents);

} // namespace qelm::routines
