// The Windows-shaped boxes over the host's alert and dialog hosts. A dialog's window handle is the
// host's dialog object; handles are checked against the dialogs running now, so a stale or foreign
// handle (the game window) finds no controls instead of being taken for a dialog.
#include "platform/win/Dialogs.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/AlertHost.h"
#include "platform/host/DialogHost.h"
#include "platform/win/Rect.h"
#include "platform/win/StringResources.h"

// Shows message boxes as host alerts and runs named dialogs modally on host dialog windows.
// DialogBox installs the procedure in theDProc and lists the dialog in s_running; the handler then
// forwards control hits and commands to that procedure. The procedure works on its controls
// through the item calls, which find the window in s_running and then the control by signature and
// id. ModalDialogIsDone carries the result from EndDialog back to DialogBox. Both globals belong
// to the innermost dialog, so DialogBox saves and restores them around each run.
int ModalDialogIsDone = kModalNoResult;
DLGPROC theDProc = nullptr;
int theID = 0;

namespace {

const size_t kAlertTextMax = 255;

// The dialogs running now, outermost first. The pointers refer to locals of DialogBox, so each
// must be taken out before its call returns.
std::vector<host::CDialogWindow*> s_running;

// Only compares addresses and never reads through the handle, so an unknown or null window just
// gives null.
host::CDialogWindow* AsDialog(OpaqueWindowPtr* window)
{
    for (host::CDialogWindow* d : s_running) {
        if (reinterpret_cast<OpaqueWindowPtr*>(d) == window)
            return d;
    }
    return nullptr;
}

OpaqueWindowPtr* AsWindow(host::CDialogWindow* d)
{
    return reinterpret_cast<OpaqueWindowPtr*>(d);
}

// A ControlRef is a host control pointer under another type, so the cast back is valid only for
// references that came from the lookup here.
host::DialogControl* Control(OpaqueWindowPtr* window, int id)
{
    host::CDialogWindow* d = AsDialog(window);
    ControlRef ref = nullptr;
    if (!d || GetDialogControl(window, id, &ref) != 0)
        return nullptr;
    return reinterpret_cast<host::DialogControl*>(ref);
}

std::string Cut(const char* s)
{
    std::string out = s ? s : "";
    if (out.size() > kAlertTextMax)
        out.resize(kAlertTextMax);
    return out;
}

// The dialog window's handler: control hits and commands go to the procedure.
class CModalWndProc : public host::CDialogHandler {
public:
    bool OnControlHit(host::CDialogWindow* d, host::DialogControl* c, int nPart) override
    {
        if (!theDProc)
            return false;
        // The procedure sees the id from the dialog definition shifted by theID.
        int id = c->pDef->nID + theID;
        return theDProc(AsWindow(d), WM_COMMAND, (WPARAM)(DWORD)id, (LPARAM)(short)nPart) != 0;
    }
    bool OnCommand(host::CDialogWindow* d, DWORD dwCommand) override
    {
        if (!theDProc)
            return false;
        // The procedure's answer is dropped: a command counts as handled whenever a procedure is
        // set, unlike a control hit, where the answer is passed on.
        theDProc(AsWindow(d), WM_COMMAND, dwCommand, 0);
        return true;
    }
};

} // namespace

int MessageBox(void* /*wnd*/, const char* text, const char* caption, int flags)
{
    int shape = flags & 7;
    host::AlertRequest req;
    // The icon values share bits: 0x30 contains both 0x10 and 0x20. The exclamation test therefore
    // compares the whole value and must come before the question and hand tests, or
    // MB_ICONEXCLAMATION would be taken for a question.
    if (flags & MB_ICONASTERISK)
        req.m_nKind = host::kAlertPlain;
    else if ((flags & MB_ICONEXCLAMATION) == MB_ICONEXCLAMATION)
        req.m_nKind = host::kAlertNote;
    else if (flags & MB_ICONQUESTION)
        req.m_nKind = host::kAlertCaution;
    else if (flags & MB_ICONHAND)
        req.m_nKind = host::kAlertStop;
    else
        req.m_nKind = host::kAlertNote;
    req.m_nButtons = shape == 0 ? host::kAlertOk : shape == 4 ? host::kAlertYesNo : host::kAlertOkCancel;
    req.m_sCaption = Cut(caption);
    req.m_sText = Cut(text);
    int answer = host::AlertHost::Show(req);
    // Any answer other than OK or Yes counts as the second button.
    int button = (answer == host::kAlertIdOk || answer == host::kAlertIdYes) ? 1 : 2;
    // With only an OK button there is no second choice, so the result is 1 whatever the host
    // answered.
    if (req.m_nButtons == host::kAlertOk)
        button = 1;
    // Adding 5 turns 1 and 2 into IDYES (6) and IDNO (7): a No in an MB_YESNO box is 2 + 5 = 7.
    return button + (shape >= 2 ? 5 : 0);
}

int DialogBox(void* /*instance*/, const char* name, OpaqueWindowPtr* /*parent*/, DLGPROC proc)
{
    if (!proc)
        return -1;
    // A dialog opened from inside another's procedure gets its own result and procedure; the outer
    // one's come back when it ends.
    int nOuterResult = ModalDialogIsDone;
    DLGPROC pOuterProc = theDProc;
    // Clearing the result first means a dialog that ends without EndDialog returns kModalNoResult
    // and not the outer dialog's value.
    ModalDialogIsDone = kModalNoResult;

    host::LoadDialogDefs();
    const host::DialogDef* def = host::FindDialogDef(name);
    if (!def) {
        fprintf(stderr, "dialog: there is no dialog named '%s'\n", name ? name : "(null)");
        // theDProc has not been replaced yet, so the result is all there is to put back.
        ModalDialogIsDone = nOuterResult;
        return -1;
    }
    host::CDialogWindow dialog;
    dialog.Init(def);
    if (!host::DialogHost::Open(&dialog)) {
        ModalDialogIsDone = nOuterResult;
        return -1;
    }
    theDProc = proc;
    // Must come before WM_INITDIALOG: the item calls find nothing in a dialog that is not listed,
    // so the procedure could not fill in its controls.
    s_running.push_back(&dialog);
    proc(AsWindow(&dialog), WM_INITDIALOG, 0, 0);
    CModalWndProc handler;
    host::DialogHost::RunModal(&dialog, &handler);
    proc(AsWindow(&dialog), WM_DESTROY, 0, 0);
    // Comes after WM_DESTROY, so the procedure can still read its controls there, and before the
    // local dialog goes out of scope.
    s_running.erase(std::find(s_running.begin(), s_running.end(), &dialog));
    host::DialogHost::Close(&dialog);
    // Read after WM_DESTROY, so a result set while handling that message still counts.
    int result = ModalDialogIsDone;
    ModalDialogIsDone = nOuterResult;
    theDProc = pOuterProc;
    return result;
}

// Only stores the result. The window is ignored, so the value goes to the innermost running
// dialog.
void EndDialog(OpaqueWindowPtr* /*window*/, int result)
{
    ModalDialogIsDone = result;
}

ControlRef GetDlgItem(OpaqueWindowPtr* window, int id)
{
    return reinterpret_cast<ControlRef>(Control(window, id));
}

int GetDlgItemText(OpaqueWindowPtr* window, short id, char* buf, int size)
{
    host::DialogControl* c = Control(window, id);
    if (!c || !buf || size < 1)
        return -1;
    // One byte is kept for the NUL: a buffer of 4 gets at most 3 bytes of text, and the count
    // returned is that of the cut text.
    size_t n = std::min(c->sText.size(), (size_t)size - 1);
    memcpy(buf, c->sText.data(), n);
    buf[n] = 0;
    return (int)n;
}

void SetDlgItemText(OpaqueWindowPtr* window, int id, const char* text)
{
    host::DialogControl* c = Control(window, id);
    // AsDialog cannot give null here, since Control has just found the control through the same
    // window.
    if (c)
        AsDialog(window)->SetText(c, text ? text : "");
}

int GetDlgItemInt(OpaqueWindowPtr* window, short id, int* translated, int /*bSigned*/)
{
    char buf[256];
    // Covers both a missing control (-1) and an empty text (0).
    if (GetDlgItemText(window, id, buf, sizeof(buf)) <= 0)
        return 0;
    long v = strtol(buf, nullptr, 10);
    if (translated)
        *translated = 1;
    // Where long is wider than int, the value is held to the int range: 3000000000 becomes
    // 2147483647.
    return (int)std::max((long)INT_MIN, std::min((long)INT_MAX, v));
}

void SetDlgItemInt(OpaqueWindowPtr* window, short id, int value)
{
    // The longest value, -2147483648, takes 11 characters and the NUL.
    char buf[16];
    snprintf(buf, sizeof(buf), "%d", value);
    SetDlgItemText(window, id, buf);
}

short GetDialogControlValue(OpaqueWindowPtr* window, int id)
{
    host::DialogControl* c = Control(window, id);
    return c ? (short)c->nValue : 0;
}

void SetOtherValue(OpaqueWindowPtr* window, int id, short value)
{
    host::DialogControl* c = Control(window, id);
    if (c) {
        c->nValue = value;
        AsDialog(window)->Invalidate();
    }
}

void SetCheckBoxValue(OpaqueWindowPtr* window, int id, int value)
{
    SetOtherValue(window, id, (short)(value > 1 ? 2 : value ? 1 : 0));
}

void EnableDialogControl(OpaqueWindowPtr* window, int id, bool enable)
{
    host::DialogControl* c = Control(window, id);
    if (c) {
        c->bEnabled = enable;
        AsDialog(window)->Invalidate();
    }
}

bool GetDlgItemRect(OpaqueWindowPtr* window, int id, tagRECT* rect)
{
    host::DialogControl* c = Control(window, id);
    if (!c || !rect)
        return false;
    // The bounds come from the control's definition. With nX 10 and nW 80 the right edge is 89,
    // the last column inside.
    const host::DialogControlDef* d = c->pDef;
    *rect = { d->nX, d->nY, d->nX + d->nW - 1, d->nY + d->nH - 1 };
    return true;
}

void ToggleDialogItem(OpaqueWindowPtr* window, short id)
{
    host::DialogControl* c = Control(window, id);
    // Subtracting from 1 swaps 0 and 1.
    if (c)
        SetOtherValue(window, id, (short)(1 - c->nValue));
}

int GetDialogControlWithSig(OpaqueWindowPtr* window, DWORD signature, int id, ControlRef* control)
{
    host::CDialogWindow* d = AsDialog(window);
    host::DialogControl* c = d ? d->FindControl(signature, id) : nullptr;
    // Written on failure too, so the caller's reference becomes null and does not keep an old
    // value.
    if (control)
        *control = reinterpret_cast<ControlRef>(c);
    return c ? 0 : errUnknownControl;
}

int GetDialogControl(OpaqueWindowPtr* window, int id, ControlRef* control)
{
    const DWORD kSignatures[] = { 0, 0x31313131, 0x32323232, 0x33333333 }; // 0, '1111', '2222', '3333'
    // The first signature that has the id wins, so a control under 0 hides one with the same id
    // under '1111'.
    for (DWORD sig : kSignatures) {
        if (GetDialogControlWithSig(window, sig, id, control) == 0)
            return 0;
    }
    return errUnknownControl;
}

void SetWindowText(OpaqueWindowPtr* window, const char* text)
{
    host::CDialogWindow* d = AsDialog(window);
    if (d) {
        d->m_sTitle = Cut(text);
        d->Invalidate();
    }
}

void OpenNIB()
{
    host::LoadDialogDefs();
    LoadStringResources(nullptr);
}
