// The test double of the dialog host; see ScriptedDialogs.h.
#include "platform/host/fake/ScriptedDialogs.h"

namespace host {

ScriptedDialogs::ScriptedDialogs()
    : m_bFailOpen(false)
    , m_nUnfinished(0)
{
    DialogHost::SetResponder(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    DialogHost::SetResponder(nullptr);
}

int ScriptedDialogs::Shown::ValueOf(int nID) const
{
    for (const DialogControl& c : controls) {
        // A recorded control is a copy, but its pDef still points at the dialog's definition,
        // which must outlive the record.
        if (c.pDef->nID == nID)
            return c.nValue;
    }
    return -1;
}

std::string ScriptedDialogs::Shown::TextOf(int nID) const
{
    for (const DialogControl& c : controls) {
        if (c.pDef->nID == nID)
            return c.sText;
    }
    return "<none>";
}

bool ScriptedDialogs::Open(CDialogWindow*)
{
    // The flag is used up by one failure, so the following dialog opens normally.
    if (m_bFailOpen) {
        m_bFailOpen = false;
        return false;
    }
    return true;
}

void ScriptedDialogs::Run(CDialogWindow* pDialog, CDialogHandler* pHandler)
{
    m_shown.push_back({ pDialog->GetDef()->pszName, pDialog->m_sTitle, pDialog->GetControls() });
    while (!m_steps.empty()) {
        Step step = m_steps.front();
        // The step is copied and removed before it is played, so a handler that runs another
        // dialog from inside a hit continues with the next step.
        m_steps.pop_front();
        switch (step.nKind) {
        case kHit: {
            DialogControl* pControl = pDialog->FindControlById(step.nID);
            int nPart = pDialog->Click(pControl);
            // A click that yields part 0 never reaches the handler. Only a hit for which the
            // handler returns true ends the dialog, and the steps left over go to the next one.
            if (nPart && pHandler->OnControlHit(pDialog, pControl, nPart))
                return;
            break;
        }
        case kType:
            pDialog->SetText(pDialog->FindControlById(step.nID), step.sText);
            break;
        case kCommand:
            pHandler->OnCommand(pDialog, (DWORD)step.nID);
            break;
        }
    }
    m_nUnfinished++;
}

} // namespace host
