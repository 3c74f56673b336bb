/*
 * Saves the report to a kept temporary file, then hands that file's path to xdg-open.
 */
#include "reporteditor.h"

#include <shell/process.h>

#include <QDir>
#include <QTemporaryFile>

#include <stdexcept>

namespace qelm::kestrin {

void openInTextEditor(const std::string& report) {
    QTemporaryFile file(QDir::tempPath() + "/relatorio-XXXXXX.txt");
    // Kept after the object goes, so the editor can still read it.
    file.setAutoRemove(false);
    if (!file.open() || file.write(report.data(), qint64(report.size())) != qint64(report.size()) || !file.flush())
        throw std::runtime_error("O relatório não pôde ser gravado em " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
    // The path is taken before closing; the closed file stays on disk.
    const std::string path = file.fileName().toStdString();
    file.close();
    const shell::ProcessResult started = shell::startProgram("xdg-open", {path}, shell::WindowStyle::Normal);
    // Only a failure to start is reported; the editor's own outcome is not awaited here.
    if (!started.started)
        throw std::runtime_error("O editor de texto não pôde ser iniciado para " + path + ": " + started.error);
}

} // namespace qelm::kestrin
