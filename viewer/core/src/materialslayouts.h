#pragma once

#include <viewer/pagetext.h>

#include <dao/recordset.h>

#include <string>

namespace qelm::viewer {

// The table layouts of the materials page, one per level. Each reads the rows
// of its level's statement from the current one to the last; `file` is the
// page path every link starts with, `level` the level as a number.
struct MaterialsLayouts {
    static void level0(PageText& table, dao::Recordset& rows, const std::string& file, double level);
    static void level1(PageText& table, dao::Recordset& rows, const std::string& file, double level);
    static void level2(PageText& table, dao::Recordset& rows, const std::string& file, double level);
    static void level3(PageText& table, dao::Recordset& rows, const std::string& file, double level);
};

} // namespace qelm::viewer
