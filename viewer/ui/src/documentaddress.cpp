#include <viewerui/documentaddress.h>

namespace qelm::viewerui {

namespace {

const QString kPdfOpenParameters = QStringLiteral("view=FitH");

} // namespace

bool isPdfDocument(const QUrl& url) {
    return url.isLocalFile() && url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QUrl withPdfOpenParameters(const QUrl& url) {
    if (!isPdfDocument(url) || url.hasFragment() || url.hasQuery())
        return url;
    QUrl opened = url;
    opened.setFragment(kPdfOpenParameters);
    return opened;
}

QUrl withoutPdfOpenParameters(const QUrl& url) {
    if (!isPdfDocument(url) || url.fragment() != kPdfOpenParameters || url.hasQuery())
        return url;
    QUrl plain = url;
    plain.setFragment(QString());
    return plain;
}

QString treePartOfLink(const QUrl& url) {
    if (url.scheme() != QLatin1String("arvore"))
        return {};
    return url.path();
}

} // namespace qelm::viewerui
