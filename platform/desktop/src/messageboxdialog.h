#pragma once

#include <desktop/messagebox.h>

#include <QMessageBox>

#include <memory>

class QWidget;

namespace qelm::desktop {

// The dialog for a message box: Portuguese button texts, the first button the
// default, the text shown as plain text; detail, when given, behind the details button.
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, Buttons buttons, Icon icon,
                                            const std::string& title, QWidget* parent = nullptr,
                                            const std::string& detail = {});

// The answer for the button a dialog ended with; a box closed without a button
// answers as its escape button would.
Answer answerFor(Buttons buttons, int standardButton);

// Shows the dialog modally over the active window and waits for the answer.
Answer showMessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                      const std::string& detail = {});

// What an unattended box answers, given QELM_ANSWER.
Answer unattendedAnswer(Buttons buttons);

} // namespace qelm::desktop
