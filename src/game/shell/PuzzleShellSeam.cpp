// The shell-side pieces the puzzle model needs before the shell itself exists; see the header.
#include "game/shell/PuzzleShellSeam.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "game/shell/ShellGlobals.h"
#include "lib/word/QorWordMgr.h"

HWND g_hWnd = nullptr;
CQorWordMgr g_WordMgr;
CQorWordMgr g_BadWords;
int g_xCursor = 0;
int g_yCursor = 0;
bool g_bLeftButtonDown = false;
void (*g_pfnShellSoundCue)(const char* cue) = nullptr;
void (*g_pfnShellPostCommandHook)(WORD id, LPARAM param) = nullptr;

void Shell_PostCommand(WORD id, LPARAM param)
{
    if (g_pfnShellPostCommandHook)
        g_pfnShellPostCommandHook(id, param);
    else
        PostMessage(g_hWnd, WM_COMMAND, id, param);
}

bool Shell_IsKezValid()
{
    return g_Kez.GetDynamicMgr() && g_Kez.IsValidFast();
}

namespace {

// Walks the object list directly rather than through the manager's one cursor, which a logic
// running inside the update may be using. Objects already marked for removal are gone as far as
// the game is concerned.
template <typename Fn> int ForEachDynamicWithID(DWORD id, Fn fn)
{
    if (!Shell_IsKezValid())
        return 0;
    CObList* list = g_Kez.GetDynamicMgr()->GetDynamics();
    int count = 0;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        if (object && object->GetID() == id && !object->IsFlagSet(DYNFLAG_REMOVE) && fn(object))
            count++;
    }
    return count;
}

void Cue(const char* name)
{
    if (g_pfnShellSoundCue)
        g_pfnShellSoundCue(name);
}

} // namespace

bool Utils_ExistSpriteID(DWORD id)
{
    return Utils_GetNumSpritesWithID(id) > 0;
}

int Utils_GetNumSpritesWithID(DWORD id)
{
    return ForEachDynamicWithID(id, [](CDynamic*) { return true; });
}

int Utils_GetNumSpritesWithIDAndLogicState(DWORD id, DWORD state)
{
    return ForEachDynamicWithID(id,
        [state](CDynamic* object) { return object->GetLogic() && object->GetLogic()->GetState() == state; });
}

int Utils_RemoveSpriteID(DWORD id, bool purgeNow)
{
    int count = ForEachDynamicWithID(id, [](CDynamic* object) {
        object->Remove();
        return true;
    });
    if (count && purgeNow)
        g_Kez.GetDynamicMgr()->RemoveAllFlagged();
    return count;
}

void Sounds_BadClick()
{
    Cue("BadClick");
}
void Sounds_TruncateWord()
{
    Cue("TruncateWord");
}
void Sounds_LetterTrackerGlow()
{
    Cue("LetterTrackerGlow");
}
void Sounds_LetterTrackerGlowNone()
{
    Cue("LetterTrackerGlowNone");
}
void Sounds_SubmitWordFail()
{
    Cue("SubmitWordFail");
}
