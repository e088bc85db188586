// The shell's system dialogs; see NibDialogs.h.
#include "game/shell/NibDialogs.h"

#include <cstdio>
#include <cstring>

#include "game/kit/UtilsPrefs.h"
#include "lib/clicks/QorClicks.h"
#include "platform/win/Dialogs.h"
#include "platform/win/StringResources.h"

// Wraps the platform's modal dialogs in a family of overloads that narrow down to a few runners.
// The versions taking string numbers load their texts and pass them to the versions taking plain
// text; for number and text entry these fill static buffers, which the dialog procedure reads when
// its window opens. The value given to EndDialog travels back through DialogBox to the caller.
// Because title, message and typed text share those buffers between calls, each entry point sets
// or clears them before running a dialog, and a returned string lasts only until the next text
// dialog.
CQorClicks g_QorClicks;

namespace {

// 36 is 32 + 4: in Win32 terms, the question icon together with the Yes and No buttons.
enum { kYesNoStyle = 36 };

// An empty title or message means that the dialog keeps the text from its own resource. Each
// buffer holds up to 255 bytes and the terminator.
char s_sTitle[256];
char s_sMessage[256];
char s_sString[256];

void Copy(char* dst, size_t size, const char* src)
{
    // A null source becomes an empty string, and a text that does not fit is cut with its
    // terminator kept.
    snprintf(dst, size, "%s", src ? src : "");
}

// A numbered string into buf; false when there is none.
bool LoadText(void* instance, unsigned long id, char* buf, int size)
{
    // A string of length zero counts as missing too.
    return LoadString(reinterpret_cast<char**>(instance), id, buf, size) > 0;
}

int RunNumberDialog(void* instance, const char* name, HWND parent)
{
    if (!instance || !name)
        return 0;
    int result = DialogBox(instance, name, parent, Dlg_NumberDialog);
    // A dialog that gave no result is folded into 0, the same value as Cancel or a typed 0, so
    // callers cannot tell these apart.
    return result == kModalNoResult ? 0 : result;
}

const char* RunStringDialog(void* instance, const char* name, HWND parent, const char* initial)
{
    if (!instance || !name)
        return nullptr;
    // The callers have already emptied s_sString, so without an initial text the field is left as
    // the resource has it.
    if (initial && *initial)
        Copy(s_sString, sizeof(s_sString), initial);
    return DialogBox(instance, name, parent, Dlg_StringDialog) == 1 ? s_sString : nullptr;
}

int SimpleDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return 1;
    // The low 16 bits of wParam hold the control's id. OK and Cancel both end with 0, so the
    // result does not say which was used.
    if (msg == WM_COMMAND && ((int)(wParam & 0xFFFF) == IDOK || (int)(wParam & 0xFFFF) == IDCANCEL)) {
        EndDialog(window, 0);
        return 1;
    }
    return 0;
}

int WebClickDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam)
{
    // Mouse messages pack x into the low 16 bits of lParam and y into the high 16: 0x0032000A
    // gives x = 10 and y = 50.
    int x = (int)(lParam & 0xFFFF), y = (int)((lParam >> 16) & 0xFFFF);
    switch (msg) {
    case WM_INITDIALOG:
        g_QorClicks.OnInitDialog(window);
        return 1;
    case WM_COMMAND:
        if ((int)(wParam & 0xFFFF) == IDOK || (int)(wParam & 0xFFFF) == IDCANCEL) {
            EndDialog(window, 0);
            return 1;
        }
        return 0;
    // 512, 513 and 514 are the Win32 numbers for mouse move, left button down and left button up.
    case 512:
        return g_QorClicks.OnMouseMove(x, y, (unsigned long)wParam);
    case 513:
        return g_QorClicks.OnLButtonDown(x, y, (unsigned long)wParam);
    case 514:
        return g_QorClicks.OnLButtonUp(x, y, (unsigned long)wParam);
    default:
        return 0;
    }
}

} // namespace

int Dlg_DoMessageBox(const char* text, const char* caption, HWND parent, int style)
{
    return MessageBox(parent, text ? text : "", caption ? caption : "", style);
}

int Dlg_DoMessageBox(void* instance, unsigned long textId, const char* caption, HWND parent, int style)
{
    char text[511];
    // When the text cannot be loaded no box appears. The 2 returned equals IDCANCEL in Win32, so a
    // caller that checks for a yes or an OK takes it as a refusal.
    if (!LoadText(instance, textId, text, sizeof(text)))
        return 2;
    return Dlg_DoMessageBox(text, caption, parent, style);
}

int Dlg_DoMessageBox(void* instance, unsigned long textId, unsigned long captionId, HWND parent, int style)
{
    char caption[255];
    // The caption is loaded first; if it is missing, the text is not tried at all.
    if (!LoadText(instance, captionId, caption, sizeof(caption)))
        return 2;
    return Dlg_DoMessageBox(instance, textId, caption, parent, style);
}

int Dlg_AskYesNoQuestion(const char* text, const char* caption, HWND parent)
{
    return Dlg_DoMessageBox(text, caption, parent, kYesNoStyle);
}

int Dlg_AskYesNoQuestion(void* instance, unsigned long textId, const char* caption, HWND parent)
{
    return Dlg_DoMessageBox(instance, textId, caption, parent, kYesNoStyle);
}

int Dlg_AskYesNoQuestion(void* instance, unsigned long textId, unsigned long captionId, HWND parent)
{
    char caption[511];
    if (!LoadText(instance, captionId, caption, sizeof(caption)))
        return 2;
    return Dlg_AskYesNoQuestion(instance, textId, caption, parent);
}

int Dlg_DoQnfMessageBox(const char* textKey, const char* captionKey, HWND parent, int style)
{
    char text[510];
    char caption[126];
    // Unlike the overloads with string numbers, a missing key does not stop the box, since each
    // lookup has a fallback text.
    QorInfoLoadString(textKey, text, sizeof(text), "");
    QorInfoLoadString(captionKey, caption, sizeof(caption), "Lexitrope 2");
    return Dlg_DoMessageBox(text, caption, parent, style);
}

int Dlg_NumberDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        if (s_sTitle[0])
            SetWindowText(window, s_sTitle);
        if (s_sMessage[0])
            SetDlgItemText(window, DLG_ITEM_PROMPT, s_sMessage);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    if ((int)(wParam & 0xFFFF) == IDOK) {
        int translated = 0;
        // The last argument asks for a signed reading, so -5 comes back as -5. The translated flag
        // is not looked at; in Win32, text that is not a number reads as 0.
        EndDialog(window, GetDlgItemInt(window, DLG_ITEM_NUMBER, &translated, 1));
        return 1;
    }
    if ((int)(wParam & 0xFFFF) == IDCANCEL) {
        EndDialog(window, 0);
        return 1;
    }
    return 0;
}

int Dlg_GetNumber(void* instance, const char* dialogName, HWND parent)
{
    // Clearing both texts keeps those of an earlier call from showing up in a dialog that brings
    // its own.
    s_sTitle[0] = s_sMessage[0] = 0;
    return RunNumberDialog(instance, dialogName, parent);
}

int Dlg_GetNumber(void* instance, const char* message, const char* title, HWND parent)
{
    Copy(s_sMessage, sizeof(s_sMessage), message);
    Copy(s_sTitle, sizeof(s_sTitle), title);
    return RunNumberDialog(instance, "GET_NUMBER", parent);
}

int Dlg_GetNumber(void* instance, unsigned long messageId, const char* title, HWND parent)
{
    char message[255];
    if (!LoadText(instance, messageId, message, sizeof(message)))
        return 0;
    return Dlg_GetNumber(instance, message, title, parent);
}

int Dlg_GetNumber(void* instance, unsigned long messageId, unsigned long titleId, HWND parent)
{
    char title[255];
    if (!LoadText(instance, titleId, title, sizeof(title)))
        return 0;
    return Dlg_GetNumber(instance, messageId, title, parent);
}

int Dlg_StringDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        if (s_sTitle[0])
            SetWindowText(window, s_sTitle);
        if (s_sMessage[0])
            SetDlgItemText(window, DLG_ITEM_PROMPT, s_sMessage);
        if (s_sString[0])
            SetDlgItemText(window, DLG_ITEM_TEXT, s_sString);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    if ((int)(wParam & 0xFFFF) == IDOK) {
        // A negative length means the text could not be read, and it is then treated as empty.
        if (GetDlgItemText(window, DLG_ITEM_TEXT, s_sString, sizeof(s_sString)) < 0)
            s_sString[0] = 0;
        // 1 is what RunStringDialog takes as accepted. OK on an empty field therefore returns an
        // empty string, while Cancel returns null.
        EndDialog(window, 1);
        return 1;
    }
    if ((int)(wParam & 0xFFFF) == IDCANCEL) {
        EndDialog(window, 0);
        return 1;
    }
    return 0;
}

const char* Dlg_GetString(void* instance, const char* dialogName, HWND parent, const char* initial)
{
    s_sTitle[0] = s_sMessage[0] = s_sString[0] = 0;
    return RunStringDialog(instance, dialogName, parent, initial);
}

const char* Dlg_GetString(void* instance, const char* message, const char* title, HWND parent, const char* initial)
{
    Copy(s_sMessage, sizeof(s_sMessage), message);
    Copy(s_sTitle, sizeof(s_sTitle), title);
    // Without this the text typed last time would appear as the starting text whenever no initial
    // one is given.
    s_sString[0] = 0;
    return RunStringDialog(instance, "GET_STRING", parent, initial);
}

const char* Dlg_GetString(void* instance, unsigned long messageId, const char* title, HWND parent, const char* initial)
{
    char message[255];
    if (!LoadText(instance, messageId, message, sizeof(message)))
        return nullptr;
    return Dlg_GetString(instance, message, title, parent, initial);
}

const char* Dlg_GetString(
    void* instance, unsigned long messageId, unsigned long titleId, HWND parent, const char* initial)
{
    char title[255];
    if (!LoadText(instance, titleId, title, sizeof(title)))
        return nullptr;
    return Dlg_GetString(instance, messageId, title, parent, initial);
}

int Dlg_DoSimpleDialog(void* instance, const char* dialogName, HWND parent)
{
    // The 0 for a missing argument is the same value that SimpleDialog ends with.
    if (!instance || !dialogName)
        return 0;
    return DialogBox(instance, dialogName, parent, SimpleDialog);
}

int Dlg_DoWebClickDialog(void* instance, const char* dialogName, HWND parent)
{
    if (!instance || !dialogName)
        return 0;
    return DialogBox(instance, dialogName, parent, WebClickDialog);
}

int Dlg_DoCustomDialog(void* instance, const char* dialogName, HWND parent, NibDialogProc proc)
{
    // The procedure is checked as well, since here it comes from the caller. The value it gives to
    // EndDialog is the result.
    if (!instance || !dialogName || !proc)
        return 0;
    return DialogBox(instance, dialogName, parent, proc);
}
