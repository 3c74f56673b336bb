#pragma once

#include <QString>

namespace qelm::viewerui {

// The text of one of the viewer's own resource files (":/viewerui/NAME"):
// the scripts it adds to pages. Empty when there is no such file.
QString viewerResourceText(const QString& name);

} // namespace qelm::viewerui
