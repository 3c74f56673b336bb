/*
 * Calls the support class on the application's shared instance, passing each argument by pointer,
 * and turns any failed result into a thrown com::ComError that names the method.
 */
#include "supportcalls.h"

#include <com/comerror.h>
#include <halvik/application.h>
#include <halvik/formobject.h>

namespace qelm::viewerui {

void checkSupportCall(com::HRESULT result, const char* method) {
    if (com::failed(result))
        throw com::ComError(result,
                            std::string("the support class's ") + method + " failed: " + com::comErrorText(result));
}

void FormOnTop(QWidget* window, bool topMost) {
    com::ComPtr<com::IDispatch> form = halvik::formObject(window);
    com::IDispatch* object = form.get();
    com::VARIANT_BOOL flag = topMost ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    checkSupportCall(halvik::application().FormOnTop(&object, &flag), "FormOnTop");
}

void Inkey(double seconds) {
    // Events keep being processed during the wait; the elapsed time the call writes back is not
    // used.
    std::int16_t doEvents = com::VARIANT_TRUE;
    double elapsed = 0;
    checkSupportCall(halvik::application().Inkey(&seconds, &doEvents, &elapsed), "Inkey");
}

} // namespace qelm::viewerui
