// The Party high-score tables: rows, order, the local cache and the exchanges with the leaderboards.
#include "game/online/HighScorePartyMgr.h"

#include <cstdio>
#include <cstring>

#include "game/online/QorNetScores.h"
#include "game/online/ScoresShellSeam.h"
#include "game/kit/UtilsSystem.h"
#include "std/QorSystem.h"
#include "platform/win/WinUtils.h"

using namespace HighScoreUtil;

namespace {

const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

// Rows without a real session id belong to no party session the boards know.
bool HasSession(const CHighScorePartyEntry& e)
{
    return strlen(e.GetSessionID()) > 1;
}

} // namespace

CHighScorePartyEntry::CHighScorePartyEntry()
{
    m_nType = TYPE_PARTY;
    Clear();
}

CHighScorePartyEntry::~CHighScorePartyEntry()
{
    Term();
}

void CHighScorePartyEntry::Clear()
{
    ClearBase();
    m_sName[0] = 0;
    m_nScore = 0;
    m_sBestWord[0] = 0;
    m_nRoundsPlayed = m_nMostPoints = m_nPhraseLetters = m_nMostWords = m_nBestWordMedals = 0;
    m_nRoundsPlayedAllTime = 0;
    m_nScoreAllTime = 0;
    m_nMostPointsAllTime = m_nPhraseLettersAllTime = m_nMostWordsAllTime = m_nBestWordMedalsAllTime = 0;
    m_sQorID[0] = 0;
    m_sSessionID[0] = 0;
}

bool CHighScorePartyEntry::Init(const char* sName, long long nScore, const char* sBestWord, int nRoundsPlayed,
    int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals, long long nScoreAllTime,
    int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime, int nMostWordsAllTime,
    int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid, const char* sInstallGuid,
    long long nProgramStart, long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily,
    int nSuccessfulPostsAllTime, const char* sSessionID)
{
    if (!sName || sName[0] == '0' || nScore < 0)
        return false;
    qor_strncpy(m_sName, sName, sizeof(m_sName));
    m_nScore = nScore;
    qor_strncpy(m_sBestWord, OrEmpty(sBestWord), sizeof(m_sBestWord));
    m_nRoundsPlayed = nRoundsPlayed;
    m_nMostPoints = nMostPoints;
    m_nPhraseLetters = nPhraseLetters;
    m_nMostWords = nMostWords;
    m_nBestWordMedals = nBestWordMedals;
    m_nScoreAllTime = nScoreAllTime;
    m_nRoundsPlayedAllTime = nRoundsPlayedAllTime;
    m_nMostPointsAllTime = nMostPointsAllTime;
    m_nPhraseLettersAllTime = nPhraseLettersAllTime;
    m_nMostWordsAllTime = nMostWordsAllTime;
    m_nBestWordMedalsAllTime = nBestWordMedalsAllTime;
    qor_strncpy(m_sQorID, OrEmpty(sQorID), sizeof(m_sQorID));
    qor_strncpy(m_sSessionID, OrEmpty(sSessionID), sizeof(m_sSessionID));
    SetBase(sGameGuid, sInstallGuid, nProgramStart, nGameStart, nGameEnd, nSuccessfulPostsDaily,
        nSuccessfulPostsAllTime);
    return true;
}

bool CHighScorePartyEntry::Init(const CHighScorePartyEntry* p)
{
    if (!p)
        return false;
    if (p == this)
        return true;
    int type = m_nType;
    *this = *p;
    m_nType = type;
    return true;
}

bool CHighScorePartyEntry::IsSame(CHighScoreEntryBase* pEntry)
{
    if (!pEntry || pEntry->GetType() != m_nType)
        return false;
    CHighScorePartyEntry* o = static_cast<CHighScorePartyEntry*>(pEntry);
    return o->m_nScore == m_nScore && o->m_nRoundsPlayed == m_nRoundsPlayed
        && o->m_nMostPoints == m_nMostPoints && o->m_nPhraseLetters == m_nPhraseLetters
        && o->m_nMostWords == m_nMostWords && strcmp(o->m_sName, m_sName) == 0
        && o->m_nBestWordMedals == m_nBestWordMedals;
}

CHighScorePartyMgr::CHighScorePartyMgr()
{
    m_pNetScoresDaily = nullptr;
    m_pNetScoresAllTime = nullptr;
    Clear();
}

CHighScorePartyMgr::~CHighScorePartyMgr()
{
    Term();
}

void CHighScorePartyMgr::Clear()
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
}

bool CHighScorePartyMgr::Init(const char* sBoard, bool bSortAllTime, int nMaxEntries)
{
    if (!sBoard)
        return false;
    delete m_pNetScoresDaily;
    delete m_pNetScoresAllTime;
    m_pNetScoresDaily = m_pNetScoresAllTime = nullptr;
    m_bPutInProgress = m_bGetInProgress = false;
    m_bSortAllTime = bSortAllTime;
    m_nMaxEntries = nMaxEntries < 0 ? 0 : nMaxEntries > MAX_ENTRIES ? MAX_ENTRIES : nMaxEntries;
    m_pNetScoresDaily = MakeClient();
    if (!m_pNetScoresDaily) {
        fprintf(
            stderr, "CHighScorePartyMgr::Init: the daily leaderboard client for %s cannot start\n", sBoard);
        return false;
    }
    m_pNetScoresAllTime = MakeClient();
    if (!m_pNetScoresAllTime) {
        fprintf(stderr, "CHighScorePartyMgr::Init: the all-time leaderboard client for %s cannot start\n",
            sBoard);
        delete m_pNetScoresDaily;
        m_pNetScoresDaily = nullptr;
        return false;
    }
    m_nNumEntries = 0;
    qor_strncpy(m_sBoard, sBoard, sizeof(m_sBoard));
    return true;
}

void CHighScorePartyMgr::Term()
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

bool CHighScorePartyMgr::AddEntry(const char* sName, long long nScore, const char* sBestWord,
    int nRoundsPlayed, int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals,
    long long nScoreAllTime, int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime,
    int nMostWordsAllTime, int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid,
    const char* sInstallGuid, long long nProgramStart, long long nGameStart, long long nGameEnd,
    int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime, const char* sSessionID)
{
    if (!sName || !*sName || IsFull())
        return false;
    CHighScorePartyEntry& slot = m_Entries[m_nNumEntries];
    if (!slot.Init(sName, nScore, sBestWord, nRoundsPlayed, nMostPoints, nPhraseLetters, nMostWords,
            nBestWordMedals, nScoreAllTime, nRoundsPlayedAllTime, nMostPointsAllTime, nPhraseLettersAllTime,
            nMostWordsAllTime, nBestWordMedalsAllTime, sQorID, sGameGuid, sInstallGuid, nProgramStart,
            nGameStart, nGameEnd, nSuccessfulPostsDaily, nSuccessfulPostsAllTime, sSessionID)) {
        slot.Clear();
        return false;
    }
    m_nNumEntries++;
    SortEntries();
    return true;
}

bool CHighScorePartyMgr::AddEntry(CHighScoreEntryBase* pEntry)
{
    if (!pEntry || IsFull() || pEntry->GetType() != CHighScoreEntryBase::TYPE_PARTY)
        return false;
    m_Entries[m_nNumEntries].Init(static_cast<CHighScorePartyEntry*>(pEntry));
    m_nNumEntries++;
    SortEntries();
    return true;
}

void CHighScorePartyMgr::RemoveAllEntries()
{
    for (auto& e : m_Entries)
        e.Clear();
    m_nNumEntries = 0;
}

void CHighScorePartyMgr::RemoveLowestEntry()
{
    if (m_nNumEntries > 0)
        m_Entries[--m_nNumEntries].Clear();
}

CHighScorePartyEntry* CHighScorePartyMgr::GetEntryAtIndex(int i)
{
    return i >= 0 && i < m_nNumEntries ? &m_Entries[i] : nullptr;
}

CHighScorePartyEntry* CHighScorePartyMgr::GetFirstEntry()
{
    if (m_nNumEntries <= 0)
        return nullptr;
    m_nIterator = 0;
    return &m_Entries[0];
}

CHighScorePartyEntry* CHighScorePartyMgr::GetNextEntry()
{
    if (m_nIterator < m_nNumEntries)
        m_nIterator++;
    return GetEntryAtIndex(m_nIterator);
}

bool CHighScorePartyMgr::SwapEntries(int a, int b)
{
    if (a == b)
        return true;
    if (a < 0 || b < 0 || a >= m_nNumEntries || b >= m_nNumEntries)
        return false;
    CHighScorePartyEntry temp;
    temp.Init(&m_Entries[a]);
    m_Entries[a].Init(&m_Entries[b]);
    m_Entries[b].Init(&temp);
    return true;
}

void CHighScorePartyMgr::SortEntries()
{
    for (int i = 0; i + 1 < m_nNumEntries; ++i)
        for (int j = i + 1; j < m_nNumEntries; ++j) {
            const CHighScorePartyEntry& a = m_Entries[i];
            const CHighScorePartyEntry& b = m_Entries[j];
            bool later;
            if (m_bSortAllTime)
                later = b.GetScoreAllTime() > a.GetScoreAllTime()
                    || (b.GetScoreAllTime() == a.GetScoreAllTime()
                        && b.GetRoundsPlayedAllTime() > a.GetRoundsPlayedAllTime());
            else
                later = b.GetScore() > a.GetScore()
                    || (b.GetScore() == a.GetScore() && b.GetRoundsPlayed() > a.GetRoundsPlayed());
            if (later)
                SwapEntries(i, j);
        }
}

bool CHighScorePartyMgr::IsHighScore(long long nScore, int nRoundsPlayed)
{
    if (m_nNumEntries < m_nMaxEntries || m_nNumEntries == 0)
        return true;
    const CHighScorePartyEntry& last = m_Entries[m_nNumEntries - 1];
    if (last.GetScore() != nScore)
        return last.GetScore() < nScore;
    return last.GetRoundsPlayed() <= nRoundsPlayed;
}

void CHighScorePartyMgr::RemoveHiddenEntry()
{
    int chosen = -1;
    double best = 0.0;
    for (int i = HIDDEN_FROM; i < m_nNumEntries; ++i) {
        const CHighScorePartyEntry& e = m_Entries[i];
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

void CHighScorePartyMgr::AddPutItems(
    CQorNetScores* c, int item, const CHighScorePartyEntry& e, bool allTime, int64_t* submits)
{
    c->AddEntryItem(item, "name", e.GetName());
    if (allTime) {
        c->AddEntryItem(item, "score", e.GetScoreAllTime());
        c->AddEntryItem(item, "roundsplayed", e.GetRoundsPlayedAllTime());
        c->AddEntryItem(item, "mostpoints", e.GetMostPointsAllTime());
        c->AddEntryItem(item, "phraseletters", e.GetPhraseLettersAllTime());
        c->AddEntryItem(item, "mostwords", e.GetMostWordsAllTime());
        c->AddEntryItem(item, "bestwordmedals", e.GetBestWordMedalsAllTime());
    } else {
        c->AddEntryItem(item, "score", e.GetScore());
        c->AddEntryItem(item, "bestword", e.GetBestWord());
        c->AddEntryItem(item, "roundsplayed", e.GetRoundsPlayed());
        c->AddEntryItem(item, "mostpoints", e.GetMostPoints());
        c->AddEntryItem(item, "phraseletters", e.GetPhraseLetters());
        c->AddEntryItem(item, "mostwords", e.GetMostWords());
        c->AddEntryItem(item, "bestwordmedals", e.GetBestWordMedals());
    }
    c->AddEntryItem(item, "qorid", e.GetQorID());
    c->AddEntryItem(item, "gameguid", e.GetGameGuid());
    c->AddEntryItem(item, "installguid", e.GetInstallGuid());
    c->AddEntryItem(item, "progstart", e.GetProgramStart());
    c->AddEntryItem(item, "gamestart", e.GetGameStart());
    c->AddEntryItem(item, "gameend", e.GetGameEnd());
    c->AddEntryItem(item, "numruns", Scores_GetNumRuns());
    c->AddEntryItem(item, "numscoresubmits", (long long)(*submits)++);
    c->AddEntryItem(item, "sessionid", e.GetSessionID());
}

bool CHighScorePartyMgr::BeginPutEntriesToServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !m_pNetScoresDaily || !m_pNetScoresAllTime)
        return false;
    Utils_LogTrace("CHighScorePartyMgr::BeginPutEntriesToServer : m_sBoard = %s\n", m_sBoard);
    m_pNetScoresDaily->RemoveOutputEntries();
    int64_t now = (int64_t)Qor_GetSystemTime();
    int64_t submits = Scores_GetNumScoreSubmits();

    int item = 1;
    int lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScorePartyEntry& e = m_Entries[i];
        if (IsHouseName(e.GetName()))
            continue;
        if (e.GetGameEnd() + kOneDay < now) {
            e.SetSuccessfulPostsDaily(4);
            continue;
        }
        if (e.GetSuccessfulPostsDaily() > 2 || !HasSession(e) || e.GetScore() <= 0)
            continue;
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
    m_pNetScoresAllTime->RemoveOutputEntries();
    if (!dailyOk) {
        m_bPutInProgress = false;
        return false;
    }

    item = 1;
    lastGameIndex = 0;
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScorePartyEntry& e = m_Entries[i];
        if (IsHouseName(e.GetName()) || e.GetSuccessfulPostsAllTime() > 2 || !HasSession(e)
            || e.GetScoreAllTime() <= 0)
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
            m_pNetScoresDaily->CancelServerComm();
            m_bPutInProgress = false;
            return false;
        }
    }
    return true;
}

void CHighScorePartyMgr::EndPutEntriesToServer()
{
    Utils_LogTrace("CHighScorePartyMgr::EndPutEntriesToServer : m_sBoard = %s\n", m_sBoard);
    int64_t now = (int64_t)Qor_GetSystemTime();
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScorePartyEntry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetGameEnd() + kOneDay >= now
            && e.GetSuccessfulPostsDaily() <= 2) {
            e.SetSuccessfulPostsDaily(e.GetSuccessfulPostsDaily() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    for (int i = 0; i < m_nNumEntries; ++i) {
        CHighScorePartyEntry& e = m_Entries[i];
        if (!IsHouseName(e.GetName()) && e.GetSuccessfulPostsAllTime() <= 2 && e.GetScore() > 0) {
            e.SetSuccessfulPostsAllTime(e.GetSuccessfulPostsAllTime() + 1);
            Scores_IncrementNumScoreSubmits();
        }
    }
    m_bPutInProgress = false;
}

bool CHighScorePartyMgr::BeginGetEntriesFromServer()
{
    if (m_bPutInProgress || m_bGetInProgress || !m_pNetScoresDaily)
        return false;
    Utils_LogTrace("CHighScorePartyMgr::BeginGetEntriesFromServer : m_sBoard = %s\n", m_sBoard);
    if (m_pNetScoresDaily->BeginGetFromServer(m_sBoard, 1, 20, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)
        != QORNETSCORES_WORKING) {
        Utils_LogTrace("CHighScorePartyMgr::BeginGetEntriesFromServer : BeginGetFromServer failed!\n");
        return false;
    }
    m_bGetInProgress = true;
    return true;
}

void CHighScorePartyMgr::EndGetEntriesFromServer()
{
    Utils_LogTrace("CHighScorePartyMgr::EndGetEntriesFromServer : m_sBoard = %s\n", m_sBoard);
    RemoveAllEntries();
    CQorNetScores* c = m_pNetScoresDaily;
    for (int item = 1; c && item <= m_nMaxEntries; ++item) {
        char name[32], bestWord[32], qorID[64], gameGuid[64], installGuid[64], sessionID[64];
        c->GetEntryItem(item, "name", name, sizeof(name));
        long long score = c->GetEntryItemInt64(item, "score", 0);
        c->GetEntryItem(item, "bestword", bestWord, sizeof(bestWord));
        int rounds = c->GetEntryItemInt(item, "roundsplayed", 0);
        int mostPoints = c->GetEntryItemInt(item, "mostpoints", 0);
        int phraseLetters = c->GetEntryItemInt(item, "phraseletters", 0);
        int mostWords = c->GetEntryItemInt(item, "mostwords", 0);
        int bestWordMedals = c->GetEntryItemInt(item, "bestwordmedals", 0);
        c->GetEntryItem(item, "qorid", qorID, sizeof(qorID));
        c->GetEntryItem(item, "gameguid", gameGuid, sizeof(gameGuid));
        c->GetEntryItem(item, "installguid", installGuid, sizeof(installGuid));
        long long progStart = c->GetEntryItemInt64(item, "progstart", 0);
        long long gameStart = c->GetEntryItemInt64(item, "gamestart", 0);
        long long gameEnd = c->GetEntryItemInt64(item, "gameend", 0);
        c->GetEntryItem(item, "sessionid", sessionID, sizeof(sessionID));
        if (score >= 0)
            AddEntry(name, score, bestWord, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals,
                score, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals, qorID, gameGuid,
                installGuid, progStart, gameStart, gameEnd, 0, 0, sessionID);
    }
    m_bGetInProgress = false;
}

int CHighScorePartyMgr::CommUpdate()
{
    if (m_bPutInProgress && m_pNetScoresDaily && m_pNetScoresAllTime) {
        int daily = m_pNetScoresDaily->UpdateServerComm();
        int allTime = m_pNetScoresAllTime->UpdateServerComm();
        if (daily == QORNETSCORES_WORKING || allTime == QORNETSCORES_WORKING)
            return 1;
        EndPutEntriesToServer();
        // As in the single-player tables: a failed request gives its tracker back.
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

void CHighScorePartyMgr::CommCancel()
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

int CHighScorePartyMgr::SaveEntries(const char* sIniFile, const char* sName)
{
    (void)sName;
    CQorNetScores* c = m_pNetScoresDaily;
    if (!c)
        return 0;
    c->RemoveOutputEntries();
    for (int i = 0; i < m_nNumEntries; ++i) {
        const CHighScorePartyEntry& e = m_Entries[i];
        if (e.GetScore() <= 0 || e.GetScoreAllTime() <= 0 || !HasSession(e))
            continue;
        int item = i + 1;
        c->AddEntryItem(item, "name", e.GetName());
        c->AddEntryItem(item, "score", e.GetScore());
        c->AddEntryItem(item, "bestword", e.GetBestWord());
        c->AddEntryItem(item, "roundsplayed", e.GetRoundsPlayed());
        c->AddEntryItem(item, "mostpoints", e.GetMostPoints());
        c->AddEntryItem(item, "phraseletters", e.GetPhraseLetters());
        c->AddEntryItem(item, "mostwords", e.GetMostWords());
        c->AddEntryItem(item, "bestwordmedals", e.GetBestWordMedals());
        c->AddEntryItem(item, "scorealltime", e.GetScoreAllTime());
        c->AddEntryItem(item, "roundsplayedalltime", e.GetRoundsPlayedAllTime());
        c->AddEntryItem(item, "mostpointsalltime", e.GetMostPointsAllTime());
        c->AddEntryItem(item, "phraselettersalltime", e.GetPhraseLettersAllTime());
        c->AddEntryItem(item, "mostwordsalltime", e.GetMostWordsAllTime());
        c->AddEntryItem(item, "bestwordmedalsalltime", e.GetBestWordMedalsAllTime());
        c->AddEntryItem(item, "qorid", e.GetQorID());
        c->AddEntryItem(item, "gameguid", e.GetGameGuid());
        c->AddEntryItem(item, "installguid", e.GetInstallGuid());
        c->AddEntryItem(item, "progstart", e.GetProgramStart());
        c->AddEntryItem(item, "gamestart", e.GetGameStart());
        c->AddEntryItem(item, "gameend", e.GetGameEnd());
        c->AddEntryItem(item, "successfulpostsdaily", e.GetSuccessfulPostsDaily());
        c->AddEntryItem(item, "successfulpostsalltime", e.GetSuccessfulPostsAllTime());
        c->AddEntryItem(item, "sessionid", e.GetSessionID());
    }
    if (!c->WriteEntriesToIni(m_sBoard[0] ? m_sBoard : "scores", sIniFile ? sIniFile : "", kCacheSection))
        return 0;
    return m_nNumEntries;
}

int CHighScorePartyMgr::LoadEntries(const char* sIniFile, const char* sName)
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
        char name[32], bestWord[32], qorID[64], gameGuid[64], installGuid[64], sessionID[64];
        c->GetEntryItem(item, "name", name, sizeof(name));
        long long score = c->GetEntryItemInt64(item, "score", 0);
        c->GetEntryItem(item, "bestword", bestWord, sizeof(bestWord));
        int rounds = c->GetEntryItemInt(item, "roundsplayed", 0);
        int mostPoints = c->GetEntryItemInt(item, "mostpoints", 0);
        int phraseLetters = c->GetEntryItemInt(item, "phraseletters", 0);
        int mostWords = c->GetEntryItemInt(item, "mostwords", 0);
        int bestWordMedals = c->GetEntryItemInt(item, "bestwordmedals", 0);
        long long scoreAll = c->GetEntryItemInt64(item, "scorealltime", 0);
        int roundsAll = c->GetEntryItemInt(item, "roundsplayedalltime", 0);
        int mostPointsAll = c->GetEntryItemInt(item, "mostpointsalltime", 0);
        int phraseLettersAll = c->GetEntryItemInt(item, "phraselettersalltime", 0);
        int mostWordsAll = c->GetEntryItemInt(item, "mostwordsalltime", 0);
        int bestWordMedalsAll = c->GetEntryItemInt(item, "bestwordmedalsalltime", 0);
        c->GetEntryItem(item, "qorid", qorID, sizeof(qorID));
        c->GetEntryItem(item, "gameguid", gameGuid, sizeof(gameGuid));
        c->GetEntryItem(item, "installguid", installGuid, sizeof(installGuid));
        long long progStart = c->GetEntryItemInt64(item, "progstart", 0);
        long long gameStart = c->GetEntryItemInt64(item, "gamestart", 0);
        long long gameEnd = c->GetEntryItemInt64(item, "gameend", 0);
        int daily = c->GetEntryItemInt(item, "successfulpostsdaily", 0);
        int allTime = c->GetEntryItemInt(item, "successfulpostsalltime", 0);
        c->GetEntryItem(item, "sessionid", sessionID, sizeof(sessionID));
        if (score > 0 && scoreAll > 0 && strlen(sessionID) > 1)
            AddEntry(name, score, bestWord, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals,
                scoreAll, roundsAll, mostPointsAll, phraseLettersAll, mostWordsAll, bestWordMedalsAll, qorID,
                gameGuid, installGuid, progStart, gameStart, gameEnd, daily, allTime, sessionID);
    }
    return m_nNumEntries;
}

CHighScorePartyMgr g_aryHighScoreMgrsParty[3];
CHighScoreMgrBase* const g_aryHighScoresAllTypes[9] = {
    &g_aryHighScoreMgrsRegularAll[0],
    &g_aryHighScoreMgrsRegularAll[1],
    &g_aryHighScoreMgrsParty[0],
    &g_aryHighScoreMgrsRegularAll[2],
    &g_aryHighScoreMgrsRegularAll[3],
    &g_aryHighScoreMgrsParty[1],
    &g_aryHighScoreMgrsRegularAll[4],
    &g_aryHighScoreMgrsRegularAll[5],
    &g_aryHighScoreMgrsParty[2],
};
