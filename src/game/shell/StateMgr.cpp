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
};

const StateRow s_aryStates[] = {
    { STATE_LOGO, "LOGO", Make<CLogoState> },
    { STATE_LOGO2, "LOGO2", Make<CLogo2State> },
    { STATE_TITLE, "TITLE", Make<CTitleState> },
    { STATE_PLAY, "PLAY", Make<CPlayState> },
    { STATE_MESSAGEBOX, "MESSAGEBOX", Make<CMessageBoxState> },
    { STATE_MENU, "MENU", Make<CMenuState> },
    { STATE_OPTIONS, "OPTIONS", Make<COptionsState> },
    { STATE_SCORENAME, "SCORENAME", Make<CScoreNameState> },
    { STATE_SCORES, "SCORES", Make<CScoresState> },
    { STATE_EMAILCAPTURE, "EMAILCAPTURE", Make<CEmailCaptureState> },
    { STATE_NETCHECK, "NETCHECK", Make<CNetCheckState> },
    { STATE_NONET, "NONET", Make<CNoNetState> },
    { STATE_SELECT, "SELECT", nullptr }, // named, never made
    { STATE_LOADING, "LOADING", Make<CLoadingState> },
    { STATE_NOCOMM, "NOCOMM", Make<CNoCommState> },
    { STATE_CREATE, "CREATE", Make<CCreateState> },
    { STATE_GAMEPLAY, "GAMEPLAY", Make<CGameplayState> },
    { STATE_DOWNLOAD, "DOWNLOAD", Make<CDownloadState> },
    { STATE_GUESS, "GUESS", Make<CGuessState> },
    { STATE_QUIT, "QUIT", Make<CQuitState> },
    { STATE_MODE, "MODE", Make<CModeState> },
    { STATE_POPUPTIP, "POPUPTIP", Make<CPopupTipState> },
    { STATE_USERNAME, "USERNAME", Make<CUserNameState> },
    { STATE_USERLIST, "USERLIST", Make<CUserListState> },
    { STATE_VOWEL, "VOWEL", Make<CVowelState> },
    { STATE_JOIN, "JOIN", Make<CJoinState> },
    { STATE_GAMECODE, "GAMECODE", Make<CGameCodeState> },
    { STATE_ADDEMAIL, "ADDEMAIL", Make<CAddEmailState> },
    { STATE_GETSTATS, "GETSTATS", Make<CGetStatsState> },
    { STATE_WORKINGADDEMAIL, "WORKINGADDEMAIL", Make<CWorkingAddEMailState> },
    { STATE_WORKINGGENERATEQORID, "WORKINGGENERATEQORID", Make<CWorkingGenerateQorIDState> },
    { STATE_WORKINGGETSTATS, "WORKINGGETSTATS", Make<CWorkingGetStatsState> },
    { STATE_WORKINGJOINGAME, "WORKINGJOINGAME", Make<CWorkingJoinGameState> },
    { STATE_WORKINGSENDRECOVERYEMAIL, "WORKINGSENDRECOVERYEMAIL", Make<CWorkingSendRecoveryEMailState> },
    { STATE_TELLFRIEND, "TELLFRIEND", Make<CTellFriendState> },
    { STATE_WORKINGTELLAFRIEND, "WORKINGTELLAFRIEND", Make<CWorkingTellAFriendState> },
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

bool CStateMgr::SetState(UINT id, int param, void* data, UINT flags)
{
    // An id of the table is sure to be made, so the leaving screen ends first: its Term saves the
    // game from the sprites and pages it still owns, which the next screen may start by clearing.
    const StateRow* row = FindRow(id);
    bool set = row && row->pMake ? SetStateAfterExit(id, param, data, flags)
                                 : CQorGameStateMgr::SetState(id, param, data, flags);
    // What the screen that ended freed (its pictures, pages and texts) and the next one did not take
    // back goes to the system, not kept by the allocator for as long as the next screen runs.
    if (set)
        host::TrimHeap();
    return set;
}

bool CStateMgr::PopState()
{
    // A closed box or page gives back what it held in the same way.
    bool popped = CQorGameStateMgr::PopState();
    if (popped)
        host::TrimHeap();
    return popped;
}
