// What every high-score table shares, whatever its rows: up to 25 rows in order, the local cache
// in the preferences, the puts of new rows to a daily and an all-time board and the download of a
// board. CHighScoreTable is written once over the row type; a kind of table (HighScoreMgr.h for
// Classic and Strategy, HighScorePartyMgr.h for Party) says how its rows rank, which it posts and
// caches, and what items a row is sent and stored as. Main thread only.
#pragma once
#include <cstdint>

#include "core/web/WebWire.h"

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

// One table over rows of type Entry (a CHighScoreEntryBase).
template <class Entry> class CHighScoreTable : public CHighScoreMgrBase {
public:
    enum { MAX_ENTRIES = 25, HIDDEN_FROM = 20, BOARD_NAME_SIZE = 64 };

    CHighScoreTable();
    ~CHighScoreTable() override;
    CHighScoreTable(const CHighScoreTable&) = delete;
    CHighScoreTable& operator=(const CHighScoreTable&) = delete;

    // bSortAllTime orders a Party table by the all-time figures; the single-player tables ignore it.
    bool Init(const char* sBoard, bool bSortAllTime, int nMaxEntries);
    void Term();
    void Clear();

    bool AddEntry(CHighScoreEntryBase* pEntry) override;
    void RemoveAllEntries();
    void RemoveLowestEntry();
    bool IsFull() const { return m_nNumEntries >= m_nMaxEntries; }
    int GetNumEntries() const { return m_nNumEntries; }
    Entry* GetEntryAtIndex(int i);
    Entry* GetFirstEntry();
    Entry* GetNextEntry();
    bool SwapEntries(int a, int b);
    void SortEntries();
    // Makes room in a full table by dropping a row beyond the 20 shown that the boards already have.
    void RemoveHiddenEntry();

    // The local cache under [Scores] with the table's name as key. Both return the number of rows.
    int SaveEntries(const char* sIniFile, const char* sName);
    int LoadEntries(const char* sIniFile, const char* sName);

    bool BeginPutEntriesToServer() override;
    void EndPutEntriesToServer();
    bool BeginGetEntriesFromServer() override;
    void EndGetEntriesFromServer();
    int CommUpdate() override;
    void CommCancel() override;

    const char* GetBoard() const { return m_sBoard; }
    bool IsPutInProgress() const { return m_bPutInProgress; }
    bool IsGetInProgress() const { return m_bGetInProgress; }

protected:
    // The class name the log lines carry.
    virtual const char* LogName() const = 0;
    // Whether row b ranks above row a.
    virtual bool Outranks(const Entry& b, const Entry& a) const = 0;
    // Which rows go to the boards (besides the maker's own, the posted enough and, for the daily
    // board, the day-old ones, which no table posts) and which the cache keeps.
    virtual bool PostsDaily(const Entry& e) const = 0;
    virtual bool PostsAllTime(const Entry& e) const = 0;
    virtual bool IsCached(const Entry& e) const = 0;
    // A row as the items of a put (with AddGameItems and AddRunItems) and of the cache (with
    // AddGameItems and AddPostItems), each kind in its own order.
    virtual void AddPutItems(CQorNetScores* c, int item, const Entry& e, bool allTime, int64_t* submits) = 0;
    virtual void AddCacheItems(CQorNetScores* c, int item, const Entry& e) = 0;
    // Adds the row that item holds, from a downloaded board or (cached) from the cache with its post
    // counts.
    virtual void ReadEntry(CQorNetScores* c, int item, bool cached) = 0;

    // The game's identity and times, as every row is sent and stored.
    struct GameItems {
        char sGameGuid[64];
        char sInstallGuid[64];
        long long nProgramStart, nGameStart, nGameEnd;
    };
    static void AddGameItems(CQorNetScores* c, int item, const Entry& e);
    static void ReadGameItems(CQorNetScores* c, int item, GameItems* out);
    // The run counters a put sends.
    static void AddRunItems(CQorNetScores* c, int item, int64_t* submits);
    // The post counts the cache keeps.
    static void AddPostItems(CQorNetScores* c, int item, const Entry& e);

    // Makes client if the table has none yet; false, said on stderr, when it cannot start.
    bool MakeClient(CQorNetScores*& client, const char* which);

    // Null until the table first talks to the service.
    CQorNetScores* m_pNetScoresDaily;
    CQorNetScores* m_pNetScoresAllTime;
    bool m_bPutInProgress;
    bool m_bGetInProgress;
    bool m_bSortAllTime;
    bool m_bInitialized; // from Init to Term
    char m_sBoard[BOARD_NAME_SIZE];
    int m_nNumEntries;
    int m_nMaxEntries;
    Entry m_Entries[MAX_ENTRIES];
    int m_nIterator;
};

// Shared by the two kinds of tables.
namespace HighScoreUtil {
// 100-ns units in one day, the scale of the rows' times.
const int64_t kOneDay = 864000000000LL;
const char kLeaderboardPath[] = WIRE_PATH_LEADERBOARD;
const char kGame[] = WIRE_GAME;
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
