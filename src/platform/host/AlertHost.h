// The game's native alerts: start-up failures, display and sound errors and a few yes/no
// questions, shown as a modal box over SDL's message box. Tests install a scripted responder that
// answers from a queue and records every alert asked.
#pragma once
#include <string>

namespace host {

enum AlertKind { kAlertPlain, kAlertNote, kAlertCaution, kAlertStop };

enum AlertButtons { kAlertOk, kAlertOkCancel, kAlertYesNo };

// The answers, with the values of the Windows-shaped message box.
enum AlertResult { kAlertIdOk = 1, kAlertIdCancel = 2, kAlertIdYes = 6, kAlertIdNo = 7 };

struct AlertRequest {
    AlertKind m_nKind;
    AlertButtons m_nButtons;
    std::string m_sCaption; // the alert's message, in the box's title and first line
    std::string m_sText; // the explanation below it
};

// The text broken into lines of at most columns characters, at spaces where it can, a word longer
// than a line (a long path) broken where the line ends; existing line breaks stay. SDL's box draws
// each line as given, however wide, so a long message must be broken before it is shown.
std::string WrapAlertText(const std::string& text, size_t columns);

// The line length of the boxes: SDL's box font is some 7 pixels a character, so the box stays
// within about 560 pixels, inside any screen the game's 1024-pixel window fits.
const size_t kAlertColumns = 72;

class AlertHost {
public:
    // Shows the alert and waits for an answer: IDOK, IDCANCEL, IDYES or IDNO. Closing the box
    // without a button, or a box that cannot be shown at all (no display), answers as the cancel
    // button would (IDOK when OK is the only button); the unseen alert then goes to stderr.
    static int Show(const AlertRequest& req);

    // The answer closing the box or Escape gives.
    static int CancelAnswer(AlertButtons nButtons);

    // Where Show sends alerts instead of the screen; null restores the screen.
    typedef int (*ResponderFn)(void* ctx, const AlertRequest& req);
    static void SetResponderTap(ResponderFn fn, void* ctx);

    // Called first thing by the program's main. The program started again to show one box: shows
    // the box its arguments describe and ends with the answer as its status. Otherwise -1, at
    // once, and later boxes are shown by the program started again (without this call, as in
    // tests, a box is shown by a copy of the process).
    static int RunChild(int argc, char** argv);
};

} // namespace host
