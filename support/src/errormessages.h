#pragma once

// The Portuguese texts of the error numbers the library reports, and the
// failure being reported (the role of the error object the original code
// read its description from).

#include <optional>
#include <string>

namespace qelm::halvik {

// The text of 53, 75, 76 or 3204; nothing for any other number.
std::optional<std::string> tableMessage(int number);

// The failure a method of this library is handling on this thread. Set while
// a method reports a failure of its own and cleared when the report is done.
void setPendingError(int number, const std::string& description);
void clearPendingError();
// The pending failure's description, or the empty text when none is pending.
std::string pendingErrorDescription();

} // namespace qelm::halvik
