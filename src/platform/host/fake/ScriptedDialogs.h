// The test double of the dialog host: a scripted player of the game's dialogs.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/host/DialogHost.h"

namespace host {

// A player a test scripts: for each dialog shown it takes steps from one queue until the dialog ends.
// It records every dialog it was shown, with its controls as they stood when it appeared. When the
// steps run out with the dialog still open, the loop ends as a closed window would, without a hit.
class ScriptedDialogs : public CDialogResponder {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void Hit(int nID) { m_steps.push_back({ kHit, nID, std::string() }); }
    void Type(int nID, const std::string& sText) { m_steps.push_back({ kType, nID, sText }); }
    void Command(DWORD dwCommand) { m_steps.push_back({ kCommand, (int)dwCommand, std::string() }); }
    // The next dialog's window cannot be made.
    void FailNextOpen() { m_bFailOpen = true; }

    struct Shown {
        std::string sName;
        std::string sTitle;
        std::vector<DialogControl> controls;
        // The id and value of a control as it was shown, -1 when it is not there.
        int ValueOf(int nID) const;
        std::string TextOf(int nID) const;
    };
    const std::vector<Shown>& GetShown() const { return m_shown; }
    size_t GetPendingSteps() const { return m_steps.size(); }
    int GetUnfinished() const { return m_nUnfinished; }

    bool Open(CDialogWindow* pDialog) override;
    void Run(CDialogWindow* pDialog, CDialogHandler* pHandler) override;
    void Close(CDialogWindow*) override { }

private:
    enum { kHit, kType, kCommand };
    struct Step {
        int nKind;
        int nID;
        std::string sText;
    };
    std::deque<Step> m_steps;
    std::vector<Shown> m_shown;
    bool m_bFailOpen;
    int m_nUnfinished;
};

} // namespace host
