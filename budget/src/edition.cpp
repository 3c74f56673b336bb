/*
 * Builds an edition's display label: number and reference together, or either one, then the title,
 * then a fixed text when nothing is known.
 */
#include <budget/edition.h>

namespace qelm::budget {

std::string Edition::label() const {
    if (number && !reference.empty())
        return "edição " + std::to_string(*number) + " (" + reference + ")";
    if (number)
        return "edição " + std::to_string(*number);
    if (!reference.empty())
        return "edição " + reference;
    if (!title.empty())
        return title;
    return "edição não informada";
}

} // namespace qelm::budget
