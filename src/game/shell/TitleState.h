// The title screen (TITLE, 3), the hub of the front end: the title picture with the profile
// greeting and the version, the title music, and the buttons for play, options, high scores, exit,
// phrase creation, phrase packs and the profile change. It opens the other front-end dialogs over
// itself and reacts when they close, starts a game (phrase-download offer, mode choice, saved-game
// warning, continue) and leads into Party mode.
#pragma once
#include "game/online/PlayerStatsComm.h"
#include "game/shell/BaseState.h"

// At least one phrase-pack file lay in the user folder when the title was entered.
extern bool g_bExistPhrasePacks;

class CTitleState : public CBaseState {
public:
    CTitleState() { CTitleState::Clear(); }
    ~CTitleState() override { Term(); }

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnEnter(UINT fromId) override;
    bool OnExit(UINT toId) override;
    bool OnUpdate() override;
    bool OnPush(UINT pushedId) override;
    bool OnPop(UINT poppedId) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnRePaint(bool fromDialog) override;
    bool OnRestore();
    bool OnScreenChange();
    bool OnSurfacesRestored() override { return OnRestore(); }
    bool OnDisplaySwitched() override { return OnScreenChange(); }

    void AddGuiControls();
    void DrawMainObjects();
    void DrawUserText();
    void DrawVersion();
    bool DoExternalScreen();
    void PlayPhrasePack(const char* path);
    bool StartGetPartyPlayerQorID();
    bool StartGetPartyPlayerLifeStats();
    // After the boxes: the new ID or the fetched record, then the lobby; false when no ID came.
    bool FinishGetPartyPlayerQorID();
    bool FinishGetPartyPlayerLifeStats();

    // The title's buttons (the screen's GUI manager), for tests.
    static int GetNumButtons();
    static bool GetButton(int index, int* command, int* x, int* y);

private:
    // The command handlers and their table (TitleState.cpp).
    struct Commands;
    // Runs the screen's own update twice, so the pressed button is drawn released.
    void Redraw();
};
