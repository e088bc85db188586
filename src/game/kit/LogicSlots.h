// The named view of the words a logic record keeps for its function, the logic states the game's
// logics share, and the small steps most logic bodies share. Every part of the game that writes a
// sprite logic uses these; the registry that enters the logics is the shell's (shell/Logics.h).
#pragma once
#include "engine/Logic.h"
#include "platform/win/WinTypes.h"

class CDynamic;
class CQorFuncPointList;

// The user slots of a logic record under the names spawners and logic bodies use. They are views
// onto the record's general-purpose words, in record order: eleven user words (the first five are
// cleared when the logic is set up), eight parameters, five values, four times, then the object the
// logic uses or owns and its point-list path.
struct LogicSlots {
    explicit LogicSlots(CLogic* logic);

    LONG &m_nUser1, &m_nUser2, &m_nUser3, &m_nUser4, &m_nUser5, &m_nUser6, &m_nUser7, &m_nUser8, &m_nUser9,
        &m_nUser10, &m_nUser11;
    LONG &m_nParam1, &m_nParam2, &m_nParam3, &m_nParam4, &m_nParam5, &m_nParam6, &m_nParam7, &m_nParam8;
    LONG &m_nValue1, &m_nValue2, &m_nValue3, &m_nValue4, &m_nValue5;
    DWORD &m_dwTime1, &m_dwTime2, &m_dwTime3, &m_dwTime4;
    void*& m_pUserData;
    void*& m_pPath;

    CQorFuncPointList* GetPath() const { return static_cast<CQorFuncPointList*>(m_pPath); }
};

// The first word of the record's block that is not a named slot.
enum { LOGICSLOT_FIRST_FREE_WORD = 28 };

// Logic states shared by the game's logics.
enum {
    LOGIC_STATE_RUN = 5,
    LOGIC_STATE_REMOVE = 11,
    LOGIC_STATE_WAIT = 15,
    LOGIC_STATE_FADEIN = 20001,
    LOGIC_STATE_FADEOUT = 20002,
    LOGIC_STATE_BLINK_SHOWN = 20003,
    LOGIC_STATE_BLINK_HIDDEN = 20004,
    LOGIC_STATE_IDLE = 90002,
    LOGIC_STATE_PATH = 90007,
};

// Posts the command an ending object carries: message 273 to the game window with m_nParam1 as the
// command id and m_nParam2 as its parameter, when m_nParam1 is above 0.
void Logic_PostEndCommand(CLogic* logic);
// Removes the object and posts its end command.
void Logic_RemoveAndPost(CDynamic* object);

// The alpha level of a fade between two game times: 255 -> 0 fades in, 0 -> 255 fades out.
BYTE Logic_FadeLevel(DWORD start, DWORD end, int from, int to, DWORD now);
