// The high-score tables of the Classic and Strategy modes. A local table ("classic", "strategy", 25
// rows) holds the player's finished games, is cached in the preferences and sends its new rows to a
// daily and an all-time board of the leaderboard service; a downloaded table ("classic_daily", ...,
// 20 rows) holds a board's rows as the service returns them. The table itself is the one every kind
// shares (HighScoreTable.h), so the score screens handle every table through the same calls.
#pragma once
#include "game/online/HighScoreTable.h"

// A Classic or Strategy row.
class CHighScoreEntry : public CHighScoreEntryBase {
public:
    CHighScoreEntry();
    ~CHighScoreEntry() override;

    // False for a null name, a name starting with the digit 0 or a negative score.
    bool Init(const char* sName, int nScore, const char* sBestWord, int nRound, int nAvgWordLen,
        const char* sGameGuid, const char* sInstallGuid, long long nProgramStart, long long nGameStart,
        long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime);
    bool Init(const CHighScoreEntry* pEntry);
    void Clear();
    void Term() { Clear(); }
    // Same score, round, average, name and best word.
    bool IsSame(CHighScoreEntryBase* pEntry) override;

    const char* GetName() const { return m_sName; }
    int GetScore() const { return m_nScore; }
    const char* GetBestWord() const { return m_sBestWord; }
    int GetRound() const { return m_nRound; }
    int GetAvgWordLen() const { return m_nAvgWordLen; }

private:
    char m_sName[WIRE_SCORES_NAME_MAX + 1];
    int32_t m_nScore;
    char m_sBestWord[32];
    int32_t m_nRound;
    int32_t m_nAvgWordLen;
};

class CHighScoreMgr : public CHighScoreTable<CHighScoreEntry> {
public:
    bool AddEntry(const char* sName, int nScore, const char* sBestWord, int nRound, int nAvgWordLen,
        const char* sGameGuid, const char* sInstallGuid, long long nProgramStart, long long nGameStart,
        long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime);
    using CHighScoreTable<CHighScoreEntry>::AddEntry;
    bool IsHighScore(int nScore, int nRound);
    // The phrase ratings given since the last put, as "id-rating+id-rating..."; false when none.
    bool GetRatingsData(char* sBuf, int nBufSize);

protected:
    // Rows rank by score, then round.
    const char* LogName() const override { return "CHighScoreMgr"; }
    bool Outranks(const CHighScoreEntry& b, const CHighScoreEntry& a) const override;
    bool PostsDaily(const CHighScoreEntry&) const override { return true; }
    bool PostsAllTime(const CHighScoreEntry& e) const override { return e.GetScore() > 0; }
    bool IsCached(const CHighScoreEntry& e) const override { return e.GetScore() > 0; }
    void AddPutItems(
        CQorNetScores* c, int item, const CHighScoreEntry& e, bool allTime, int64_t* submits) override;
    void AddCacheItems(CQorNetScores* c, int item, const CHighScoreEntry& e) override;
    void ReadEntry(CQorNetScores* c, int item, bool cached) override;

private:
    void AddRowItems(CQorNetScores* c, int item, const CHighScoreEntry& e);
};

// The tables of the two single-player modes: local Classic, local Strategy, daily Classic, daily
// Strategy, all-time Classic, all-time Strategy; the three pointers reach the pairs (0 Classic,
// 1 Strategy).
extern CHighScoreMgr g_aryHighScoreMgrsRegularAll[6];
extern CHighScoreMgr* const g_aryHighScoresLocal;
extern CHighScoreMgr* const g_aryHighScoresDaily;
extern CHighScoreMgr* const g_aryHighScoresAllTime;
