#pragma once

#include <string>

namespace qelm::desktop {

// The message box styles and answers the programs use (the Windows values).
enum class Buttons { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Shows a modal message box and returns the user's answer. With no display,
// or with QELM_UNATTENDED=1, writes "[title] text" and a line break to standard
// error instead and answers from QELM_ANSWER ("yes" or "no"; default yes):
// Yes/Ok or No/Cancel (an OK-only box answers Ok either way).
// Text and title are UTF-8; the text is shown as plain text, line breaks kept.
// detail, when given, is the technical account of a failure: kept behind the
// box's details button, and not written when unattended.
Answer messageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                  const std::string& detail = {});

// True when boxes are answered without a person: QELM_UNATTENDED set (other
// than "0"), or no display to show windows on (the application's platform, or
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY when there is no application yet).
bool isUnattended();

} // namespace qelm::desktop
