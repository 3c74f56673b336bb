/*
 * Turns an error number into text, taking the message table's entry first and otherwise the
 * pending error's description. ShowErrorMessage resets the pointer, beeps and shows that text in a
 * critical OK box whose title carries the number, then clears the pending error.
 */
#include "clsdboleclass.h"
#include "errormessages.h"
#include "library.h"

#include <com/errorinfo.h>
#include <desktop/messagebox.h>
#include <desktop/screen.h>

namespace qelm::halvik {

namespace {

constexpr const char* kTitle = "Mensagem de Erro do Sistema";

} // namespace

std::string Clsdbole::GetErrorMessage(std::int32_t* nErr) {
    if (std::optional<std::string> text = tableMessage(*nErr))
        return *text;
    return pendingErrorDescription();
}

HRESULT Clsdbole::ShowErrorMessage(std::int32_t* nErr) {
    return com::guard([&] {
        desktop::setMousePointer(desktop::MousePointer::Default);
        const std::string text = GetErrorMessage(nErr);
        prepareMessageBox();
        desktop::beep();
        desktop::messageBox(text, desktop::Buttons::Ok, desktop::Icon::Critical,
                            "(" + std::to_string(*nErr) + ") - " + kTitle);
        clearPendingError();
    });
}

} // namespace qelm::halvik
