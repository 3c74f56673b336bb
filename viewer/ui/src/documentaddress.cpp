/*
 * Recognises local PDF addresses, adds or removes the fragment a PDF is opened with, strips a
 * numeric page fragment from a PDF address, and takes the path from links in the arvore scheme.
 */
#include <viewerui/documentaddress.h>

#include <algorithm>

namespace qelm::viewerui {

namespace {

const QString kPdfOpenParameters = QStringLiteral("view=FitH");

} // namespace

bool isPdfDocument(const QUrl& url) {
    return url.isLocalFile() && url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QUrl withPdfOpenParameters(const QUrl& url) {
    // An address that already has a fragment or a query is returned unchanged, so a page named in
    // the link is kept.
    if (!isPdfDocument(url) || url.hasFragment() || url.hasQuery())
        return url;
    QUrl opened = url;
    opened.setFragment(kPdfOpenParameters);
    return opened;
}

QUrl withoutPdfOpenParameters(const QUrl& url) {
    // Only the exact fragment added above is removed; any other fragment stays.
    if (!isPdfDocument(url) || url.fragment() != kPdfOpenParameters || url.hasQuery())
        return url;
    QUrl plain = url;
    plain.setFragment(QString());
    return plain;
}

QString withoutPdfPage(const QString& address) {
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    if (hash < 0 || address.indexOf(QLatin1Char('?')) >= 0)
        return address;
    const QString document = address.left(hash);
    const QStringView fragment = QStringView(address).mid(hash + 1);
    // This is the text after "page=". For "file:/a.pdf#page=12" the digits are "12", so the result
    // is "file:/a.pdf". Empty digits, more than nine digits or a non-digit leave the address as it
    // is.
    const QStringView digits = fragment.mid(5);
    const bool page = fragment.startsWith(QLatin1String("page=")) && !digits.isEmpty() && digits.size() <= 9 &&
                      std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    if (!page || !document.startsWith(QLatin1String("file:")) ||
        !document.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return address;
    return document;
}

QString treePartOfLink(const QUrl& url) {
    // Any other scheme gives an empty string.
    if (url.scheme() != QLatin1String("arvore"))
        return {};
    return url.path();
}

} // namespace qelm::viewerui
