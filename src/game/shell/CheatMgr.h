// The typed codes: during play the screen hands every key press to g_CheatMgr, which posts a code's
// command once the keys typed since the last pause spell it. Some codes only navigate or show
// diagnostics; the others are cheats, which mark the game (saved with it) and keep it out of the
// high-score tables.
#pragma once
#include "platform/win/Messages.h"

struct CheatEntry_struct {
    char m_sName[32];
    int m_nCommand;
    unsigned long m_dwFlags; // bit 0: not a cheat
};

class CCheatMgr {
public:
    enum { MAX_CHEATS = 32, MAX_TYPED = 256, MIN_MATCH = 5, MAX_GAP_MS = 1500, FLAG_NOT_CHEAT = 1 };

    CCheatMgr() { Term(); }

    bool Init(HWND window);
    void Term();
    void SetDefaultCheats();
    void SetCheat(const char* name, int command, unsigned long flags);
    void SetNonCheat(const char* name, int command) { SetCheat(name, command, FLAG_NOT_CHEAT); }
    const CheatEntry_struct* GetCheat(const char* typed) const;
    // key: the character code of the key press (upper-case letters and digits count).
    void OnKeyDown(int key);
    bool IsCheater() const { return m_bCheater != 0; }
    int GetNumCheats() const { return m_nNumCheats; }
    const char* GetTyped() const { return m_sTyped; }

    // The game's flag as one 4-byte integer; null in, null out.
    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    void EmptyBuffer();

    HWND m_hWnd;
    CheatEntry_struct m_aryCheats[MAX_CHEATS];
    char m_sTyped[MAX_TYPED];
    int m_nNumTyped;
    DWORD m_dwLastKeyTime;
    int m_bCheater;
    int m_nNumCheats;
};

extern CCheatMgr g_CheatMgr;
