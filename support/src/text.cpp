#include "text.h"

#include <com/comerror.h>

#include <QString>

namespace qelm::halvik {

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
            ++count;
    return count;
}

void checkIntegerLength(std::size_t characters) {
    if (characters > kIntegerMax)
        throw com::ComError::raise(6, "Overflow");
}

std::string upperCase(const std::string& text) {
    return QString::fromStdString(text).toUpper().toStdString();
}

} // namespace qelm::halvik
