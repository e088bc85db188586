// The screen table. A screen class joins the game by naming its maker in its row.
#include "game/shell/StateMgr.h"

#include "game/puzzle/PhraseLetter.h"

#include "game/kit/ShellGlobals.h"
#include "game/shell/CreateState.h"
#include "game/shell/DownloadState.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/LoadingState.h"
#include "game/shell/LogoState.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/GameplayState.h"
#include "game/shell/GuessState.h"
#include "game/shell/JoinState.h"
#include "game/shell/MenuState.h"
#include "game/shell/PlayState.h"
#include "game/shell/PopupTipState.h"
#include "game/shell/VowelState.h"
#include "game/shell/ModeState.h"
#include "game/shell/NetCheckStates.h"
#include "game/shell/OptionsState.h"
#include "game/shell/QuitState.h"
#include "game/shell/ScoreNameState.h"
#include "game/shell/ScoresState.h"
#include "game/shell/TellFriendState.h"
#include "game/shell/TitleState.h"
#include "game/shell/UserListState.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/shell/WorkingPartyStates.h"
#include "engine/Kez.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/host/HostMemory.h"

// The phrase board tells the create-phrase screen by this id.
static_assert((int)STATE_CREATE == (int)STATEID_CREATEPHRASE, "the board and the screen table name one screen");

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

namespace {

template <class T> CQorGameState* Make()
{
    return new T;
}

struct StateRow {
    UINT nID;
    const char* sName;
    CQorGameState* (*pMake)();
    bool bScreen; // a whole screen, set in place of what is shown; else a dialog, pushed over one
};

const StateRow s_aryStates[] = {
    { STATE_LOGO, "LOGO", Make<CLogoState>, true },
    { STATE_LOGO2, "LOGO2", Make<CLogo2State>, true },
    { STATE_TITLE, "TITLE", Make<CTitleState>, true },
    { STATE_PLAY, "PLAY", Make<CPlayState>, true },
    { STATE_MESSAGEBOX, "MESSAGEBOX", Make<CMessageBoxState>, false },
    { STATE_MENU, "MENU", Make<CMenuState>, false },
    { STATE_OPTIONS, "OPTIONS", Make<COptionsState>, false },
    { STATE_SCORENAME, "SCORENAME", Make<CScoreNameState>, false },
    { STATE_SCORES, "SCORES", Make<CScoresState>, true },
    { STATE_EMAILCAPTURE, "EMAILCAPTURE", Make<CEmailCaptureState>, false },
    { STATE_NETCHECK, "NETCHECK", Make<CNetCheckState>, false },
    { STATE_NONET, "NONET", Make<CNoNetState>, false },
    { STATE_SELECT, "SELECT", nullptr, true }, // named, never made
    { STATE_LOADING, "LOADING", Make<CLoadingState>, true },
    { STATE_NOCOMM, "NOCOMM", Make<CNoCommState>, false },
    { STATE_CREATE, "CREATE", Make<CCreateState>, true },
    { STATE_GAMEPLAY, "GAMEPLAY", Make<CGameplayState>, false },
    { STATE_DOWNLOAD, "DOWNLOAD", Make<CDownloadState>, false },
    { STATE_GUESS, "GUESS", Make<CGuessState>, false },
    { STATE_QUIT, "QUIT", Make<CQuitState>, false },
    { STATE_MODE, "MODE", Make<CModeState>, false },
    { STATE_POPUPTIP, "POPUPTIP", Make<CPopupTipState>, false },
    { STATE_USERNAME, "USERNAME", Make<CUserNameState>, false },
    { STATE_USERLIST, "USERLIST", Make<CUserListState>, false },
    { STATE_VOWEL, "VOWEL", Make<CVowelState>, false },
    { STATE_JOIN, "JOIN", Make<CJoinState>, true },
    { STATE_GAMECODE, "GAMECODE", Make<CGameCodeState>, false },
    { STATE_ADDEMAIL, "ADDEMAIL", Make<CAddEmailState>, false },
    { STATE_GETSTATS, "GETSTATS", Make<CGetStatsState>, false },
    { STATE_WORKINGADDEMAIL, "WORKINGADDEMAIL", Make<CWorkingAddEMailState>, false },
    { STATE_WORKINGGENERATEQORID, "WORKINGGENERATEQORID", Make<CWorkingGenerateQorIDState>, false },
    { STATE_WORKINGGETSTATS, "WORKINGGETSTATS", Make<CWorkingGetStatsState>, false },
    { STATE_WORKINGJOINGAME, "WORKINGJOINGAME", Make<CWorkingJoinGameState>, false },
    { STATE_WORKINGSENDRECOVERYEMAIL, "WORKINGSENDRECOVERYEMAIL", Make<CWorkingSendRecoveryEMailState>, false },
    { STATE_TELLFRIEND, "TELLFRIEND", Make<CTellFriendState>, false },
    { STATE_WORKINGTELLAFRIEND, "WORKINGTELLAFRIEND", Make<CWorkingTellAFriendState>, false },
};

const StateRow* FindRow(UINT id)
{
    for (const StateRow& row : s_aryStates)
        if (row.nID == id)
            return &row;
    return nullptr;
}

} // namespace

const char* CStateMgr::GetStateName(UINT id)
{
    const StateRow* row = FindRow(id);
    return row ? row->sName : "Unknown";
}

CQorGameState* CStateMgr::CreateGameState(UINT id)
{
    // A factory handed to Init (tests hand one) stands in for the screens it makes.
    if (CQorGameState* state = CQorGameStateMgr::CreateGameState(id))
        return state;
    const StateRow* row = FindRow(id);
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
    const StateRow* row = FindRow(id);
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
