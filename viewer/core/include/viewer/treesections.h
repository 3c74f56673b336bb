#pragma once

// The statements that pick each tree section's groups, and the text of a
// section's drawings folder: shared by the tree menu and its
// statement-by-statement reference, so both read the same groups.
namespace qelm::viewer::treesections {

inline constexpr const char* kDrawingGroupText = "Desenho Padrão";

inline constexpr const char* kSection1Groups = "SELECT * FROM diretorios WHERE codigo LIKE 'MP*' ORDER BY codigo ASC";
inline constexpr const char* kSection2Groups = "SELECT * FROM diretorios WHERE codigo LIKE 'TP*' ORDER BY codigo ASC";
inline constexpr const char* kSection3Root = "SELECT * FROM diretorios WHERE codigo LIKE 'ET*' ORDER BY codigo ASC";
inline constexpr const char* kSection3Groups =
    "SELECT * FROM diretorios WHERE codigo NOT LIKE 'MP*' AND codigo NOT LIKE 'TP*' AND codigo NOT LIKE 'MO*' "
    "AND codigo NOT LIKE 'ET*' ORDER BY codigo ASC";
inline constexpr const char* kSection4Groups =
    "SELECT * FROM diretorios WHERE codigo LIKE 'MO*' AND codigo NOT LIKE 'TP*' AND codigo NOT LIKE 'ET*' "
    "ORDER BY codigo ASC";

} // namespace qelm::viewer::treesections
