#pragma once

#include <QString>

namespace qelm::viewerui {

// The page shown in place of a document whose file is not there (the CD taken
// out of the drive, a file gone from the catalogue's folder): it names the
// document and its file and asks for the CD. name: what the reader clicked to
// open it (empty when not known: the file's name stands in).
QString missingDocumentPage(const QString& name, const QString& file);

} // namespace qelm::viewerui
