/*
 * Maps the program's Buttons, Icon and Answer values onto QMessageBox and back. makeMessageBox
 * builds the box with Portuguese button texts, a default button and an escape button, and
 * showMessageBox runs it modally and turns the clicked button into an Answer through answerFor.
 * unattendedAnswer picks the answer from QELM_ANSWER for callers that show no window. A ButtonSet,
 * the positive and optional negative button, is the shared rule for defaults, escape and fallback
 * answers.
 */
#include "messageboxdialog.h"

#include <text/lettercase.h>

#include <QAbstractButton>
#include <QApplication>

#include <cstdlib>

namespace qelm::desktop {

namespace {

// Exclamation becomes Qt's Warning. None, or any value not listed, gives NoIcon.
QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButton positive;
    QMessageBox::StandardButton negative; // NoButton when the box has one button
};

ButtonSet buttonSet(Buttons buttons) {
    switch (buttons) {
    case Buttons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::Ok:
        break;
    }
    return {QMessageBox::Ok, QMessageBox::NoButton};
}

// Ok and every button not listed map to Answer::Ok.
Answer answerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

// QMessageBox::button returns null for a button the box lacks, so only the buttons present are
// renamed.
void setText(QMessageBox& box, QMessageBox::StandardButton which, const char* text) {
    if (QAbstractButton* button = box.button(which))
        button->setText(QString::fromUtf8(text));
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, Buttons buttons, Icon icon,
                                            const std::string& title, QWidget* parent, const std::string& detail) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(qtIcon(icon));
    box->setWindowTitle(QString::fromStdString(title));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    if (!detail.empty())
        box->setDetailedText(QString::fromStdString(detail));
    const ButtonSet set = buttonSet(buttons);
    // For a one-button box the negative is NoButton (zero), so the OR adds nothing.
    box->setStandardButtons(set.positive | set.negative);
    setText(*box, QMessageBox::Ok, "OK");
    setText(*box, QMessageBox::Cancel, "Cancelar");
    setText(*box, QMessageBox::Yes, "&Sim");
    setText(*box, QMessageBox::No, "&Não");
    box->setDefaultButton(set.positive);
    // A one-button box uses its only button as the escape button, so Escape still gives an answer.
    box->setEscapeButton(set.negative == QMessageBox::NoButton ? set.positive : set.negative);
    return box;
}

// An exec result outside the set maps to the negative button, or to the positive one when there is
// none. For example, YesNo with an unexpected result gives No.
Answer answerFor(Buttons buttons, int standardButton) {
    const ButtonSet set = buttonSet(buttons);
    if (standardButton == set.positive || (set.negative != QMessageBox::NoButton && standardButton == set.negative))
        return answerOf(static_cast<QMessageBox::StandardButton>(standardButton));
    return answerOf(set.negative == QMessageBox::NoButton ? set.positive : set.negative);
}

Answer showMessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                      const std::string& detail) {
    // The parent is the active window, if there is one.
    std::unique_ptr<QMessageBox> box = makeMessageBox(text, buttons, icon, title, QApplication::activeWindow(), detail);
    return answerFor(buttons, box->exec());
}

Answer unattendedAnswer(Buttons buttons) {
    const char* answer = std::getenv("QELM_ANSWER");
    // Only "no", in any ASCII case, counts as negative. Unset or any other value picks the
    // positive button.
    const bool negative = answer && text::equalsIgnoringAsciiCase(answer, "no");
    const ButtonSet set = buttonSet(buttons);
    // An OK-only box has no negative button, so it answers Ok even for "no".
    if (negative && set.negative != QMessageBox::NoButton)
        return answerOf(set.negative);
    return answerOf(set.positive);
}

} // namespace qelm::desktop
