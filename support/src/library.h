#pragma once

// State and services shared by every instance of the class in the library.

#include <cstdint>

namespace qelm::halvik {

// Makes the QApplication the library's windows need when the caller has
// none; false when none can be had. An application made here keeps the
// library loaded for good: it holds on to arguments that live in the library.
bool ensureApplication();

// Before a message box: the application it will need when a person is to see it.
void prepareMessageBox();

// The row AddItemArray writes next: one counter per thread, from 0.
std::int16_t& fieldListRow();

} // namespace qelm::halvik
