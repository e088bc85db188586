// The high-score tables of the Classic and Strategy modes. A local table ("classic", "strategy", 25
// rows) holds the player's finished games, is cached in the preferences and sends its new rows to a
// daily and an all-time board of the leaderboard service; a downloaded table ("classic_daily", ...,
// 20 rows) holds a board's rows as the service returns them. The bases are shared with the Party
// tables, so the score screens handle every table through the same calls. Main thread only.
#pragma once
#include <cstdint>

class CQorNetScores;

// The common part of every row.
class CHighScoreEntryBase {
public:
    enum { TYPE_REGULAR = 1, TYPE_PARTY = 2 };

    CHighScoreEntryBase();
    virtual ~CHighScoreEntryBase() { }

    virtual bool IsSame(CHighScoreEntryBase* pEntry) = 0;

    int GetType() const { return m_nType; }
    const char* GetGameGuid() const { return m_sGameGuid; }
    const char* GetInstallGuid() const { return m_sInstallGuid; }
    long long GetProgramStart() const { return m_nProgramStart; }
    long long GetGameStart() const { return m_nGameStart; }
    long long GetGameEnd() const { return m_nGameEnd; }
    int GetSuccessfulPostsDaily() const { return m_nSuccessfulPostsDaily; }
    void SetSuccessfulPostsDaily(int n) { m_nSuccessfulPostsDaily = n; }
    int GetSuccessfulPostsAllTime() const { return m_nSuccessfulPostsAllTime; }
    void SetSuccessfulPostsAllTime(int n) { m_nSuccessfulPostsAllTime = n; }

protected:
    void ClearBase();
    void CopyBase(const CHighScoreEntryBase& other);
    void SetBase(const char* sGameGuid, const char* sInstallGuid, long long nProgramStart,
        long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime);

    int m_nType;
    char m_sGameGuid[64];
    char m_sInstallGuid[64];
    int64_t m_nProgramStart;
    int64_t m_nGameStart;
    int64_t m_nGameEnd;
    int m_nSuccessfulPostsDaily;
    int m_nSuccessfulPostsAllTime;
};

// The interface of every table.
class CHighScoreMgrBase {
public:
    virtual ~CHighScoreMgrBase() { }
    virtual bool AddEntry(CHighScoreEntryBase* pEntry) = 0;
    virtual bool BeginPutEntriesToServer() = 0;
    virtual bool BeginGetEntriesFromServer() = 0;
    // 0 nothing running, 1 working, 2 done, 3 failed.
    virtual int CommUpdate() = 0;
    virtual void CommCancel() = 0;
};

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
    char m_sName[32];
    int32_t m_nScore;
    char m_sBestWord[32];
    int32_t m_nRound;
    int32_t m_nAvgWordLen;
};

class CHighScoreMgr : public CHighScoreMgrBase {
public:
    enum { MAX_ENTRIES = 25, HIDDEN_FROM = 20, BOARD_NAME_SIZE = 64 };

    CHighScoreMgr();
    ~CHighScoreMgr() override;
    CHighScoreMgr(const CHighScoreMgr&) = delete;
    CHighScoreMgr& operator=(const CHighScoreMgr&) = delete;

    // bSortAllTime is the Party table's; this table always sorts by score and round.
    bool Init(const char* sBoard, bool bSortAllTime, int nMaxEntries);
    void Term();
    void Clear();

    bool AddEntry(const char* sName, int nScore, const char* sBestWord, int nRound, int nAvgWordLen,
        const char* sGameGuid, const char* sInstallGuid, long long nProgramStart, long long nGameStart,
        long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime);
    bool AddEntry(CHighScoreEntryBase* pEntry) override;
    void RemoveAllEntries();
    void RemoveLowestEntry();
    bool IsFull() const { return m_nNumEntries >= m_nMaxEntries; }
    int GetNumEntries() const { return m_nNumEntries; }
    CHighScoreEntry* GetEntryAtIndex(int i);
    CHighScoreEntry* GetFirstEntry();
    CHighScoreEntry* GetNextEntry();
    bool SwapEntries(int a, int b);
    void SortEntries();
    bool IsHighScore(int nScore, int nRound);
    // Makes room in a full table by dropping a row beyond the 20 shown that the boards already have.
    void RemoveHiddenEntry();

    // The local cache under [Scores] with the table's name as key. Both return the number of rows.
    int SaveEntries(const char* sIniFile, const char* sName);
    int LoadEntries(const char* sIniFile, const char* sName);
    // The phrase ratings given since the last put, as "id-rating+id-rating..."; false when none.
    bool GetRatingsData(char* sBuf, int nBufSize);

    bool BeginPutEntriesToServer() override;
    void EndPutEntriesToServer();
    bool BeginGetEntriesFromServer() override;
    void EndGetEntriesFromServer();
    int CommUpdate() override;
    void CommCancel() override;

    const char* GetBoard() const { return m_sBoard; }
    bool IsPutInProgress() const { return m_bPutInProgress; }
    bool IsGetInProgress() const { return m_bGetInProgress; }

private:
    void AddPutItems(
        CQorNetScores* client, int item, const CHighScoreEntry& e, int64_t* submits, bool ratings);

    CQorNetScores* m_pNetScoresDaily;
    CQorNetScores* m_pNetScoresAllTime;
    bool m_bPutInProgress;
    bool m_bGetInProgress;
    char m_sBoard[BOARD_NAME_SIZE];
    int m_nNumEntries;
    int m_nMaxEntries;
    CHighScoreEntry m_Entries[MAX_ENTRIES];
    int m_nIterator;
};

// The tables of the two single-player modes: local Classic, local Strategy, daily Classic, daily
// Strategy, all-time Classic, all-time Strategy; the three pointers reach the pairs (0 Classic,
// 1 Strategy).
extern CHighScoreMgr g_aryHighScoreMgrsRegularAll[6];
extern CHighScoreMgr* const g_aryHighScoresLocal;
extern CHighScoreMgr* const g_aryHighScoresDaily;
extern CHighScoreMgr* const g_aryHighScoresAllTime;

// Shared by the two kinds of tables.
namespace HighScoreUtil {
// 100-ns units in one day, the scale of the rows' times.
const int64_t kOneDay = 864000000000LL;
const char kLeaderboardPath[] = "/QorLeaderBoard1Servlet/QorLeaderBoard1Servlet";
const char kGame[] = "lx2";
const char kCacheSection[] = "Scores";
// The maker's own rows, which are never posted.
bool IsHouseName(const char* name);
// A client set up for the leaderboard service, or null.
CQorNetScores* MakeClient();
// The board a local table posts to: its name and the suffix, or the suffix alone.
void BoardName(char* out, int size, const char* board, const char* suffix);
// What a finished exchange reports: 2 when each code is completed or nothing-sent, else 3.
bool CodeOk(int code);
} // namespace HighScoreUtil
