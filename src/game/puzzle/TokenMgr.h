// The token counter of Strategy mode: the tokens the player holds, shown as a three-digit number
// beside a spinning token icon. Gains show at once; losses count down one token every 250 ms, each
// lost token flying off the icon as a fading coin.
#pragma once
#include "game/puzzle/PatNum.h"
#include "platform/win/WinTypes.h"

class CDynamic;
class CSprite;

enum { SPRITEID_TOKENICON = 3401 };

// The icon logic's states.
enum {
    TOKENICON_REST = 5,
    TOKENICON_SPINSTART = 12011,
    TOKENICON_SPEEDUP = 12012,
    TOKENICON_FULL = 12013,
    TOKENICON_SLOWDOWN = 12014
};
// The icon logic's words: its set's first and last frames, the frame delay, and the hold time at
// full speed that SpinTokenIcon sets.
enum { TOKENICON_USER_FIRST = 0, TOKENICON_USER_LAST = 1, TOKENICON_USER_DELAY = 2, TOKENICON_USER_HOLD = 3 };

class CTokenMgr {
public:
    enum { MAX_TOKENS = 9999 };

    CTokenMgr() { Clear(); }
    ~CTokenMgr();

    bool Init(int start);
    void Term();
    void Clear();

    int GetCurrentTokens() const { return m_nCurrentTokens; }
    int GetDisplayedTokens() const { return m_nDisplayedTokens; }
    int GetTotalTokensEarned() const { return m_nTotalTokensEarned; }
    bool IsDisplaySynced() const { return m_nDisplayedTokens == m_nCurrentTokens; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }

    void SetCurrentTokens(int n);
    void SubCurrentTokens(int n) { SetCurrentTokens(m_nCurrentTokens - n); }
    void AddTokens(int n);
    void SetTotalTokensEarned(int n);

    void Update();
    void Erase();
    void Draw();

    bool IsTokenIconSpinning() const;
    bool SpinTokenIcon(int spin, int extra);
    CSprite* AddTokenSpentSprite(DWORD start, DWORD end, int command, int param);

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    int m_nTotalTokensEarned;
    int m_nCurrentTokens;
    int m_nDisplayedTokens;
    bool m_bDirty;
    CPatNum m_Number;
};

extern CTokenMgr g_TokenMgr;

// "TokenIconLogic": the icon at rest or spinning up, at full speed and down again.
int TokenIconLogic(CDynamic* object);
// "TokenSpentLogic": a spent coin flying off the icon and fading.
int TokenSpentLogic(CDynamic* object);
