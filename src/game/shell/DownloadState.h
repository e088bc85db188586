// The phrase download dialog: at most once a run, never when the player chose never to download.
// It asks first (with "always" and "never" check boxes) unless the player chose always, shows the
// working animation while the download runs, then how many phrases arrived and how much of the
// library has been played, or that the download failed.
#pragma once
#include <cstdint>

#include "game/shell/MessageBoxState.h"

extern bool g_bDidDownload;

class CDownloadState : public CMessageBoxState {
public:
    enum { SUBSTATE_ASKING = 1, SUBSTATE_DOWNLOADING = 2, SUBSTATE_RESULT = 4, SUBSTATE_CLOSING = 5 };
    enum { FIRST_POLL_MS = 2500 };

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnRePaint(bool fromDialog) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    int GetSubState() const { return m_nSubState; }
    const char* GetResultText() const { return m_sBody; }
    // The run's countdown to the first poll (tests start a run afresh).
    static void ResetFirstPollCountdown();

private:
    void SetDownloadSubState(int n);
    void RebuildForSubState(int n);
    bool StartGetPhrases();
    void UpdateGetPhrases();
    void CancelGetPhrases();
    void UpdateWorkingDisplay();
    void DisplaySuccessMessage(int status);
    void SetupNewBox(const char* picture, int frame);
    void DoExit();

    CMessageBoxRadioCtrl* m_pAlways = nullptr;
    CMessageBoxRadioCtrl* m_pNever = nullptr;
    int m_nAnimationFrame = 5;
    int64_t m_nLastAnimationStep = 0;
    int64_t m_nSubStateTime = 0;
    char m_sBody[1024] = "";
};
