/*
 * Shows a page's alert and confirm through the desktop message box, titled with the product name
 * each time; confirm is true only when the answer is OK.
 */
#include "pagedialogs.h"

#include <viewerui/producttexts.h>

#include <desktop/messagebox.h>

namespace qelm::viewerui {

namespace {

std::string title() {
    return QString::fromUtf16(kProductName).toStdString();
}

} // namespace

void PageDialogs::alert(const QString& message) {
    desktop::messageBox(message.toStdString(), desktop::Buttons::Ok, desktop::Icon::Exclamation, title());
}

bool PageDialogs::confirm(const QString& message) {
    return desktop::messageBox(message.toStdString(), desktop::Buttons::OkCancel, desktop::Icon::Question, title()) ==
           desktop::Answer::Ok;
}

} // namespace qelm::viewerui
