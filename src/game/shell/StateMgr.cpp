// The screen table. A screen class joins the game by naming its maker in its row.
#include "game/shell/StateMgr.h"

#include "game/kit/ShellGlobals.h"
#include "game/shell/CreateState.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/ModeState.h"
#include "game/shell/OptionsState.h"
#include "game/shell/QuitState.h"
#include "game/shell/ScoreNameState.h"
#include "game/shell/ScoresState.h"
#include "game/shell/UserListState.h"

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
    { STATE_LOGO, "LOGO", nullptr },
    { STATE_LOGO2, "LOGO2", nullptr },
    { STATE_TITLE, "TITLE", nullptr },
    { STATE_PLAY, "PLAY", nullptr },
    { STATE_MESSAGEBOX, "MESSAGEBOX", Make<CMessageBoxState> },
    { STATE_MENU, "MENU", nullptr },
    { STATE_OPTIONS, "OPTIONS", Make<COptionsState> },
    { STATE_SCORENAME, "SCORENAME", Make<CScoreNameState> },
    { STATE_SCORES, "SCORES", Make<CScoresState> },
    { STATE_EMAILCAPTURE, "EMAILCAPTURE", nullptr },
    { STATE_NETCHECK, "NETCHECK", nullptr },
    { STATE_NONET, "NONET", nullptr },
    { STATE_SELECT, "SELECT", nullptr }, // named, never made
    { STATE_LOADING, "LOADING", nullptr },
    { STATE_NOCOMM, "NOCOMM", nullptr },
    { STATE_CREATE, "CREATE", Make<CCreateState> },
    { STATE_GAMEPLAY, "GAMEPLAY", nullptr },
    { STATE_DOWNLOAD, "DOWNLOAD", nullptr },
    { STATE_GUESS, "GUESS", nullptr },
    { STATE_QUIT, "QUIT", Make<CQuitState> },
    { STATE_MODE, "MODE", Make<CModeState> },
    { STATE_POPUPTIP, "POPUPTIP", nullptr },
    { STATE_USERNAME, "USERNAME", Make<CUserNameState> },
    { STATE_USERLIST, "USERLIST", Make<CUserListState> },
    { STATE_VOWEL, "VOWEL", nullptr },
    { STATE_JOIN, "JOIN", nullptr },
    { STATE_GAMECODE, "GAMECODE", nullptr },
    { STATE_ADDEMAIL, "ADDEMAIL", nullptr },
    { STATE_GETSTATS, "GETSTATS", nullptr },
    { STATE_WORKINGADDEMAIL, "WORKINGADDEMAIL", nullptr },
    { STATE_WORKINGGENERATEQORID, "WORKINGGENERATEQORID", nullptr },
    { STATE_WORKINGGETSTATS, "WORKINGGETSTATS", nullptr },
    { STATE_WORKINGJOINGAME, "WORKINGJOINGAME", nullptr },
    { STATE_WORKINGSENDRECOVERYEMAIL, "WORKINGSENDRECOVERYEMAIL", nullptr },
    { STATE_TELLFRIEND, "TELLFRIEND", nullptr },
    { STATE_WORKINGTELLAFRIEND, "WORKINGTELLAFRIEND", nullptr },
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
    const StateRow* row = FindRow(id);
    if (row && row->pMake)
        return row->pMake();
    return CQorGameStateMgr::CreateGameState(id);
}

bool CStateMgr::SetState(UINT id, int param, void* data, UINT flags)
{
    return CQorGameStateMgr::SetState(id, param, data, flags);
}
