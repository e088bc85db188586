// The system dialogs of the shell, shown outside the engine's screens: alerts from texts, numbered
// string resources or language keys (start-up uses these before any screen exists, for the display
// questions and for failures to start), a yes/no question, number and text entry, a dialog with
// clickable web links and a runner for a caller's own dialog procedure. They sit on the platform's
// MessageBox and DialogBox. A missing text never shows an empty dialog: the alerts return 2, the
// number dialogs 0 and the text dialogs null.
#pragma once
#include "platform/win/Messages.h"

typedef int (*NibDialogProc)(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam);

// Dialog items of the number and text dialogs.
enum { DLG_ITEM_PROMPT = 1001, DLG_ITEM_NUMBER = 1002, DLG_ITEM_TEXT = 1021 };

int Dlg_DoMessageBox(const char* text, const char* caption, HWND parent, int style);
int Dlg_DoMessageBox(void* instance, unsigned long textId, const char* caption, HWND parent, int style);
int Dlg_DoMessageBox(void* instance, unsigned long textId, unsigned long captionId, HWND parent, int style);
int Dlg_AskYesNoQuestion(const char* text, const char* caption, HWND parent);
int Dlg_AskYesNoQuestion(void* instance, unsigned long textId, const char* caption, HWND parent);
int Dlg_AskYesNoQuestion(void* instance, unsigned long textId, unsigned long captionId, HWND parent);
// The language string textKey (empty when missing) under the caption captionKey ("Lexitrope 2" when
// missing).
int Dlg_DoQnfMessageBox(const char* textKey, const char* captionKey, HWND parent, int style);

// The number entered (item 1002) after OK; 0 after Cancel; -1 when the dialog cannot run.
int Dlg_GetNumber(void* instance, const char* dialogName, HWND parent);
int Dlg_GetNumber(void* instance, const char* message, const char* title, HWND parent);
int Dlg_GetNumber(void* instance, unsigned long messageId, const char* title, HWND parent);
int Dlg_GetNumber(void* instance, unsigned long messageId, unsigned long titleId, HWND parent);
int Dlg_NumberDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam);

// The text entered (item 1021, at most 255 bytes) after OK, in a static buffer; null otherwise.
const char* Dlg_GetString(void* instance, const char* dialogName, HWND parent, const char* initial);
const char* Dlg_GetString(void* instance, const char* message, const char* title, HWND parent, const char* initial);
const char* Dlg_GetString(
    void* instance, unsigned long messageId, const char* title, HWND parent, const char* initial);
const char* Dlg_GetString(
    void* instance, unsigned long messageId, unsigned long titleId, HWND parent, const char* initial);
int Dlg_StringDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam);

int Dlg_DoSimpleDialog(void* instance, const char* dialogName, HWND parent);
// The caller fills g_QorClicks with its link spots first.
int Dlg_DoWebClickDialog(void* instance, const char* dialogName, HWND parent);
int Dlg_DoCustomDialog(void* instance, const char* dialogName, HWND parent, NibDialogProc proc);
