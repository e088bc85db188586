// The party's working boxes: fetching a player's lifetime statistics (into g_LifeStats) and joining a
// party game. Each runs its exchange while the screen underneath waits and leaves its result in static
// members, which the title screen and the lobby read when the box has closed.
#pragma once
#include "game/online/NetPlayerMgr.h"
#include "game/online/PlayerStatsComm.h"
#include "game/shell/WorkingNetCommBaseState.h"

// The local party player for the lobby: name and avatar index first, then the lifetime statistics.
extern PlayerStatsRecord_struct g_LifeStats;

class CWorkingGetStatsState : public CWorkingNetCommBaseState {
public:
    bool StartComm() override;
    void CancelComm() override;
    void UpdateComm() override;
    static void SetQorID(const char* id);
    // Clears the party record and posts the command that opens this box for id's statistics.
    static void Request(const char* id);
    // The lobby shows the profile's name and a random face until the server knows better; a new
    // player (always) gets both afresh.
    static void FillMissingName(bool always);
    static bool GetError() { return m_bError; }
    static bool GetCanceled() { return m_bCanceled; }
    // The party record was read before rounds played since (a table left by a lost link): the
    // figures of those rounds are added to it, as this computer counted them, and the lobby reads
    // the record again when it opens, and takes the mark. A guest's record is left as it is.
    static void MarkRecordStale(const CNetPlayerStats& played);
    static bool TakeRecordStale();
    static bool m_bError, m_bCanceled;
    static char m_sQorID[64];

private:
    static bool m_bRecordStale;
    CPlayerStatsComm m_Comm;
};

class CWorkingJoinGameState : public CWorkingNetCommBaseState {
public:
    bool StartComm() override;
    void CancelComm() override;
    void UpdateComm() override;
    static bool GetError() { return m_bError; }
    static bool GetCanceled() { return m_bCanceled; }
    static bool m_bError, m_bCanceled;
};
