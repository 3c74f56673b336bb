#pragma once

// State and services shared by every instance of the class in the library.

#include <cstdint>

namespace qelm::halvik {

// Before a message box: the application it will need when a person is to see it.
void prepareMessageBox();

// The row AddItemArray writes next: one counter per thread, from 0.
std::int16_t& fieldListRow();

} // namespace qelm::halvik
