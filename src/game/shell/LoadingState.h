// The loading screen (LOADING, 18): a picture with a progress bar while start-up loads the global
// pictures, sounds and animations. The engine reports each loaded resource through LoadProgress;
// the bar is drawn straight on the screen, because no frame runs while start-up loads.
#pragma once
#include "game/shell/BaseState.h"

class CKez;

// The engine's load-progress callback.
void LoadProgress(CKez* kez);

class CLoadingState : public CBaseState {
public:
    // The resources start-up is expected to load; more only fill the bar.
    enum { EXPECTED_ITEMS = 482 };

    CLoadingState() { CLoadingState::Clear(); }
    ~CLoadingState() override { Term(); }

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnRePaint(bool noViewUpdate) override;

    void UpdateProgressBar(int percent);
    bool DoLoadScreen();

    static int GetItemCount();
    static int GetPercent();
};
