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
    char m_sName[WIRE_SCORES_NAME_MAX + 1];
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

class CHighScorePartyMgr : public CHighScoreTable<CHighScorePartyEntry> {
public:
    bool AddEntry(const char* sName, long long nScore, const char* sBestWord, int nRoundsPlayed,
        int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals, long long nScoreAllTime,
        int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime, int nMostWordsAllTime,
        int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid, const char* sInstallGuid,
        long long nProgramStart, long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily,
        int nSuccessfulPostsAllTime, const char* sSessionID);
    using CHighScoreTable<CHighScorePartyEntry>::AddEntry;
    bool IsHighScore(long long nScore, int nRoundsPlayed);

protected:
    // Rows rank by the session's score and rounds, or by the all-time ones when the table sorts by
    // them. Only rows of a real session with points go to the boards or the cache.
    const char* LogName() const override { return "CHighScorePartyMgr"; }
    bool Outranks(const CHighScorePartyEntry& b, const CHighScorePartyEntry& a) const override;
    bool PostsDaily(const CHighScorePartyEntry& e) const override;
    bool PostsAllTime(const CHighScorePartyEntry& e) const override;
    bool IsCached(const CHighScorePartyEntry& e) const override;
    void AddPutItems(
        CQorNetScores* c, int item, const CHighScorePartyEntry& e, bool allTime, int64_t* submits) override;
    void AddCacheItems(CQorNetScores* c, int item, const CHighScorePartyEntry& e) override;
    void ReadEntry(CQorNetScores* c, int item, bool cached) override;

private:
    // The session's figures, as a daily put and the cache send them.
    static void AddSessionItems(CQorNetScores* c, int item, const CHighScorePartyEntry& e);
};

// The party tables: 0 local, 1 downloaded daily, 2 downloaded all-time.
extern CHighScorePartyMgr g_aryHighScoreMgrsParty[3];
// The nine tables: local Classic, Strategy, Party; daily the same; all-time the same.
extern CHighScoreMgrBase* const g_aryHighScoresAllTypes[9];
