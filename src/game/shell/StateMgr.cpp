// The screen manager: it makes the screens of the table (ScreenTable.cpp) by id.
#include "game/shell/StateMgr.h"

#include "game/kit/ShellGlobals.h"
#include "engine/Kez.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/host/HostMemory.h"

CStateMgr g_StateMgr;

CStateMgr::CStateMgr()
{
    g_pGameStateMgr = this;
}

CStateMgr::~CStateMgr()
{
    if (g_pGameStateMgr == this)
        g_pGameStateMgr = nullptr;
}

const char* CStateMgr::GetStateName(UINT id)
{
    const ScreenRow_struct* row = Screens_FindRow(id);
    return row ? row->sName : "Unknown";
}

CQorGameState* CStateMgr::CreateGameState(UINT id)
{
    // A factory handed to Init (tests hand one) stands in for the screens it makes.
    if (CQorGameState* state = CQorGameStateMgr::CreateGameState(id))
        return state;
    const ScreenRow_struct* row = Screens_FindRow(id);
    return row && row->pMake ? row->pMake() : nullptr;
}

namespace {

// What the screen that ended freed and the next one did not take back goes to the system, and the
// pictures the new screen composed in memory are kept in their textures alone.
void GiveMemoryBack()
{
    CDirectDrawMgr* display = g_Kez.GetDirectDrawMgr();
    if (display && display->GetDirectDraw())
        display->GetDirectDraw()->GivePixelsBackToTextures();
    host::TrimHeap();
}

} // namespace

bool CStateMgr::SetState(UINT id, int param, void* data, UINT flags)
{
    // An id of the table is sure to be made, so the leaving screen ends first: its Term saves the
    // game from the sprites and pages it still owns, which the next screen may start by clearing.
    const ScreenRow_struct* row = Screens_FindRow(id);
    // A whole screen replaces the dialog and the screen beneath it: the screen beneath ends too
    // (saving what it holds), rather than stay set aside over engine objects the new screen
    // clears, to be popped back to later.
    if (row && row->pMake && row->bScreen && ExistSaveState())
        EndPushedState(id);
    bool set = row && row->pMake ? SetStateAfterExit(id, param, data, flags)
                                 : CQorGameStateMgr::SetState(id, param, data, flags);
    // What the screen that ended freed (its pictures, pages and texts) and the next one did not take
    // back goes to the system, not kept by the allocator for as long as the next screen runs.
    if (set)
        GiveMemoryBack();
    return set;
}

bool CStateMgr::PopState()
{
    // A closed box or page gives back what it held in the same way.
    bool popped = CQorGameStateMgr::PopState();
    if (popped)
        GiveMemoryBack();
    return popped;
}
