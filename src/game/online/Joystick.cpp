// The controller functions (no device on this platform) and the grid cursor's logic.
#include "game/online/Joystick.h"

#include "engine/Dynamic.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"

// Answers controller queries from two words of flag bits and runs the logic of a cursor sprite on
// the letter grid. Nothing here writes the flag words, so they stay zero, the queries answer false
// and no direction or button acts on the cursor. The cursor's cell lives in its logic's user slots
// from one run to the next, and the play screen is reached through the two function pointers.
bool g_b360 = false;
void (*g_pfnJoyPressAt)(int x, int y) = nullptr;
bool (*g_pfnJoyHasPlayScreen)() = nullptr;

namespace {

uint32_t s_dwFlags = 0; // held
uint32_t s_dwDownFlags = 0; // pressed down this poll
bool s_bLookedForLibrary = false;
bool s_bHaveLibrary = false;
int s_nLibrarySearches = 0;

enum { CURSOR_STATE_RUN = 15, USER_COLUMN = 10, USER_ROW = 11 };
const DWORD kHidden = 1;

} // namespace

int Joy_Init(void*, void*)
{
    return 0;
}
int Joy_ReInit(void*, void*, int)
{
    return 0;
}
int Joy_InitFirstDevice()
{
    return 0;
}
int Joy_SetProperties()
{
    return 0;
}
void Joy_Term() { }
int Joy_Update()
{
    return 0;
}
uint32_t Joy_GetFlags()
{
    return s_dwFlags;
}
uint32_t Joy_GetDownFlags()
{
    return s_dwDownFlags;
}
bool Joy_IsUpDown()
{
    return (s_dwFlags & JOY_UP) != 0;
}
bool Joy_IsDownDown()
{
    return (s_dwFlags & JOY_DOWN) != 0;
}
bool Joy_IsLeftDown()
{
    return (s_dwFlags & JOY_LEFT) != 0;
}
bool Joy_IsRightDown()
{
    return (s_dwFlags & JOY_RIGHT) != 0;
}
bool Joy_IsButtonDown(int n)
{
    // The range test comes first, so the shift stays between 0 and 9; button 3, for example, tests
    // 0x10 << 2 = 0x40.
    return n >= 1 && n <= 10 && (s_dwFlags & (JOY_BUTTON1 << (n - 1))) != 0;
}
bool Joy_IsButton1Down()
{
    return Joy_IsButtonDown(1);
}
bool Joy_IsButton2Down()
{
    return Joy_IsButtonDown(2);
}
bool Joy_IsButton3Down()
{
    return Joy_IsButtonDown(3);
}
bool Joy_IsButton4Down()
{
    return Joy_IsButtonDown(4);
}
bool Joy_IsButton5Down()
{
    return Joy_IsButtonDown(5);
}
bool Joy_IsButton6Down()
{
    return Joy_IsButtonDown(6);
}
bool Joy_IsButton7Down()
{
    return Joy_IsButtonDown(7);
}
bool Joy_IsButton8Down()
{
    return Joy_IsButtonDown(8);
}
bool Joy_IsButton9Down()
{
    return Joy_IsButtonDown(9);
}
bool Joy_IsButton10Down()
{
    return Joy_IsButtonDown(10);
}
int Joy_LoadLibrary()
{
    ++s_nLibrarySearches;
    return 0;
}
int Joy_FreeLibrary()
{
    return 0;
}
bool Joy_ExistDirectInput()
{
    // The search runs on the first call only; later calls return the remembered answer.
    if (!s_bLookedForLibrary) {
        s_bHaveLibrary = Joy_LoadLibrary() != 0;
        Joy_FreeLibrary();
        s_bLookedForLibrary = true;
    }
    return s_bHaveLibrary;
}
int Joy_GetLibrarySearches()
{
    return s_nLibrarySearches;
}

int JoyCursorLogic(CDynamic* object)
{
    if (!object || !g_pfnJoyHasPlayScreen || !g_pfnJoyHasPlayScreen())
        return 0;
    CLogic* logic = object->GetLogic();
    // The cast is unchecked, so this logic belongs only on objects that are sprites.
    CSprite* sprite = static_cast<CSprite*>(object);
    if (!logic)
        return 0;
    if (logic->GetState() == 0) {
        logic->SetState(CURSOR_STATE_RUN);
        logic->m_nUser[USER_COLUMN] = 3;
        logic->m_nUser[USER_ROW] = 3;
        sprite->SetImage("GAME_JOYSTICK_CURSOR");
        sprite->SetAni("GAME_CYCLE50", 1);
    }
    if (logic->GetState() != CURSOR_STATE_RUN)
        return 0;
    sprite->UpdateAni();
    // Returning here, before any input is read, keeps the cell as it was while the cursor is
    // hidden.
    if (g_GridMgr.IsDoingLetterSpinningSequence() || g_GridMgr.AreAnyLettersFlipping()
        || g_nPlaySubState != PLAYSUB_PLAY) {
        sprite->SetDrawFlag(kHidden);
        return 0;
    }
    sprite->ClearDrawFlag(kHidden);
    LONG& col = logic->m_nUser[USER_COLUMN];
    LONG& row = logic->m_nUser[USER_ROW];
    bool moved = false;
    // The test precedes the step, so 5 becomes 6 and 6 stays: cells run from 0 to 6. Right wins
    // over left, and a row step can join a column step in one run.
    if (Joy_IsRightDown() && col <= 5) {
        ++col;
        moved = true;
    } else if (Joy_IsLeftDown() && col > 0) {
        --col;
        moved = true;
    }
    if (Joy_IsDownDown() && row <= 5) {
        ++row;
        moved = true;
    } else if (Joy_IsUpDown() && row > 0) {
        --row;
        moved = true;
    }
    // The cursor jumps to the chain's new last letter, overriding any step made above; without one
    // it keeps its cell.
    if (Joy_IsButton10Down() && g_LetterChain.RemoveLastLink()) {
        Sounds_TruncateWord();
        int c = (int)col, r = (int)row;
        if (g_LetterChain.GetLastLinkCow(c, r)) {
            col = c;
            row = r;
        }
    }
    int x = g_GridMgr.GetItemDrawX((int)col), y = g_GridMgr.GetItemDrawY((int)row);
    sprite->SetX(x);
    sprite->SetY(y);
    // Button 1 acts while held, so dragging the cursor presses at each cell it reaches.
    if (g_pfnJoyPressAt && (Joy_IsButton1Down() || (moved && (s_dwDownFlags & JOY_BUTTON1))))
        g_pfnJoyPressAt(x, y);
    return 0;
}
