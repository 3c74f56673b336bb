#pragma once

#include <viewerui/webpage.h>

namespace qelm::viewerui {

// A page's alert() and confirm() as the product's own message boxes, titled
// with its name; with no person at the screen they go to standard error like
// every other message box of the programs (and confirm() is answered OK or Cancel
// by QELM_ANSWER).
class PageDialogs final : public WebPage::Dialogs {
public:
    void alert(const QString& message) override;
    bool confirm(const QString& message) override;
};

} // namespace qelm::viewerui
