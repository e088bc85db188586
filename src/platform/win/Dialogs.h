// Message boxes and modal dialogs as the game calls them: start-up failures and yes/no questions
// through MessageBox, and the start-up options, text entry and number entry dialogs through
// DialogBox with a dialog procedure and the dialog-item calls.
#pragma once
#include "platform/win/Messages.h"

struct OpaqueControlRef;
typedef OpaqueControlRef* ControlRef;
struct tagRECT;

enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
};

// A dialog procedure: (dialog window, message, wParam, lParam) -> non-zero when it handled the message.
// It gets WM_INITDIALOG once before the dialog shows, WM_COMMAND with the control id and hit part for
// each control hit (and with the command id for each command), and WM_DESTROY once after it ends.
typedef int (*DLGPROC)(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam);

// The running dialog's result; kModalNoResult while nothing has set one.
enum { kModalNoResult = -1234 };
extern int ModalDialogIsDone;
extern DLGPROC theDProc;
// Added to every control id passed to the procedure; it stays 0.
extern int theID;

// Shows a modal alert with caption as its message and text as its explanation (each cut at 255
// bytes). The low three bits of flags choose the buttons (0 OK, 4 Yes/No, any other OK/Cancel), the
// icon bits the alert's kind. Returns IDOK or IDCANCEL, or IDYES/IDNO for the shapes 2 to 5.
int MessageBox(void* wnd, const char* text, const char* caption, int flags);

// Runs the dialog called name modally with proc; returns the result EndDialog set (kModalNoResult
// when none was), -1 when proc is null or the dialog cannot be made.
int DialogBox(void* instance, const char* name, OpaqueWindowPtr* parent, DLGPROC proc);
// Sets the running dialog's result. The dialog ends when the procedure, called for a control hit,
// returns non-zero.
void EndDialog(OpaqueWindowPtr* window, int result);

// Dialog items, by control id. A control that is not there is null, and calls on it do nothing.
ControlRef GetDlgItem(OpaqueWindowPtr* window, int id);
// The control's text into buf (at most size - 1 bytes and a NUL); the number of text bytes, -1 when
// there is no such control or no buffer.
int GetDlgItemText(OpaqueWindowPtr* window, short id, char* buf, int size);
void SetDlgItemText(OpaqueWindowPtr* window, int id, const char* text);
// The text read as a decimal number with optional sign; *translated is set to 1 when the control
// held any text. 0 (and *translated untouched) when it held none. bSigned is ignored.
int GetDlgItemInt(OpaqueWindowPtr* window, short id, int* translated, int bSigned);
void SetDlgItemInt(OpaqueWindowPtr* window, short id, int value);
short GetDialogControlValue(OpaqueWindowPtr* window, int id);
void SetOtherValue(OpaqueWindowPtr* window, int id, short value);
// 2 (mixed) for value > 1, else 1 for non-zero, 0 for zero.
void SetCheckBoxValue(OpaqueWindowPtr* window, int id, int value);
void EnableDialogControl(OpaqueWindowPtr* window, int id, bool enable);
// The control's bounds in the dialog's content, right and bottom edges inside; false when the
// dialog has no such control.
bool GetDlgItemRect(OpaqueWindowPtr* window, int id, tagRECT* rect);
void ToggleDialogItem(OpaqueWindowPtr* window, short id);

// The status of a control lookup that found nothing.
enum { errUnknownControl = -30584 };
// The control under one signature; 0 or errUnknownControl.
int GetDialogControlWithSig(OpaqueWindowPtr* window, DWORD signature, int id, ControlRef* control);
// The control under the signatures 0, '1111', '2222', '3333' in that order; 0 or errUnknownControl.
int GetDialogControl(OpaqueWindowPtr* window, int id, ControlRef* control);

// The dialog window's title (cut at 255 bytes).
void SetWindowText(OpaqueWindowPtr* window, const char* text);

// Loads the native dialogs' definitions and the numbered strings at start-up.
void OpenNIB();
