#pragma once

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

namespace qelm::viewerui {

// The browser profile of the viewer's web views: kept in memory (nothing is
// written to the user's folders), local pages may load other local files,
// PDF documents open in the built-in viewer, downloads are refused.
QWebEngineProfile* createWebProfile(QObject* parent);

// The settings every view of the viewer uses (also applied per page).
void applyViewerSettings(QWebEngineSettings* settings);

} // namespace qelm::viewerui
