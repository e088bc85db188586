// The layouts of the game's native dialogs. Control ids are the ones the dialog procedures of the
// shell read and write; the texts are this game's own.
#include "platform/host/DialogHost.h"

namespace host {
namespace {

    // Both radios carry group 1, so choosing one clears the other. Init starts each control at
    // value 0, so neither is chosen until the caller sets one. The three headings share id 0, and
    // a lookup of id 0 finds just the first, "Display".
    const DialogControlDef kStartupControls[] = {
        { kCtlText, 0, 0, 20, 14, 400, 18, "Display", 0, false },
        { kCtlRadio, 0, 1002, 36, 38, 180, 20, "Full screen", 1, false },
        { kCtlRadio, 0, 1004, 220, 38, 180, 20, "In a window", 1, false },
        { kCtlCheckBox, 0, 1010, 36, 62, 380, 20, "16-bit colour in full screen", 0, false },
        { kCtlCheckBox, 0, 1006, 36, 86, 380, 20, "Turn off the optimised blits", 0, false },
        { kCtlText, 0, 0, 20, 118, 400, 18, "Sound", 0, false },
        { kCtlCheckBox, 0, 1009, 36, 142, 380, 20, "Turn off all sound", 0, false },
        { kCtlCheckBox, 0, 1011, 36, 166, 380, 20, "Turn off low-memory sound", 0, false },
        { kCtlCheckBox, 0, 1013, 36, 190, 380, 20, "Turn off frequency control", 0, false },
        { kCtlCheckBox, 0, 1012, 36, 214, 380, 20, "Force the 8-bit sound path", 0, false },
        { kCtlText, 0, 0, 20, 246, 400, 18, "Troubleshooting", 0, false },
        { kCtlCheckBox, 0, 1008, 36, 270, 380, 20, "Write a log file", 0, false },
        { kCtlButton, 0, 1014, 20, 312, 150, 28, "Open user folder", 0, false },
        { kCtlButton, 0, 2, 250, 312, 80, 28, "Quit", 0, false },
        { kCtlButton, 0, 1, 340, 312, 80, 28, "Start", 0, true },
    };

    // Ids need to be unique only within one dialog: 1002 is the edit field here but a radio in the
    // start-up table.
    const DialogControlDef kNumberControls[] = {
        { kCtlText, 0, 1001, 20, 14, 320, 40, "Enter a number:", 0, false },
        { kCtlEdit, 0, 1002, 20, 60, 320, 24, "", 0, false },
        { kCtlButton, 0, 2, 170, 102, 80, 28, "Cancel", 0, false },
        { kCtlButton, 0, 1, 260, 102, 80, 28, "OK", 0, true },
    };

    // The rectangles match the number dialog's, but the field's id is 1021 instead of 1002, so
    // code reading the answer must use the id of the dialog it opened.
    const DialogControlDef kStringControls[] = {
        { kCtlText, 0, 1001, 20, 14, 320, 40, "Enter a text:", 0, false },
        { kCtlEdit, 0, 1021, 20, 60, 320, 24, "", 0, false },
        { kCtlButton, 0, 2, 170, 102, 80, 28, "Cancel", 0, false },
        { kCtlButton, 0, 1, 260, 102, 80, 28, "OK", 0, true },
    };

// Works on true arrays only. Given a pointer it would divide the pointer's size, which is why
// DialogDef carries nControls beside pControls.
#define LEX_COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))
    const DialogDef kDialogs[] = {
        { "STARTUP_OPTIONS", "Lexitrope 2 start-up options", 440, 356, kStartupControls,
            LEX_COUNT(kStartupControls) },
        { "GET_NUMBER", "Lexitrope 2", 360, 146, kNumberControls, LEX_COUNT(kNumberControls) },
        { "GET_STRING", "Lexitrope 2", 360, 146, kStringControls, LEX_COUNT(kStringControls) },
    };

} // namespace

// The table has static storage, so pointers into it stay good for the whole run and are not to be
// freed. count must not be null.
const DialogDef* BuiltinDialogs(int* count)
{
    *count = LEX_COUNT(kDialogs);
    return kDialogs;
}
#undef LEX_COUNT

} // namespace host
