// The Party high-score tables: the local "party" table of the player's finished sessions (cached in
// the preferences, posted to "party_daily" and "party_alltime") and the two downloaded boards. A row
// holds one player's session figures, the same figures over the player's whole party career, the
// player's online ID and the session's id. The cycle of puts, downloads and post counts is the one of
// the Classic and Strategy tables. Main thread only.
#pragma once
#include "game/online/HighScoreMgr.h"

class CHighScorePartyEntry : public CHighScoreEntryBase {
public:
    CHighScorePartyEntry();
    ~CHighScorePartyEntry() override;

    // False for a null name, a name starting with the digit 0 or a negative session score.
    bool Init(const char* sName, long long nScore, const char* sBestWord, int nRoundsPlayed, int nMostPoints,
        int nPhraseLetters, int nMostWords, int nBestWordMedals, long long nScoreAllTime,
        int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime, int nMostWordsAllTime,
        int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid, const char* sInstallGuid,
        long long nProgramStart, long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily,
        int nSuccessfulPostsAllTime, const char* sSessionID);
    bool Init(const CHighScorePartyEntry* pEntry);
    void Clear();
    void Term() { Clear(); }
    // Same session score, rounds, medals and name.
    bool IsSame(CHighScoreEntryBase* pEntry) override;

    const char* GetName() const { return m_sName; }
    long long GetScore() const { return m_nScore; }
    const char* GetBestWord() const { return m_sBestWord; }
    int GetRoundsPlayed() const { return m_nRoundsPlayed; }
    int GetMostPoints() const { return m_nMostPoints; }
    int GetPhraseLetters() const { return m_nPhraseLetters; }
    int GetMostWords() const { return m_nMostWords; }
    int GetBestWordMedals() const { return m_nBestWordMedals; }
    long long GetScoreAllTime() const { return m_nScoreAllTime; }
    int GetRoundsPlayedAllTime() const { return m_nRoundsPlayedAllTime; }
    int GetMostPointsAllTime() const { return m_nMostPointsAllTime; }
    int GetPhraseLettersAllTime() const { return m_nPhraseLettersAllTime; }
    int GetMostWordsAllTime() const { return m_nMostWordsAllTime; }
    int GetBestWordMedalsAllTime() const { return m_nBestWordMedalsAllTime; }
    const char* GetQorID() const { return m_sQorID; }
    const char* GetSessionID() const { return m_sSessionID; }

private:
    char m_sName[32];
    int64_t m_nScore;
    char m_sBestWord[32];
    int32_t m_nRoundsPlayed;
    int32_t m_nMostPoints;
    int32_t m_nPhraseLetters;
    int32_t m_nMostWords;
    int32_t m_nBestWordMedals;
    int32_t m_nRoundsPlayedAllTime;
    int64_t m_nScoreAllTime;
    int32_t m_nMostPointsAllTime;
    int32_t m_nPhraseLettersAllTime;
    int32_t m_nMostWordsAllTime;
    int32_t m_nBestWordMedalsAllTime;
    char m_sQorID[64];
    char m_sSessionID[64];
};

class CHighScorePartyMgr : public CHighScoreMgrBase {
public:
    enum { MAX_ENTRIES = 25, HIDDEN_FROM = 20, BOARD_NAME_SIZE = 64 };

    CHighScorePartyMgr();
    ~CHighScorePartyMgr() override;
    CHighScorePartyMgr(const CHighScorePartyMgr&) = delete;
    CHighScorePartyMgr& operator=(const CHighScorePartyMgr&) = delete;

    // bSortAllTime: order by the all-time score and rounds instead of the session's.
    bool Init(const char* sBoard, bool bSortAllTime, int nMaxEntries);
    void Term();
    void Clear();

    bool AddEntry(const char* sName, long long nScore, const char* sBestWord, int nRoundsPlayed,
        int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals, long long nScoreAllTime,
        int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime, int nMostWordsAllTime,
        int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid, const char* sInstallGuid,
        long long nProgramStart, long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily,
        int nSuccessfulPostsAllTime, const char* sSessionID);
    bool AddEntry(CHighScoreEntryBase* pEntry) override;
    void RemoveAllEntries();
    void RemoveLowestEntry();
    bool IsFull() const { return m_nNumEntries >= m_nMaxEntries; }
    int GetNumEntries() const { return m_nNumEntries; }
    CHighScorePartyEntry* GetEntryAtIndex(int i);
    CHighScorePartyEntry* GetFirstEntry();
    CHighScorePartyEntry* GetNextEntry();
    bool SwapEntries(int a, int b);
    void SortEntries();
    bool IsHighScore(long long nScore, int nRoundsPlayed);
    void RemoveHiddenEntry();

    int SaveEntries(const char* sIniFile, const char* sName);
    int LoadEntries(const char* sIniFile, const char* sName);

    bool BeginPutEntriesToServer() override;
    void EndPutEntriesToServer();
    bool BeginGetEntriesFromServer() override;
    void EndGetEntriesFromServer();
    int CommUpdate() override;
    void CommCancel() override;

    const char* GetBoard() const { return m_sBoard; }

private:
    void AddPutItems(
        CQorNetScores* c, int item, const CHighScorePartyEntry& e, bool allTime, int64_t* submits);

    CQorNetScores* m_pNetScoresDaily;
    CQorNetScores* m_pNetScoresAllTime;
    bool m_bPutInProgress;
    bool m_bGetInProgress;
    char m_sBoard[BOARD_NAME_SIZE];
    int m_nNumEntries;
    int m_nMaxEntries;
    CHighScorePartyEntry m_Entries[MAX_ENTRIES];
    int m_nIterator;
    bool m_bSortAllTime;
};

// The party tables: 0 local, 1 downloaded daily, 2 downloaded all-time.
extern CHighScorePartyMgr g_aryHighScoreMgrsParty[3];
// The nine tables: local Classic, Strategy, Party; daily the same; all-time the same.
extern CHighScoreMgrBase* const g_aryHighScoresAllTypes[9];
