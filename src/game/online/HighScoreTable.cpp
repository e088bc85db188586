// The table every kind of high-score table shares, and the leaderboard helpers; see HighScoreTable.h.
#include "game/online/HighScoreTable.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/QorNetScores.h"
#include "game/online/QorServerPost.h"
#include "game/kit/ScoreContext.h"
#include "platform/win/WinUtils.h"
#include "std/QorSystem.h"

namespace HighScoreUtil {

// Ignores case, and a null name is simply not a house name. Rows under this name stay local: both
// loops of a put pass them by and their post counts never rise.
bool IsHouseName(const char* name)
{
    return name && strcasecmp(name, "Qorvane") == 0;
}

// Returns a client ready for use, or null when memory runs out or Init fails; a half-made client
// is never handed out. The caller owns the result and deletes it.
CQorNetScores* MakeClient()
{
    CQorNetScores* client = new (std::nothrow) CQorNetScores;
    if (!client)
        return nullptr;
    if (!client->Init(&g_QorServerPost, g_sHighScoreServerBase, kLeaderboardPath, kGame,
            g_sVersionStringWithTimeStamp, g_sLanguage, g_sRegion, 0, g_sPartnerID, g_sChannelID)) {
        delete client;
        return nullptr;
    }
    return client;
}

// "classic" and "daily" give "classic_daily"; a null or empty board gives the suffix alone. A name
// too long for the buffer is cut and still terminated.
void BoardName(char* out, int size, const char* board, const char* suffix)
{
    if (board && *board)
        snprintf(out, size, "%s_%s", board, suffix);
    else
        snprintf(out, size, "%s", suffix);
}

// Having no request counts as success, because a put may have rows for just one of the two boards
// and the other client then has nothing to report.
bool CodeOk(int code)
{
    return code == QORNETSCORES_COMPLETED || code == QORNETSCORES_ERROR_NO_REQUEST;
}

} // namespace HighScoreUtil

using namespace HighScoreUtil;

namespace {

const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

} // namespace

// Type 0 stands until the derived constructor sets its own.
CHighScoreEntryBase::CHighScoreEntryBase()
    : m_nType(0)
{
    ClearBase();
}

// Leaves m_nType alone, so a cleared row still passes the type test in AddEntry.
void CHighScoreEntryBase::ClearBase()
{
    m_sGameGuid[0] = 0;
    m_sInstallGuid[0] = 0;
    m_nProgramStart = 0;
    m_nGameStart = 0;
    m_nGameEnd = 0;
    m_nSuccessfulPostsDaily = 0;
    m_nSuccessfulPostsAllTime = 0;
}

// Copies what every kind of row shares, except the type, which stays that of the receiving row.
void CHighScoreEntryBase::CopyBase(const CHighScoreEntryBase& o)
{
    memcpy(m_sGameGuid, o.m_sGameGuid, sizeof(m_sGameGuid));
    memcpy(m_sInstallGuid, o.m_sInstallGuid, sizeof(m_sInstallGuid));
    m_nProgramStart = o.m_nProgramStart;
    m_nGameStart = o.m_nGameStart;
    m_nGameEnd = o.m_nGameEnd;
    m_nSuccessfulPostsDaily = o.m_nSuccessfulPostsDaily;
    m_nSuccessfulPostsAllTime = o.m_nSuccessfulPostsAllTime;
}

// Null ids are stored as empty strings, and longer ones are limited to the field's size.
void CHighScoreEntryBase::SetBase(const char* sGameGuid, const char* sInstallGuid, long long nProgramStart,
    long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime)
{
    qor_strncpy(m_sGameGuid, OrEmpty(sGameGuid), sizeof(m_sGameGuid));
    qor_strncpy(m_sInstallGuid, OrEmpty(sInstallGuid), sizeof(m_sInstallGuid));
    m_nProgramStart = nProgramStart;
    m_nGameStart = nGameStart;
    m_nGameEnd = nGameEnd;
    m_nSuccessfulPostsDaily = nSuccessfulPostsDaily;
    m_nSuccessfulPostsAllTime = nSuccessfulPostsAllTime;
}

// Both pointers are null before anything else runs, so Term is harmless on a table that never made
// a client.
template <class Entry> CHighScoreTable<Entry>::CHighScoreTable()
{
    m_pNetScoresDaily = nullptr;
    m_pNetScoresAllTime = nullptr;
    Clear();
}

template <class Entry> CHighScoreTable<Entry>::~CHighScoreTable()
{
    Term();
}

// Returns every field to its starting value. The client pointers are set to null without a delete,
// so a table that already has clients is emptied through Term, which frees them.
template <class Entry> void CHighScoreTable<Entry>::Clear()
{
    for (auto& e : m_Entries)
        e.Clear();
    m_nNumEntries = 0;
    m_nMaxEntries = MAX_ENTRIES;
    m_nIterator = 0;
    m_sBoard[0] = 0;
    m_pNetScoresDaily = nullptr;
    m_pNetScoresAllTime = nullptr;
    m_bPutInProgress = false;
    m_bGetInProgress = false;
    m_bSortAllTime = false;
    m_bInitialized = false;
}

template <class Entry>
bool CHighScoreTable<Entry>::Init(const char* sBoard, bool bSortAllTime, int nMaxEntries)
{
    if (!sBoard)
        return false;
    // A second Init would otherwise leave the first pair of clients behind.
    delete m_pNetScoresDaily;
    delete m_pNetScoresAllTime;
    m_pNetScoresDaily = m_pNetScoresAllTime = nullptr;
    m_bPutInProgress = m_bGetInProgress = false;
    m_bSortAllTime = bSortAllTime;
    // The limit is held between 0 and MAX_ENTRIES, because the rows live in a fixed array: -1
    // becomes 0, and anything above MAX_ENTRIES becomes MAX_ENTRIES.
    m_nMaxEntries = nMaxEntries < 0 ? 0 : nMaxEntries > MAX_ENTRIES ? MAX_ENTRIES : nMaxEntries;
    // The two clients (1.5 MiB each, for nine tables) are made when the table first talks to the
    // service: a game with world records off never makes them.
    m_nNumEntries = 0;
    qor_strncpy(m_sBoard, sBoard, sizeof(m_sBoard));
    m_bInitialized = true;
    return true;
}

// Makes the client at first need and keeps it in the member passed by reference, so later calls
// reuse it. After a failure the member stays null and the next call tries again. A table that
// hasn't had Init, or has had Term, gets none.
template <class Entry> bool CHighScoreTable<Entry>::MakeClient(CQorNetScores*& client, const char* which)
{
    if (!m_bInitialized)
        return false;
    if (!client)
        client = HighScoreUtil::MakeClient();
    if (!client)
        fprintf(stderr, "%s: the %s leaderboard client for %s cannot start\n", LogName(), which, m_sBoard);
    return client != nullptr;
}

// Frees the clients and leaves the table uninitialized: puts, downloads, saves and loads are
// refused until the next Init. Deleting a null client does nothing, so a second call is harmless.
template <class Entry> void CHighScoreTable<Entry>::Term()
{
    for (auto& e : m_Entries)
        e.Clear();
    m_nNumEntries = 0;
    delete m_pNetScoresDaily;
    delete m_pNetScoresAllTime;
    m_pNetScoresDaily = nullptr;
    m_pNetScoresAllTime = nullptr;
    m_bPutInProgress = false;
    m_bGetInProgress = false;
    m_bInitialized = false;
}

template <class Entry> bool CHighScoreTable<Entry>::AddEntry(CHighScoreEntryBase* pEntry)
{
    // Slot 0 is asked for its type even in an empty table, which works because clearing a row
    // keeps the type. The match is what makes the cast below valid.
    if (!pEntry || IsFull() || pEntry->GetType() != m_Entries[0].GetType())
        return false;
    m_Entries[m_nNumEntries].Init(static_cast<Entry*>(pEntry));
    m_nNumEntries++;
    SortEntries();
    return true;
}

template <class Entry> void CHighScoreTable<Entry>::RemoveAllEntries()
{
    for (auto& e : m_Entries)
        e.Clear();
    m_nNumEntries = 0;
}

// The last row is the lowest because every AddEntry ends with a sort.
template <class Entry> void CHighScoreTable<Entry>::RemoveLowestEntry()
{
    if (m_nNumEntries <= 0)
        return;
    // The slot is cleared too, so a dropped row is never posted or saved again.
    m_Entries[--m_nNumEntries].Clear();
}

template <class Entry> Entry* CHighScoreTable<Entry>::GetEntryAtIndex(int i)
{
    return i >= 0 && i < m_nNumEntries ? &m_Entries[i] : nullptr;
}

// Starts a walk that GetNextEntry continues. The position is kept in the table itself, so two
// walks over the same table can't be nested.
template <class Entry> Entry* CHighScoreTable<Entry>::GetFirstEntry()
{
    if (m_nNumEntries <= 0)
        return nullptr;
    m_nIterator = 0;
    return &m_Entries[0];
}

template <class Entry> Entry* CHighScoreTable<Entry>::GetNextEntry()
{
    // The position stops at the row count, so calls after the end keep returning null. With two
    // rows, GetFirstEntry gives row 0, then come row 1, null and null again.
    if (m_nIterator < m_nNumEntries)
        m_nIterator++;
    return GetEntryAtIndex(m_nIterator);
}

template <class Entry> bool CHighScoreTable<Entry>::SwapEntries(int a, int b)
{
    // Equal indexes succeed before the range test. RemoveHiddenEntry relies on this when the row
    // it chose is already the last one.
    if (a == b)
        return true;
    if (a < 0 || b < 0 || a >= m_nNumEntries || b >= m_nNumEntries)
        return false;
    Entry temp;
    temp.Init(&m_Entries[a]);
    m_Entries[a].Init(&m_Entries[b]);
    m_Entries[b].Init(&temp);
    return true;
}

// An exchange sort: after pass i, slot i holds the best of the remaining rows. Scores 5, 9, 7
// become 9, 5, 7 in the first pass and 9, 7, 5 in the second. The references name slots and not
// rows, so after a swap the next comparison sees the new holder of slot i.
template <class Entry> void CHighScoreTable<Entry>::SortEntries()
{
    for (int i = 0; i + 1 < m_nNumEntries; ++i)
        for (int j = i + 1; j < m_nNumEntries; ++j) {
            const Entry& a = m_Entries[i];
            const Entry& b = m_Entries[j];
            if (Outranks(b, a))
                SwapEntries(i, j);
        }
}

// Makes room by dropping the row from HIDDEN_FROM downwards that has been posted most often. With
// 3 daily and 3 all-time posts the ratio is 6 / 6.0 = 1.0; a row marked 4 for its age with 3
// all-time posts reaches about 1.17 and goes first. On a tie the higher-placed row is chosen. Rows
// that were never posted have ratio 0 and are kept, so the table may stay as full as it was.
template <class Entry> void CHighScoreTable<Entry>::RemoveHiddenEntry()
{
    int chosen = -1;
    double best = 0.0;
    for (int i = HIDDEN_FROM; i < m_nNumEntries; ++i) {
        const Entry& e = m_Entries[i];
        double ratio = (e.GetSuccessfulPostsAllTime() + e.GetSuccessfulPostsDaily()) / 6.0;
        if (ratio > best) {
            best = ratio;
            chosen = i;
        }
    }
    if (chosen < 0)
        return;
    // The last row takes the freed place, so the order below it may be off until the next AddEntry
    // sorts again.
    SwapEntries(chosen, m_nNumEntries - 1);
    RemoveLowestEntry();
}

// Starts up to two requests, one for each board, and leaves the rest to CommUpdate. Refused while
// a put or download is running. True can also mean that no row qualified; no request is then
// running and CommUpdate returns 0.
template <class Entry> bool CHighScoreTable<Entry>::BeginPutEntriesToServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !MakeClient(m_pNetScoresDaily, "daily")
        || !MakeClient(m_pNetScoresAllTime, "all-time"))
        return false;
    Utils_LogTrace("%s::BeginPutEntriesToServer : m_sBoard = %s\n", LogName(), m_sBoard);
    m_pNetScoresDaily->RemoveOutputEntries();
    int64_t now = (int64_t)Qor_GetSystemTime();
    // A local copy that runs on through both loops, so each item sent carries its own number. From
    // 40, two daily rows and one all-time row carry 40, 41 and 42. The stored counter moves only
    // in EndPutEntriesToServer.
    int64_t submits = Scores_GetNumScoreSubmits();

    // Items count from 1 and advance only for rows really sent, so skipped rows leave no gap. An
    // item still at 1 after the loop means there is nothing to send.
    int item = 1;
    int lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        Entry& e = m_Entries[i];
        if (IsHouseName(e.GetName()))
            continue;
        // The daily board takes a row for one day after its game ended. The mark 4 lies above the
        // limit of 2, so the row counts as finished with that board.
        if (e.GetGameEnd() + kOneDay < now) {
            e.SetSuccessfulPostsDaily(4);
            continue;
        }
        if (e.GetSuccessfulPostsDaily() > 2 || !PostsDaily(e))
            continue;
        // Finds the item of the game just played, so the put can be asked for its rank. Only a
        // first post qualifies; 0 stands for no such row.
        if (g_pLastGameEntry && e.GetSuccessfulPostsDaily() == 0
            && strcmp(e.GetGameGuid(), g_pLastGameEntry->GetGameGuid()) == 0)
            lastGameIndex = item;
        AddPutItems(m_pNetScoresDaily, item, e, false, &submits);
        item++;
    }
    char board[128];
    bool dailyOk = true;
    if (item > 1) {
        BoardName(board, sizeof(board), m_sBoard, "daily");
        if (m_pNetScoresDaily->BeginPutToServer(
                board, nullptr, 0, lastGameIndex, &g_nLastGameDailyRank, 0, nullptr)
            == QORNETSCORES_WORKING)
            m_bPutInProgress = true;
        else
            dailyOk = false;
    }
    // Emptied before the daily outcome is acted on, so rows of an earlier put don't remain in this
    // client even if the put ends here.
    m_pNetScoresAllTime->RemoveOutputEntries();
    if (!dailyOk) {
        m_bPutInProgress = false;
        return false;
    }

    // The all-time board has no age limit: a row stays eligible until its own count passes 2.
    item = 1;
    lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        Entry& e = m_Entries[i];
        if (IsHouseName(e.GetName()) || e.GetSuccessfulPostsAllTime() > 2 || !PostsAllTime(e))
            continue;
        if (g_pLastGameEntry && e.GetSuccessfulPostsAllTime() == 0
            && strcmp(e.GetGameGuid(), g_pLastGameEntry->GetGameGuid()) == 0)
            lastGameIndex = item;
        AddPutItems(m_pNetScoresAllTime, item, e, true, &submits);
        item++;
    }
    if (item > 1) {
        BoardName(board, sizeof(board), m_sBoard, "alltime");
        if (m_pNetScoresAllTime->BeginPutToServer(
                board, nullptr, 0, lastGameIndex, &g_nLastGameAllTimeRank, 0, nullptr)
            == QORNETSCORES_WORKING)
            m_bPutInProgress = true;
        else {
            // The two requests stand or fall together: if the all-time one can't start, a daily
            // one already under way is withdrawn, and the caller may try the whole put again.
            m_pNetScoresDaily->CancelServerComm();
            m_bPutInProgress = false;
            return false;
        }
    }
    return true;
}

// Closes a put by raising the post counts. Counts 0, 1 and 2 pass the test and 3 doesn't, so a
// count rises three times at most. The submit counter is raised once for each count.
template <class Entry> void CHighScoreTable<Entry>::EndPutEntriesToServer()
{
    Utils_LogTrace("%s::EndPutEntriesToServer : m_sBoard = %s\n", LogName(), m_sBoard);
    int64_t now = (int64_t)Qor_GetSystemTime();
    for (int i = 0; i < m_nNumEntries; ++i) {
        Entry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetGameEnd() + kOneDay >= now
            && e.GetSuccessfulPostsDaily() <= 2) {
            e.SetSuccessfulPostsDaily(e.GetSuccessfulPostsDaily() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    for (int i = 0; i < m_nNumEntries; ++i) {
        Entry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetSuccessfulPostsAllTime() <= 2 && e.GetScore() > 0) {
            e.SetSuccessfulPostsAllTime(e.GetSuccessfulPostsAllTime() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    m_bPutInProgress = false;
}

// Downloads go through the daily client whichever board the table holds, so the all-time client
// isn't made for them. Here m_sBoard is the full board name, with no suffix added.
template <class Entry> bool CHighScoreTable<Entry>::BeginGetEntriesFromServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !MakeClient(m_pNetScoresDaily, "daily"))
        return false;
    Utils_LogTrace("%s::BeginGetEntriesFromServer : m_sBoard = %s\n", LogName(), m_sBoard);
    if (m_pNetScoresDaily->BeginGetFromServer(m_sBoard, 1, 20, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)
        != QORNETSCORES_WORKING) {
        Utils_LogTrace("%s::BeginGetEntriesFromServer : BeginGetFromServer failed!\n", LogName());
        return false;
    }
    m_bGetInProgress = true;
    return true;
}

template <class Entry> void CHighScoreTable<Entry>::EndGetEntriesFromServer()
{
    Utils_LogTrace("%s::EndGetEntriesFromServer : m_sBoard = %s\n", LogName(), m_sBoard);
    // The downloaded rows replace the old ones. Without this a refresh would add to them until the
    // table was full.
    RemoveAllEntries();
    CQorNetScores* c = m_pNetScoresDaily;
    for (int item = 1; c && item <= m_nMaxEntries; ++item)
        ReadEntry(c, item, false);
    m_bGetInProgress = false;
}

// Polled by the caller until the work ends: 0 means nothing is running, 1 still working, 2
// finished, 3 finished with a failure. 2 and 3 are each reported once, since the progress flag is
// cleared on the way and the next call returns 0.
template <class Entry> int CHighScoreTable<Entry>::CommUpdate()
{
    if (m_bPutInProgress && m_pNetScoresDaily && m_pNetScoresAllTime) {
        // Both clients are updated before either result is tested, so a slow request doesn't hold
        // up the other.
        int daily = m_pNetScoresDaily->UpdateServerComm();
        int allTime = m_pNetScoresAllTime->UpdateServerComm();
        if (daily == QORNETSCORES_WORKING || allTime == QORNETSCORES_WORKING)
            return 1;
        EndPutEntriesToServer();
        // A failed request keeps its tracker held; it is given back here, or every later put of this
        // run would be refused as busy.
        if (!CodeOk(daily))
            m_pNetScoresDaily->CancelServerComm();
        if (!CodeOk(allTime))
            m_pNetScoresAllTime->CancelServerComm();
        return CodeOk(daily) && CodeOk(allTime) ? 2 : 3;
    }
    if (m_bGetInProgress && m_pNetScoresDaily) {
        int code = m_pNetScoresDaily->UpdateServerComm();
        if (code == QORNETSCORES_WORKING)
            return 1;
        EndGetEntriesFromServer();
        if (!CodeOk(code))
            m_pNetScoresDaily->CancelServerComm();
        return CodeOk(code) ? 2 : 3;
    }
    return 0;
}

// Stops without the closing step, so rows and post counts stay as they were. At most one of the
// two flags is set, because each kind of request refuses to start while the other runs.
template <class Entry> void CHighScoreTable<Entry>::CommCancel()
{
    if (m_bPutInProgress) {
        if (m_pNetScoresDaily)
            m_pNetScoresDaily->CancelServerComm();
        if (m_pNetScoresAllTime)
            m_pNetScoresAllTime->CancelServerComm();
        m_bPutInProgress = false;
    } else if (m_bGetInProgress) {
        if (m_pNetScoresDaily)
            m_pNetScoresDaily->CancelServerComm();
        m_bGetInProgress = false;
    }
}

template <class Entry> int CHighScoreTable<Entry>::SaveEntries(const char* sIniFile, const char* sName)
{
    (void)sName;
    // The cache is written through a client's text: the daily one when the table has made it, else
    // one made for this write alone.
    if (!m_bInitialized)
        return 0;
    // Null when the table has its own client, so the delete at the end frees only a client made
    // for this call.
    CQorNetScores* scratch = m_pNetScoresDaily ? nullptr : HighScoreUtil::MakeClient();
    CQorNetScores* c = m_pNetScoresDaily ? m_pNetScoresDaily : scratch;
    if (!c)
        return 0;
    // Clears what a put may have left in the client, or those items would be written to the cache
    // too.
    c->RemoveOutputEntries();
    for (int i = 0; i < m_nNumEntries; ++i) {
        const Entry& e = m_Entries[i];
        // The item number follows the row's place, so a row that isn't cached leaves a gap: with
        // the second of three left out, items 1 and 3 are written.
        if (IsCached(e))
            AddCacheItems(c, i + 1, e);
    }
    bool written = c->WriteEntriesToIni(m_sBoard[0] ? m_sBoard : "scores", sIniFile ? sIniFile : "", kCacheSection);
    delete scratch;
    return written ? m_nNumEntries : 0;
}

template <class Entry> int CHighScoreTable<Entry>::LoadEntries(const char* sIniFile, const char* sName)
{
    (void)sName;
    if (!m_bInitialized)
        return 0;
    CQorNetScores* scratch = m_pNetScoresDaily ? nullptr : HighScoreUtil::MakeClient();
    CQorNetScores* c = m_pNetScoresDaily ? m_pNetScoresDaily : scratch;
    if (!c)
        return 0;
    // Rows are dropped only once a client is at hand, so failing to make one leaves the table
    // untouched. If the cache can't be read after that, the table stays empty and 0 is returned.
    RemoveAllEntries();
    c->RemoveInputEntries();
    // The name, its "scores" fallback and the section must match those in SaveEntries, or the
    // saved rows aren't found.
    if (c->GetEntriesFromIni(m_sBoard[0] ? m_sBoard : "scores", sIniFile ? sIniFile : "", kCacheSection))
        for (int item = 1; item <= m_nMaxEntries; ++item)
            ReadEntry(c, item, true);
    delete scratch;
    return m_nNumEntries;
}

template <class Entry> void CHighScoreTable<Entry>::AddGameItems(CQorNetScores* c, int item, const Entry& e)
{
    c->AddEntryItem(item, WIRE_ROW_GAMEGUID, e.GetGameGuid());
    c->AddEntryItem(item, WIRE_FIELD_INSTALLGUID, e.GetInstallGuid());
    c->AddEntryItem(item, WIRE_ROW_PROGSTART, e.GetProgramStart());
    c->AddEntryItem(item, WIRE_ROW_GAMESTART, e.GetGameStart());
    c->AddEntryItem(item, WIRE_ROW_GAMEEND, e.GetGameEnd());
}

// The counterpart of AddGameItems: both must use the same item names. A missing time reads as 0.
template <class Entry> void CHighScoreTable<Entry>::ReadGameItems(CQorNetScores* c, int item, GameItems* out)
{
    c->GetEntryItem(item, WIRE_ROW_GAMEGUID, out->sGameGuid, sizeof(out->sGameGuid));
    c->GetEntryItem(item, WIRE_FIELD_INSTALLGUID, out->sInstallGuid, sizeof(out->sInstallGuid));
    out->nProgramStart = c->GetEntryItemInt64(item, WIRE_ROW_PROGSTART, 0);
    out->nGameStart = c->GetEntryItemInt64(item, WIRE_ROW_GAMESTART, 0);
    out->nGameEnd = c->GetEntryItemInt64(item, WIRE_ROW_GAMEEND, 0);
}

template <class Entry> void CHighScoreTable<Entry>::AddRunItems(CQorNetScores* c, int item, int64_t* submits)
{
    c->AddEntryItem(item, WIRE_ROW_NUMRUNS, Scores_GetNumRuns());
    // Sends the current number and then advances the caller's copy, so the next row gets the
    // following one.
    c->AddEntryItem(item, WIRE_ROW_NUMSCORESUBMITS, (long long)(*submits)++);
}

// Used for the cache alone, so that a restart doesn't begin a row's posts anew.
template <class Entry> void CHighScoreTable<Entry>::AddPostItems(CQorNetScores* c, int item, const Entry& e)
{
    c->AddEntryItem(item, WIRE_ROW_POSTSDAILY, e.GetSuccessfulPostsDaily());
    c->AddEntryItem(item, WIRE_ROW_POSTSALLTIME, e.GetSuccessfulPostsAllTime());
}

// The member bodies are in this source file, so each kind of row has to be instantiated here. A
// new kind without its line would compile elsewhere and then fail to link.
template class CHighScoreTable<CHighScoreEntry>;
template class CHighScoreTable<CHighScorePartyEntry>;
