/*
 * Works out where a pending row's PDF goes and whether the row may be converted. Two six-character
 * levels are cut from Caminho, lower-cased and joined under the root as given, and the lower-cased
 * Codigo plus ".pdf" is added below them. A row gets the refusal text when a level or the code
 * holds a separator or a NUL, when a level is a dot-name, or when the normalised path is not
 * longer than the normalised root and starting with it. All the paths are filled in either way.
 */
#include "documenttarget.h"

#include <shell/folders.h>
#include <text/lettercase.h>

#include <QString>

#include <filesystem>

namespace qelm::kestrin {

namespace {

constexpr const char* kRefusal = "recusado: Caminho ou Codigo leva para fora da pasta de destino";

// A name that is not one plain name inside its folder: a separator (either
// platform's), a NUL, or the names of the folder itself and of its parent.
bool leavesFolder(const QString& name, bool wholeName) {
    // Both separators are refused on any platform, since either one would add a level below the
    // one meant.
    if (name.contains(QChar('/')) || name.contains(QChar('\\')) || name.contains(QChar('\0')))
        return true;
    // The code is exempt from the dot-name test because ".pdf" is appended: "." becomes "..pdf",
    // which is a plain file name.
    return wholeName && (name == "." || name == "..");
}

bool staysInside(const std::string& root, const std::string& target) {
    const std::string base = std::filesystem::path(root).lexically_normal().string();
    const std::string normal = std::filesystem::path(target).lexically_normal().string();
    // The strict length test refuses a path equal to the root itself.
    return normal.size() > base.size() && normal.starts_with(base);
}

} // namespace

DocumentTarget documentTarget(const std::string& root, const std::string& caminho, const std::string& codigo) {
    const QString path = QString::fromStdString(caminho);
    const QString code = QString::fromStdString(codigo);
    // Position 6 is skipped. For example, "ABC123-DEF456" gives "ABC123" and "DEF456". A shorter
    // Caminho gives shorter or empty levels.
    const QString level1 = path.mid(0, 6);
    const QString level2 = path.mid(7, 6);
    DocumentTarget target;
    target.level1 = level1.toStdString();
    target.level2 = level2.toStdString();
    target.folder1 = root + text::lowerCase(target.level1);
    target.folder2 = target.folder1 + shell::kDirSep + text::lowerCase(target.level2);
    target.target = target.folder2 + shell::kDirSep + text::lowerCase(code.toStdString()) + ".pdf";
    if (leavesFolder(level1, true) || leavesFolder(level2, true) || leavesFolder(code, false) ||
        !staysInside(root, target.target))
        target.refusal = kRefusal;
    return target;
}

bool isNeverConverted(const std::string& codigo) {
    // A code shorter than four characters gives a shorter slice, so it never matches.
    return QString::fromStdString(codigo).mid(2, 2) == "17";
}

} // namespace qelm::kestrin
