// The dialog model and the scripted player. The screen side (the SDL window, drawing, input) is in
// SdlDialog.cpp; everything here works without a display.
#include "platform/host/DialogHost.h"

#include <cstring>

namespace host {

// The screen's own loop, in SdlDialog.cpp.
bool SdlDialogOpen(CDialogWindow* pDialog);
void SdlDialogRun(CDialogWindow* pDialog, CDialogHandler* pHandler);
void SdlDialogClose(CDialogWindow* pDialog);

namespace {

    // Until LoadDialogDefs sets this, FindDialogDef answers null for every name, even a built-in
    // one.
    bool s_bDefsLoaded = false;
    // Borrowed, never deleted here. It is consulted afresh on every call, so it should not change
    // between a dialog's Open and its Close.
    CDialogResponder* s_pResponder = nullptr;

} // namespace

void LoadDialogDefs()
{
    s_bDefsLoaded = true;
}

const DialogDef* FindDialogDef(const char* pszName)
{
    if (!s_bDefsLoaded || !pszName)
        return nullptr;
    int n;
    const DialogDef* defs = BuiltinDialogs(&n);
    for (int i = 0; i < n; i++) {
        // The match is exact, case included: "get_number" finds nothing.
        if (!strcmp(defs[i].pszName, pszName))
            return &defs[i];
    }
    return nullptr;
}

CDialogWindow::CDialogWindow()
    : m_bDirty(true)
    , m_pWindow(nullptr)
    , m_nWindowID(0)
    , m_pDef(nullptr)
    , m_nFocus(-1)
{
}

// Closes through DialogHost even when the owner has closed already, as FileChooser::Run does, so a
// responder's Close must accept a second call for the same dialog.
CDialogWindow::~CDialogWindow()
{
    DialogHost::Close(this);
}

// Keeps pointers to pDef and its control table, so both must outlive the dialog. Calling it again
// rebuilds the vector, and DialogControl pointers handed out before become invalid.
void CDialogWindow::Init(const DialogDef* pDef)
{
    m_pDef = pDef;
    m_sTitle = pDef->pszTitle;
    m_controls.clear();
    m_nFocus = -1;
    for (int i = 0; i < pDef->nControls; i++) {
        const DialogControlDef& def = pDef->pControls[i];
        m_controls.push_back({ &def, def.pszText ? def.pszText : "", 0, true });
        // The first edit field gets the focus; with no field m_nFocus stays -1 and GetFocus
        // returns null.
        if (m_nFocus < 0 && def.nKind == kCtlEdit)
            m_nFocus = i;
    }
    m_bDirty = true;
}

DialogControl* CDialogWindow::FindControl(DWORD dwSignature, int nID)
{
    for (DialogControl& c : m_controls) {
        if (c.pDef->dwSignature == dwSignature && c.pDef->nID == nID)
            return &c;
    }
    return nullptr;
}

DialogControl* CDialogWindow::FindControlById(int nID)
{
    for (DialogControl& c : m_controls) {
        if (c.pDef->nID == nID)
            return &c;
    }
    return nullptr;
}

int CDialogWindow::Click(DialogControl* pControl)
{
    if (!pControl || !pControl->bEnabled)
        return 0;
    switch (pControl->pDef->nKind) {
    case kCtlButton:
        return kPartButton;
    case kCtlCheckBox:
        // Any non-zero value goes to 0, so a mixed box (2) becomes 0 on the first click and 1 on
        // the next.
        pControl->nValue = pControl->nValue ? 0 : 1;
        m_bDirty = true;
        return kPartCheckBox;
    case kCtlRadio:
        // Clears the whole group, the clicked radio included, then sets that one again, so
        // clicking a chosen radio leaves it chosen.
        for (DialogControl& c : m_controls) {
            if (c.pDef->nKind == kCtlRadio && c.pDef->nGroup == pControl->pDef->nGroup)
                c.nValue = 0;
        }
        pControl->nValue = 1;
        m_bDirty = true;
        return kPartCheckBox;
    default:
        return 0;
    }
}

DialogControl* CDialogWindow::GetFocus()
{
    return m_nFocus >= 0 ? &m_controls[m_nFocus] : nullptr;
}

void CDialogWindow::SetFocus(DialogControl* pControl)
{
    if (pControl && pControl->pDef->nKind == kCtlEdit && pControl->bEnabled) {
        // The index comes from pointer arithmetic, so pControl must point into this dialog's own
        // m_controls.
        m_nFocus = (int)(pControl - &m_controls[0]);
        m_bDirty = true;
    }
}

void CDialogWindow::FocusNext()
{
    int n = (int)m_controls.size();
    for (int step = 1; step <= n; step++) {
        // Wraps past the end: with 4 controls and focus 1 it tries 2, 3, 0 and lastly 1 itself, so
        // a lone field keeps the focus. With no focus (-1) the first try is 0.
        int i = ((m_nFocus < 0 ? -1 : m_nFocus) + step + n) % n;
        if (m_controls[i].pDef->nKind == kCtlEdit && m_controls[i].bEnabled) {
            m_nFocus = i;
            m_bDirty = true;
            return;
        }
    }
}

void CDialogWindow::SetText(DialogControl* pControl, const std::string& sText)
{
    if (!pControl)
        return;
    pControl->sText = sText.substr(0, kDialogTextMax);
    m_bDirty = true;
}

bool DialogHost::Open(CDialogWindow* pDialog)
{
    return s_pResponder ? s_pResponder->Open(pDialog) : SdlDialogOpen(pDialog);
}

void DialogHost::RunModal(CDialogWindow* pDialog, CDialogHandler* pHandler)
{
    if (s_pResponder)
        s_pResponder->Run(pDialog, pHandler);
    else
        SdlDialogRun(pDialog, pHandler);
}

void DialogHost::Close(CDialogWindow* pDialog)
{
    if (s_pResponder)
        s_pResponder->Close(pDialog);
    // Runs with a responder too, so a window made before the responder was installed still goes
    // away.
    SdlDialogClose(pDialog);
}

void DialogHost::SetResponder(CDialogResponder* pResponder)
{
    s_pResponder = pResponder;
}

} // namespace host
