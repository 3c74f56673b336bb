#pragma once

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

namespace qelm::viewerui {

// The address schemes of the viewer's own links ("arvore:PART", see
// treePartOfLink); called once, before the application object is made.
void registerViewerSchemes();

// The browser profile of the viewer's web views: kept in memory (nothing is
// written to the user's folders), pages in Brazilian Portuguese, PDF documents
// open in the built-in viewer without its thumbnail pane, downloads are refused.
QWebEngineProfile* createWebProfile(QObject* parent);

// The settings every view of the viewer uses (also applied per page): scripts
// run, local pages load the CD's files but nothing from the network.
void applyViewerSettings(QWebEngineSettings* settings);

} // namespace qelm::viewerui
