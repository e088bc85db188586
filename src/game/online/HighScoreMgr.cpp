// The Classic and Strategy high-score tables: rows, order, the local cache and the exchanges with
// the leaderboard service.
#include "game/online/HighScoreMgr.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "game/online/QorNetScores.h"
#include "game/online/QorServerPost.h"
#include "game/online/ScoresShellSeam.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/UtilsSystem.h"
#include "std/QorSystem.h"
#include "platform/win/WinUtils.h"

namespace HighScoreUtil {

bool IsHouseName(const char* name)
{
    return name && strcasecmp(name, "Qorvane") == 0;
}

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

void BoardName(char* out, int size, const char* board, const char* suffix)
{
    if (board && *board)
        snprintf(out, size, "%s_%s", board, suffix);
    else
        snprintf(out, size, "%s", suffix);
}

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

CHighScoreEntryBase::CHighScoreEntryBase()
    : m_nType(0)
{
    ClearBase();
}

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

CHighScoreEntry::CHighScoreEntry()
{
    m_nType = TYPE_REGULAR;
    Clear();
}

CHighScoreEntry::~CHighScoreEntry()
{
    Term();
}

void CHighScoreEntry::Clear()
{
    ClearBase();
    m_sName[0] = 0;
    m_nScore = 0;
    m_sBestWord[0] = 0;
    m_nRound = 0;
    m_nAvgWordLen = 0;
}

bool CHighScoreEntry::Init(const char* sName, int nScore, const char* sBestWord, int nRound, int nAvgWordLen,
    const char* sGameGuid, const char* sInstallGuid, long long nProgramStart, long long nGameStart,
    long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime)
{
    if (!sName || sName[0] == '0' || nScore < 0)
        return false;
    qor_strncpy(m_sName, sName, sizeof(m_sName));
    m_nScore = nScore;
    qor_strncpy(m_sBestWord, OrEmpty(sBestWord), sizeof(m_sBestWord));
    m_nRound = nRound;
    m_nAvgWordLen = nAvgWordLen;
    SetBase(sGameGuid, sInstallGuid, nProgramStart, nGameStart, nGameEnd, nSuccessfulPostsDaily,
        nSuccessfulPostsAllTime);
    return true;
}

bool CHighScoreEntry::Init(const CHighScoreEntry* p)
{
    if (!p)
        return false;
    if (p == this)
        return true;
    CopyBase(*p);
    memcpy(m_sName, p->m_sName, sizeof(m_sName));
    m_nScore = p->m_nScore;
    memcpy(m_sBestWord, p->m_sBestWord, sizeof(m_sBestWord));
    m_nRound = p->m_nRound;
    m_nAvgWordLen = p->m_nAvgWordLen;
    return true;
}

bool CHighScoreEntry::IsSame(CHighScoreEntryBase* pEntry)
{
    if (!pEntry || pEntry->GetType() != m_nType)
        return false;
    CHighScoreEntry* o = static_cast<CHighScoreEntry*>(pEntry);
    return o->m_nScore == m_nScore && o->m_nRound == m_nRound && o->m_nAvgWordLen == m_nAvgWordLen
        && strcmp(o->m_sName, m_sName) == 0 && strcmp(o->m_sBestWord, m_sBestWord) == 0;
}

CHighScoreMgr::CHighScoreMgr()
{
    m_pNetScoresDaily = nullptr;
    m_pNetScoresAllTime = nullptr;
    Clear();
}

CHighScoreMgr::~CHighScoreMgr()
{
    Term();
}

void CHighScoreMgr::Clear()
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
}

bool CHighScoreMgr::Init(const char* sBoard, bool bSortAllTime, int nMaxEntries)
{
    (void)bSortAllTime;
    if (!sBoard)
        return false;
    // A second Init would otherwise leave the first pair of clients behind.
    delete m_pNetScoresDaily;
    delete m_pNetScoresAllTime;
    m_pNetScoresDaily = m_pNetScoresAllTime = nullptr;
    m_bPutInProgress = m_bGetInProgress = false;
    m_nMaxEntries = nMaxEntries < 0 ? 0 : nMaxEntries > MAX_ENTRIES ? MAX_ENTRIES : nMaxEntries;

    m_pNetScoresDaily = MakeClient();
    if (!m_pNetScoresDaily) {
        fprintf(stderr, "CHighScoreMgr::Init: the daily leaderboard client for %s cannot start\n", sBoard);
        return false;
    }
    m_pNetScoresAllTime = MakeClient();
    if (!m_pNetScoresAllTime) {
        fprintf(stderr, "CHighScoreMgr::Init: the all-time leaderboard client for %s cannot start\n", sBoard);
        delete m_pNetScoresDaily;
        m_pNetScoresDaily = nullptr;
        return false;
    }
    m_nNumEntries = 0;
    qor_strncpy(m_sBoard, sBoard, sizeof(m_sBoard));
    return true;
}

void CHighScoreMgr::Term()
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
}

bool CHighScoreMgr::AddEntry(const char* sName, int nScore, const char* sBestWord, int nRound,
    int nAvgWordLen, const char* sGameGuid, const char* sInstallGuid, long long nProgramStart,
    long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime)
{
    if (!sName || !*sName || IsFull())
        return false;
    CHighScoreEntry& slot = m_Entries[m_nNumEntries];
    if (!slot.Init(sName, nScore, sBestWord, nRound, nAvgWordLen, sGameGuid, sInstallGuid, nProgramStart,
            nGameStart, nGameEnd, nSuccessfulPostsDaily, nSuccessfulPostsAllTime)) {
        slot.Clear();
        return false;
    }
    m_nNumEntries++;
    SortEntries();
    return true;
}

bool CHighScoreMgr::AddEntry(CHighScoreEntryBase* pEntry)
{
    if (!pEntry || IsFull() || pEntry->GetType() != CHighScoreEntryBase::TYPE_REGULAR)
        return false;
    m_Entries[m_nNumEntries].Init(static_cast<CHighScoreEntry*>(pEntry));
    m_nNumEntries++;
    SortEntries();
    return true;
}

void CHighScoreMgr::RemoveAllEntries()
{
    for (auto& e : m_Entries)
        e.Clear();
    m_nNumEntries = 0;
}

void CHighScoreMgr::RemoveLowestEntry()
{
    if (m_nNumEntries <= 0)
        return;
    // The slot is cleared too, so a dropped row is never posted or saved again.
    m_Entries[--m_nNumEntries].Clear();
}

CHighScoreEntry* CHighScoreMgr::GetEntryAtIndex(int i)
{
    return i >= 0 && i < m_nNumEntries ? &m_Entries[i] : nullptr;
}

CHighScoreEntry* CHighScoreMgr::GetFirstEntry()
{
    if (m_nNumEntries <= 0)
        return nullptr;
    m_nIterator = 0;
    return &m_Entries[0];
}

CHighScoreEntry* CHighScoreMgr::GetNextEntry()
{
    if (m_nIterator < m_nNumEntries)
        m_nIterator++;
    return GetEntryAtIndex(m_nIterator);
}

bool CHighScoreMgr::SwapEntries(int a, int b)
{
    if (a == b)
        return true;
    if (a < 0 || b < 0 || a >= m_nNumEntries || b >= m_nNumEntries)
        return false;
    CHighScoreEntry temp;
    temp.Init(&m_Entries[a]);
    m_Entries[a].Init(&m_Entries[b]);
    m_Entries[b].Init(&temp);
    return true;
}

void CHighScoreMgr::SortEntries()
{
    for (int i = 0; i + 1 < m_nNumEntries; ++i)
        for (int j = i + 1; j < m_nNumEntries; ++j) {
            const CHighScoreEntry& a = m_Entries[i];
            const CHighScoreEntry& b = m_Entries[j];
            if (b.GetScore() > a.GetScore() || (b.GetScore() == a.GetScore() && b.GetRound() > a.GetRound()))
                SwapEntries(i, j);
        }
}

bool CHighScoreMgr::IsHighScore(int nScore, int nRound)
{
    if (m_nNumEntries < m_nMaxEntries || m_nNumEntries == 0)
        return true;
    const CHighScoreEntry& last = m_Entries[m_nNumEntries - 1];
    if (last.GetScore() != nScore)
        return last.GetScore() < nScore;
    return last.GetRound() <= nRound;
}

void CHighScoreMgr::RemoveHiddenEntry()
{
    int chosen = -1;
    double best = 0.0;
    for (int i = HIDDEN_FROM; i < m_nNumEntries; ++i) {
        const CHighScoreEntry& e = m_Entries[i];
        double ratio = (e.GetSuccessfulPostsAllTime() + e.GetSuccessfulPostsDaily()) / 6.0;
        if (ratio > best) {
            best = ratio;
            chosen = i;
        }
    }
    if (chosen < 0)
        return;
    SwapEntries(chosen, m_nNumEntries - 1);
    RemoveLowestEntry();
}

bool CHighScoreMgr::GetRatingsData(char* sBuf, int nBufSize)
{
    if (!sBuf || nBufSize <= 0)
        return false;
    sBuf[0] = 0;
    const int kPairsSize = 8000;
    unsigned char* pairs = new (std::nothrow) unsigned char[kPairsSize];
    if (!pairs)
        return false;
    // The ratings are read first and only those that fit the text are then reset, so a rating that
    // does not fit waits for the next put instead of being lost.
    int n = g_PhraseMgr.DumpPhraseRatings(pairs, kPairsSize);
    if (n > 1000)
        n = 1000;
    int used = 0;
    int fitted = 0;
    for (int i = 0; i < n; ++i) {
        int32_t id, rating;
        memcpy(&id, pairs + 8 * i, 4);
        memcpy(&rating, pairs + 8 * i + 4, 4);
        char pair[32];
        int len = snprintf(pair, sizeof(pair), i == 0 ? "%i-%i" : "+%i-%i", (int)id, (int)rating);
        if (used + len >= nBufSize)
            break;
        memcpy(sBuf + used, pair, len + 1);
        used += len;
        fitted++;
    }
    if (fitted > 0)
        g_PhraseMgr.DumpPhraseRatingsAndReset(pairs, kPairsSize, fitted);
    delete[] pairs;
    return fitted > 0;
}

void CHighScoreMgr::AddPutItems(
    CQorNetScores* c, int item, const CHighScoreEntry& e, int64_t* submits, bool ratings)
{
    c->AddEntryItem(item, "name", e.GetName());
    c->AddEntryItem(item, "score", e.GetScore());
    c->AddEntryItem(item, "bestword", e.GetBestWord());
    c->AddEntryItem(item, "round", e.GetRound());
    c->AddEntryItem(item, "avgwordlength", e.GetAvgWordLen());
    c->AddEntryItem(item, "gameguid", e.GetGameGuid());
    c->AddEntryItem(item, "installguid", e.GetInstallGuid());
    c->AddEntryItem(item, "progstart", e.GetProgramStart());
    c->AddEntryItem(item, "gamestart", e.GetGameStart());
    c->AddEntryItem(item, "gameend", e.GetGameEnd());
    c->AddEntryItem(item, "numruns", Scores_GetNumRuns());
    c->AddEntryItem(item, "numscoresubmits", (long long)(*submits)++);
    if (ratings) {
        char text[1024];
        if (GetRatingsData(text, sizeof(text)))
            c->AddEntryItem(item, "ratings", text);
    }
}

bool CHighScoreMgr::BeginPutEntriesToServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !m_pNetScoresDaily || !m_pNetScoresAllTime)
        return false;
    Utils_LogTrace("CHighScoreMgr::BeginPutEntriesToServer : m_sBoard = %s\n", m_sBoard);
    m_pNetScoresDaily->RemoveOutputEntries();
    int64_t now = (int64_t)Qor_GetSystemTime();
    int64_t submits = Scores_GetNumScoreSubmits();

    int item = 1;
    int lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScoreEntry& e = m_Entries[i];
        if (IsHouseName(e.GetName()))
            continue;
        if (e.GetGameEnd() + kOneDay < now) {
            e.SetSuccessfulPostsDaily(4);
            continue;
        }
        if (e.GetSuccessfulPostsDaily() > 2)
            continue;
        if (g_pLastGameEntry && e.GetSuccessfulPostsDaily() == 0
            && strcmp(e.GetGameGuid(), g_pLastGameEntry->GetGameGuid()) == 0)
            lastGameIndex = item;
        AddPutItems(m_pNetScoresDaily, item, e, &submits, true);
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
    m_pNetScoresAllTime->RemoveOutputEntries();
    if (!dailyOk) {
        m_bPutInProgress = false;
        return false;
    }

    item = 1;
    lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScoreEntry& e = m_Entries[i];
        if (IsHouseName(e.GetName()) || e.GetSuccessfulPostsAllTime() > 2 || e.GetScore() <= 0)
            continue;
        if (g_pLastGameEntry && e.GetSuccessfulPostsAllTime() == 0
            && strcmp(e.GetGameGuid(), g_pLastGameEntry->GetGameGuid()) == 0)
            lastGameIndex = item;
        AddPutItems(m_pNetScoresAllTime, item, e, &submits, true);
        item++;
    }
    if (item > 1) {
        BoardName(board, sizeof(board), m_sBoard, "alltime");
        if (m_pNetScoresAllTime->BeginPutToServer(
                board, nullptr, 0, lastGameIndex, &g_nLastGameAllTimeRank, 0, nullptr)
            == QORNETSCORES_WORKING)
            m_bPutInProgress = true;
        else {
            m_pNetScoresDaily->CancelServerComm();
            m_bPutInProgress = false;
            return false;
        }
    }
    return true;
}

void CHighScoreMgr::EndPutEntriesToServer()
{
    Utils_LogTrace("CHighScoreMgr::EndPutEntriesToServer : m_sBoard = %s\n", m_sBoard);
    int64_t now = (int64_t)Qor_GetSystemTime();
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScoreEntry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetGameEnd() + kOneDay >= now
            && e.GetSuccessfulPostsDaily() <= 2) {
            e.SetSuccessfulPostsDaily(e.GetSuccessfulPostsDaily() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScoreEntry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetSuccessfulPostsAllTime() <= 2 && e.GetScore() > 0) {
            e.SetSuccessfulPostsAllTime(e.GetSuccessfulPostsAllTime() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    m_bPutInProgress = false;
}

bool CHighScoreMgr::BeginGetEntriesFromServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !m_pNetScoresDaily)
        return false;
    Utils_LogTrace("CHighScoreMgr::BeginGetEntriesFromServer : m_sBoard = %s\n", m_sBoard);
    if (m_pNetScoresDaily->BeginGetFromServer(m_sBoard, 1, 20, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)
        != QORNETSCORES_WORKING) {
        Utils_LogTrace("CHighScoreMgr::BeginGetEntriesFromServer : BeginGetFromServer failed!\n");
        return false;
    }
    m_bGetInProgress = true;
    return true;
}

void CHighScoreMgr::EndGetEntriesFromServer()
{
    Utils_LogTrace("CHighScoreMgr::EndGetEntriesFromServer : m_sBoard = %s\n", m_sBoard);
    RemoveAllEntries();
    CQorNetScores* c = m_pNetScoresDaily;
    for (int item = 1; c && item <= m_nMaxEntries; ++item) {
        char name[32], bestWord[32], gameGuid[64], installGuid[64];
        c->GetEntryItem(item, "name", name, sizeof(name));
        int score = c->GetEntryItemInt(item, "score", 0);
        c->GetEntryItem(item, "bestword", bestWord, sizeof(bestWord));
        int round = c->GetEntryItemInt(item, "round", 0);
        int avg = c->GetEntryItemInt(item, "avgwordlength", 0);
        c->GetEntryItem(item, "gameguid", gameGuid, sizeof(gameGuid));
        c->GetEntryItem(item, "installguid", installGuid, sizeof(installGuid));
        long long progStart = c->GetEntryItemInt64(item, "progstart", 0);
        long long gameStart = c->GetEntryItemInt64(item, "gamestart", 0);
        long long gameEnd = c->GetEntryItemInt64(item, "gameend", 0);
        if (score >= 0)
            AddEntry(name, score, bestWord, round, avg, gameGuid, installGuid, progStart, gameStart, gameEnd,
                0, 0);
    }
    m_bGetInProgress = false;
}

int CHighScoreMgr::CommUpdate()
{
    if (m_bPutInProgress && m_pNetScoresDaily && m_pNetScoresAllTime) {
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

void CHighScoreMgr::CommCancel()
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

int CHighScoreMgr::SaveEntries(const char* sIniFile, const char* sName)
{
    (void)sName;
    CQorNetScores* c = m_pNetScoresDaily;
    if (!c)
        return 0;
    c->RemoveOutputEntries();
    for (int i = 0; i < m_nNumEntries; ++i) {
        const CHighScoreEntry& e = m_Entries[i];
        if (e.GetScore() <= 0)
            continue;
        int item = i + 1;
        c->AddEntryItem(item, "name", e.GetName());
        c->AddEntryItem(item, "score", e.GetScore());
        c->AddEntryItem(item, "bestword", e.GetBestWord());
        c->AddEntryItem(item, "round", e.GetRound());
        c->AddEntryItem(item, "avgwordlength", e.GetAvgWordLen());
        c->AddEntryItem(item, "gameguid", e.GetGameGuid());
        c->AddEntryItem(item, "installguid", e.GetInstallGuid());
        c->AddEntryItem(item, "progstart", e.GetProgramStart());
        c->AddEntryItem(item, "gamestart", e.GetGameStart());
        c->AddEntryItem(item, "gameend", e.GetGameEnd());
        c->AddEntryItem(item, "successfulpostsdaily", e.GetSuccessfulPostsDaily());
        c->AddEntryItem(item, "successfulpostsalltime", e.GetSuccessfulPostsAllTime());
    }
    if (!c->WriteEntriesToIni(m_sBoard[0] ? m_sBoard : "scores", sIniFile ? sIniFile : "", kCacheSection))
        return 0;
    return m_nNumEntries;
}

int CHighScoreMgr::LoadEntries(const char* sIniFile, const char* sName)
{
    (void)sName;
    CQorNetScores* c = m_pNetScoresDaily;
    if (!c)
        return 0;
    RemoveAllEntries();
    c->RemoveInputEntries();
    if (!c->GetEntriesFromIni(m_sBoard[0] ? m_sBoard : "scores", sIniFile ? sIniFile : "", kCacheSection))
        return 0;
    for (int item = 1; item <= m_nMaxEntries; ++item) {
        char name[32], bestWord[32], gameGuid[64], installGuid[64];
        c->GetEntryItem(item, "name", name, sizeof(name));
        int score = c->GetEntryItemInt(item, "score", 0);
        c->GetEntryItem(item, "bestword", bestWord, sizeof(bestWord));
        int round = c->GetEntryItemInt(item, "round", 0);
        int avg = c->GetEntryItemInt(item, "avgwordlength", 0);
        c->GetEntryItem(item, "gameguid", gameGuid, sizeof(gameGuid));
        c->GetEntryItem(item, "installguid", installGuid, sizeof(installGuid));
        long long progStart = c->GetEntryItemInt64(item, "progstart", 0);
        long long gameStart = c->GetEntryItemInt64(item, "gamestart", 0);
        long long gameEnd = c->GetEntryItemInt64(item, "gameend", 0);
        int daily = c->GetEntryItemInt(item, "successfulpostsdaily", 0);
        int allTime = c->GetEntryItemInt(item, "successfulpostsalltime", 0);
        if (score >= 0)
            AddEntry(name, score, bestWord, round, avg, gameGuid, installGuid, progStart, gameStart, gameEnd,
                daily, allTime);
    }
    return m_nNumEntries;
}

CHighScoreMgr g_aryHighScoreMgrsRegularAll[6];
CHighScoreMgr* const g_aryHighScoresLocal = &g_aryHighScoreMgrsRegularAll[0];
CHighScoreMgr* const g_aryHighScoresDaily = &g_aryHighScoreMgrsRegularAll[2];
CHighScoreMgr* const g_aryHighScoresAllTime = &g_aryHighScoreMgrsRegularAll[4];
