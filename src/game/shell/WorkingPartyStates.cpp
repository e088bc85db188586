// The statistics and join boxes: start, poll, time-out and cancel.
#include "game/shell/WorkingPartyStates.h"

#include <cstdio>
#include <cstring>

#include "game/kit/CommandIds.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/online/PartyComm.h"
#include "game/shell/EntryDialogs.h"
#include "std/QorRandom.h"
#include "std/QorSystem.h"

// Both boxes reduce their outcome to two flags: m_bError, set at the start and cleared only by
// success, and m_bCanceled, left true only by a cancel and not by a time-out. For statistics,
// Request stores the ID and posts the command, StartComm sends the query and UpdateComm copies the
// reply into g_LifeStats. The join box has no client of its own and works on the shared
// g_PartyComm.
PlayerStatsRecord_struct g_LifeStats;

bool CWorkingGetStatsState::m_bError = true;
bool CWorkingGetStatsState::m_bCanceled = false;
bool CWorkingGetStatsState::m_bRecordStale = false;
char CWorkingGetStatsState::m_sQorID[64] = "";
bool CWorkingJoinGameState::m_bError = true;
bool CWorkingJoinGameState::m_bCanceled = false;

namespace {

const int64_t kStatsTimeLimitMs = 30000;
const int64_t kJoinTimeLimitMs = 60000;

} // namespace

void CWorkingGetStatsState::Request(const char* id)
{
    // The ID has to be stored before the command is posted, as StartComm reads it from there. The
    // record is zeroed so that a failed fetch cannot leave another player's figures behind.
    SetQorID(id);
    memset(&g_LifeStats, 0, sizeof(g_LifeStats));
    Shell_PostCommand(CMD_PUSH_WORKINGGETSTATS, 0);
}

void CWorkingGetStatsState::MarkRecordStale(const CNetPlayerStats& played)
{
    // Set for guests too; only the sums below are skipped for them. For others, a record score of
    // 1200 and 300 points played show as 1500 until the next fetch replaces the record.
    m_bRecordStale = true;
    // A guest's rounds go to no record on the server, so the lobby shows a guest none of them.
    if (!g_User.ExistQorID())
        return;
    g_LifeStats.nScore = CNetPlayerStats::Sum((int64_t)g_LifeStats.nScore, played.GetScore());
    g_LifeStats.nRoundsPlayed = CNetPlayerStats::Sum(g_LifeStats.nRoundsPlayed, played.GetRoundsPlayed());
    g_LifeStats.nBestWords = CNetPlayerStats::Sum(g_LifeStats.nBestWords, played.GetBestWords());
    g_LifeStats.nMostPoints = CNetPlayerStats::Sum(g_LifeStats.nMostPoints, played.GetMostPoints());
    g_LifeStats.nPhraseLetters = CNetPlayerStats::Sum(g_LifeStats.nPhraseLetters, played.GetPhraseLetters());
    g_LifeStats.nMostWords = CNetPlayerStats::Sum(g_LifeStats.nMostWords, played.GetMostWords());
}

bool CWorkingGetStatsState::TakeRecordStale()
{
    bool stale = m_bRecordStale;
    // Reading takes the mark, so a second call returns false until MarkRecordStale runs again.
    m_bRecordStale = false;
    return stale;
}

void CWorkingGetStatsState::FillMissingName(bool always)
{
    if (!always && g_LifeStats.sName[0])
        return;
    snprintf(g_LifeStats.sName, sizeof(g_LifeStats.sName), "%s", g_User.GetName());
    // With always false, an avatar index such as 7 survives a missing name, and only 0 is
    // replaced.
    if (always || g_LifeStats.nAvatarIndex == 0)
        g_LifeStats.nAvatarIndex = Qor_GetRandom(1, 39);
}

void CWorkingGetStatsState::SetQorID(const char* id)
{
    snprintf(m_sQorID, sizeof(m_sQorID), "%s", id ? id : "");
}

bool CWorkingGetStatsState::StartComm()
{
    m_bError = true;
    m_bCanceled = false;
    if (!m_sQorID[0] || !m_Comm.Init() || !m_Comm.Get(m_sQorID)) {
        m_Comm.Term();
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    SetSubState(SUBSTATE_WORKING);
    return true;
}

void CWorkingGetStatsState::CancelComm()
{
    if (m_nSubState == SUBSTATE_WORKING)
        m_Comm.Cancel();
    m_bCanceled = true;
    SetSubState(SUBSTATE_EXITING);
    m_Comm.Term();
    // The sub-state must already be EXITING here: were it still WORKING, DoExit would call
    // CancelComm again without end.
    DoExit();
}

void CWorkingGetStatsState::UpdateComm()
{
    int status = m_Comm.GetStatus();
    if (status == PLAYERSTATSCOMM_WAITING) {
        if (TimedOut(kStatsTimeLimitMs)) {
            CancelComm();
            m_bCanceled = false;
            SetSubState(SUBSTATE_EXITING);
        }
        return;
    }
    if (status == PLAYERSTATSCOMM_COMPLETED && m_Comm.GetData()) {
        // Copied before Term, while the client still holds the reply.
        memcpy(&g_LifeStats, m_Comm.GetData(), sizeof(g_LifeStats));
        m_bError = false;
    }
    m_Comm.Term();
    SetSubState(SUBSTATE_EXITING);
}

bool CWorkingJoinGameState::StartComm()
{
    m_bError = true;
    m_bCanceled = false;
    bool useCode = g_bUseGameCode;
    // The flag serves one attempt: it is cleared before the join, so a later join uses the code
    // only if the flag is set again.
    g_bUseGameCode = false;
    g_PartyComm.Init();
    g_PartyComm.ClearLastErrorMessage();
    if (!g_PartyComm.JoinGame(g_User.GetQorID(), g_JoinLocalPlayer.GetName(), g_JoinLocalPlayer.GetAvatarIndex(),
            useCode ? g_sGameCode : nullptr, false, 15000, false)) {
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    SetSubState(SUBSTATE_WORKING);
    return true;
}

void CWorkingJoinGameState::CancelComm()
{
    // The session is left only while the join is pending; once UpdateComm has seen a connection,
    // the sub-state is EXITING and the game is kept.
    if (m_nSubState == SUBSTATE_WORKING)
        g_PartyComm.ExitGame();
    SetSubState(SUBSTATE_EXITING);
    m_bCanceled = true;
    DoExit();
}

void CWorkingJoinGameState::UpdateComm()
{
    int state = g_PartyComm.GetConnectionState();
    if (state == PARTYCOMM_STATE_WORKING) {
        if (TimedOut(kJoinTimeLimitMs)) {
            CancelComm();
            m_bCanceled = false;
            SetSubState(SUBSTATE_EXITING);
        }
        return;
    }
    // Any other state leaves the server's text, if any, in the session for the lobby.
    if (state == QORMULTICLIENT_STATE_CONNECTED)
        m_bError = false;
    SetSubState(SUBSTATE_EXITING);
}
