#include "viewerresources.h"

#include <QFile>

// The resources of a static library are registered by hand, once.
static void initViewerResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(viewerui);
        return true;
    }();
    (void)registered;
}

namespace qelm::viewerui {

QString viewerResourceText(const QString& name) {
    initViewerResources();
    QFile file(QStringLiteral(":/viewerui/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace qelm::viewerui
