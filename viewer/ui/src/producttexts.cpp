/*
 * The window title is the product name alone for a blank page title, the title alone if it already
 * contains the product name, and otherwise "title – product".
 */
#include <viewerui/producttexts.h>

namespace qelm::viewerui {

QString windowTitleFor(const QString& pageTitle) {
    const QString product = QString::fromUtf16(kProductName);
    const QString title = pageTitle.simplified();
    if (title.isEmpty())
        return product;
    if (title.contains(product, Qt::CaseInsensitive))
        return title;
    return title + QStringLiteral(" \u2013 ") + product;
}

} // namespace qelm::viewerui
