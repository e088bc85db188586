// The screen table: every screen and dialog the game makes, by id, with its name and its maker. A
// screen class joins the game by naming its maker in its row. This file alone sees every screen's
// class; the manager (StateMgr.h) and the screens know each other by id.
#include "game/shell/StateMgr.h"

#include "game/puzzle/PhraseLetter.h"
#include "game/shell/CreateState.h"
#include "game/shell/DownloadState.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/GameplayState.h"
#include "game/shell/GuessState.h"
#include "game/shell/JoinState.h"
#include "game/shell/LoadingState.h"
#include "game/shell/LogoState.h"
#include "game/shell/MenuState.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/ModeState.h"
#include "game/shell/NetCheckStates.h"
#include "game/shell/OptionsState.h"
#include "game/shell/PlayState.h"
#include "game/shell/PopupTipState.h"
#include "game/shell/QuitState.h"
#include "game/shell/ScoreNameState.h"
#include "game/shell/ScoresState.h"
#include "game/shell/TellFriendState.h"
#include "game/shell/TitleState.h"
#include "game/shell/UserListState.h"
#include "game/shell/VowelState.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/shell/WorkingPartyStates.h"

// The phrase board tells the create-phrase screen by this id.
static_assert((int)STATE_CREATE == (int)STATEID_CREATEPHRASE, "the board and the screen table name one screen");

namespace {

// Each class named in the table gets its own instance of this template, so unrelated constructors
// all fit the one function pointer type of pMake. T must derive from CQorGameState, have a default
// constructor and leave no pure virtual method open; otherwise its row does not compile.
template <class T> CQorGameState* Make()
{
    // A fresh object is made on each call and no pointer to it is kept here. Only the constructor
    // runs at this point, as Init is a separate step.
    return new T;
}

// Rows are found by id and not by position: the ids have gaps, so STATE_SELECT, id 16, sits at
// index 12. Ids must be unique, because the first match wins. The last column steers
// CStateMgr::SetState: setting SCORES while a dialog is pushed ends the screen set aside first,
// while setting MENU, marked false, skips that step.
const ScreenRow_struct s_aryStates[] = {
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

} // namespace

// The row returned lies in static storage, so callers may keep the pointer and must not free it.
// GetStateName, CreateGameState and SetState all look their ids up here.
const ScreenRow_struct* Screens_FindRow(UINT id)
{
    // The loop variable has to be a reference: with a copy, the address returned would point at a
    // local that is gone once the function returns.
    for (const ScreenRow_struct& row : s_aryStates)
        if (row.nID == id)
            return &row;
    // An id without a row, such as 11, ends here. A row that is found may still have a null pMake,
    // as SELECT has, so a caller that wants to make the screen must test both.
    return nullptr;
}

