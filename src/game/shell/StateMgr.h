// The game's screens by id: every screen and dialog has a numeric id and a name, the name also being
// its folder in the resource archive and the prefix of what it loads. The screen table
// (ScreenTable.cpp) holds a row for each; CStateMgr turns an id into a new screen object through it;
// g_StateMgr is the game's one state manager.
#pragma once
#include "lib/framework/QorGameStateMgr.h"

// Screen ids.
enum {
    STATE_LOGO = 1,
    STATE_LOGO2 = 2,
    STATE_TITLE = 3,
    STATE_PLAY = 4,
    STATE_MESSAGEBOX = 5,
    STATE_MENU = 6,
    STATE_OPTIONS = 7,
    STATE_SCORENAME = 8,
    STATE_SCORES = 9,
    STATE_EMAILCAPTURE = 10,
    STATE_NETCHECK = 12,
    STATE_NONET = 13,
    STATE_SELECT = 16,
    STATE_LOADING = 18,
    STATE_NOCOMM = 19,
    STATE_CREATE = 20,
    STATE_GAMEPLAY = 21,
    STATE_DOWNLOAD = 23,
    STATE_GUESS = 24,
    STATE_QUIT = 25,
    STATE_MODE = 27,
    STATE_POPUPTIP = 28,
    STATE_USERNAME = 29,
    STATE_USERLIST = 30,
    STATE_VOWEL = 33,
    STATE_JOIN = 34,
    STATE_GAMECODE = 35,
    STATE_ADDEMAIL = 36,
    STATE_GETSTATS = 37,
    STATE_WORKINGADDEMAIL = 38,
    STATE_WORKINGGENERATEQORID = 39,
    STATE_WORKINGGETSTATS = 40,
    STATE_WORKINGJOINGAME = 41,
    STATE_WORKINGSENDRECOVERYEMAIL = 42,
    STATE_TELLFRIEND = 43,
    STATE_WORKINGTELLAFRIEND = 44,
};

// A row of the screen table.
struct ScreenRow_struct {
    UINT nID;
    const char* sName;
    CQorGameState* (*pMake)(); // null for an id that is named but never made
    bool bScreen; // a whole screen, set in place of what is shown; else a dialog, pushed over one
};
// The table's row for an id, or null; defined in ScreenTable.cpp beside every screen's class.
const ScreenRow_struct* Screens_FindRow(UINT id);

class CStateMgr : public CQorGameStateMgr {
public:
    // The table makes itself the game's g_pGameStateMgr while it exists.
    CStateMgr();
    ~CStateMgr() override;

    // The table's name for an id, "Unknown" for an id it does not list.
    static const char* GetStateName(UINT id);

    // A new object for the id: the factory handed to Init makes the ids it knows (the game hands
    // none; tests stand in for screens with one), the table's class the others.
    CQorGameState* CreateGameState(UINT id) override;
    // A screen of the table is built only once the leaving screen has ended (its OnExit, Term and
    // deletion); ids the table does not make go the base's way, so a refused one changes nothing.
    // Both give the freed heap back to the system once a screen or a box has ended.
    bool SetState(UINT id, int param, void* data, UINT flags) override;
    bool PopState() override;
};

extern CStateMgr g_StateMgr;
