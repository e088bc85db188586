// The game's few native dialogs (the start-up options, a text entry and a number entry), defined as
// tables of controls and run modally in a window of their own, outside the game's full-screen
// picture. The Windows-shaped DialogBox calls of the platform run on top of this. Tests install a
// scripted responder that plays the part of the player, hitting controls by id.
#pragma once
#include <string>
#include <vector>

#include "std/FixedTypes.h"

namespace host {

enum DialogControlKind {
    kCtlText, // a static text, wrapped in its rectangle
    kCtlEdit, // a one-line text field
    kCtlButton,
    kCtlCheckBox,
    kCtlRadio, // one of a group: choosing it clears the others of its group
};

// The hit parts a control reports when it is clicked.
enum { kPartButton = 10, kPartCheckBox = 11 };

// The longest text a control holds.
enum { kDialogTextMax = 255 };

struct DialogControlDef {
    int nKind;
    DWORD dwSignature; // with nID, the control's name; 0 for every control of the built-in dialogs
    int nID;
    int nX, nY, nW, nH; // in the dialog window's content, pixels
    const char* pszText; // label, or the initial text of a field
    int nGroup; // radio group, 0 for none
    bool bDefault; // the button Return presses
};

struct DialogDef {
    const char* pszName;
    const char* pszTitle;
    int nWidth, nHeight;
    const DialogControlDef* pControls;
    int nControls;
};

// The built-in definitions: "STARTUP_OPTIONS", "GET_NUMBER" and "GET_STRING".
const DialogDef* BuiltinDialogs(int* count);
// Makes the built-in definitions the ones FindDialogDef answers from; safe to call again.
void LoadDialogDefs();
// The loaded definition of that name, null when there is none (or nothing was loaded).
const DialogDef* FindDialogDef(const char* pszName);

struct DialogControl {
    const DialogControlDef* pDef;
    std::string sText;
    int nValue; // check boxes and radios: 0 off, 1 on, 2 mixed
    bool bEnabled;
};

// A dialog while it runs: its title and the live state of its controls.
class CDialogWindow {
public:
    CDialogWindow();
    ~CDialogWindow();
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    void Init(const DialogDef* pDef);
    const DialogDef* GetDef() const { return m_pDef; }

    // The control with this signature and id, null when there is none.
    DialogControl* FindControl(DWORD dwSignature, int nID);
    // The first control with this id under any signature.
    DialogControl* FindControlById(int nID);
    DialogControl* GetControl(int i) { return &m_controls[i]; }
    int GetControlCount() const { return (int)m_controls.size(); }
    const std::vector<DialogControl>& GetControls() const { return m_controls; }

    // What a click does to the control itself before it reports the hit: a check box flips, a radio
    // is chosen and the rest of its group cleared. Returns the hit part, 0 when the control takes no
    // clicks (texts, fields, disabled controls).
    int Click(DialogControl* pControl);

    // The edit field that takes typing, null when there is none.
    DialogControl* GetFocus();
    void SetFocus(DialogControl* pControl);
    void FocusNext();

    void SetText(DialogControl* pControl, const std::string& sText);
    void Invalidate() { m_bDirty = true; }

    std::string m_sTitle;
    bool m_bDirty; // something changed since it was last drawn
    void* m_pWindow; // the SDL window while it is open
    unsigned int m_nWindowID;

private:
    const DialogDef* m_pDef;
    std::vector<DialogControl> m_controls;
    int m_nFocus;
};

// The dialog procedure's side of the modal loop.
class CDialogHandler {
public:
    virtual ~CDialogHandler() { }
    // A control was clicked (after Click changed it). True ends the modal loop.
    virtual bool OnControlHit(CDialogWindow* pDialog, DialogControl* pControl, int nPart) = 0;
    // A command reached the dialog window; the loop goes on whatever the answer.
    virtual bool OnCommand(CDialogWindow* pDialog, DWORD dwCommand) = 0;
};

// Who shows dialogs: the screen, or a test's responder.
class CDialogResponder {
public:
    virtual ~CDialogResponder() { }
    virtual bool Open(CDialogWindow* pDialog) = 0;
    virtual void Run(CDialogWindow* pDialog, CDialogHandler* pHandler) = 0;
    virtual void Close(CDialogWindow* pDialog) = 0;
};

class DialogHost {
public:
    // Makes the dialog's window, not yet shown. False, with the reason on stderr, when it cannot be.
    static bool Open(CDialogWindow* pDialog);
    // Shows the window and runs the modal loop until the handler ends it. Return presses the default
    // button, Escape and the window's close box press button 2 (else the default button), Tab moves
    // between fields.
    static void RunModal(CDialogWindow* pDialog, CDialogHandler* pHandler);
    // Destroys the window; safe when it was never made.
    static void Close(CDialogWindow* pDialog);

    // Where dialogs go instead of the screen; null restores the screen.
    static void SetResponder(CDialogResponder* pResponder);
};

} // namespace host
