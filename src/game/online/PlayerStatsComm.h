// Fetches one player's lifetime party statistics from the party match server, by that player's online
// ID, on a post queue of its own. The get-statistics working box owns one; the lobby shows what it
// returns (the 72-byte record that g_LifeStats also uses). Main thread only.
#pragma once
#include <cstdint>

class CQorServerPost;
class CQorServerPostTracker;

// The 72-byte record: name, avatar, rounds played, two spare values, four medal counts, score.
struct PlayerStatsRecord_struct {
    char sName[32];
    int32_t nAvatarIndex;
    int32_t nRoundsPlayed;
    int32_t nValue1;
    int32_t nValue2;
    int32_t nBestWords;
    int32_t nMostPoints;
    int32_t nPhraseLetters;
    int32_t nMostWords;
    int64_t nScore;
};
static_assert(sizeof(PlayerStatsRecord_struct) == 72, "the statistics record is 72 bytes");

enum PlayerStatsCommStatus {
    PLAYERSTATSCOMM_NONE = 0,
    PLAYERSTATSCOMM_COMPLETED = 1,
    PLAYERSTATSCOMM_WAITING = 2,
    PLAYERSTATSCOMM_ERROR = 3,
};

class CPlayerStatsComm {
public:
    enum { REPLY_SIZE = 4096 };
    CPlayerStatsComm();
    ~CPlayerStatsComm();
    CPlayerStatsComm(const CPlayerStatsComm&) = delete;
    CPlayerStatsComm& operator=(const CPlayerStatsComm&) = delete;

    bool Init();
    void Term();
    bool Get(const char* playerId);
    int GetStatus();
    const PlayerStatsRecord_struct* GetData() const { return m_bInitialized ? &m_Data : nullptr; }
    void Cancel();
    const PlayerStatsRecord_struct* GetSynchronus(const char* playerId, int timeoutMs);

private:
    void FillFromReply();

    CQorServerPost* m_pPost;
    CQorServerPostTracker* m_pTracker;
    bool m_bInGet;
    bool m_bInitialized;
    char* m_pReply;
    PlayerStatsRecord_struct m_Data;
};
