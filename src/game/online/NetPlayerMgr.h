// A party round on this machine: the four seats (seat 0 the local player, the others filled as
// players join), the server's messages pumped once a frame, the round's states, the new round's phrase
// laid on the board, the other players' updates turned into letter reveals here, and this player's
// own messages. The party mode manager drives it every frame; the play screen, the letter chain and the
// level-end sign ask it questions and call into it, the screens through the hooks below.
#pragma once
#include <cstdint>

#include "game/online/NetPlayer.h"
#include "core/puzzle/Phrase.h"

class CQorMultiClientMessage;

enum NetPlayerMgrStates {
    NETPLAYERMGR_STATE_NONE = 0,
    NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE = 1,
    NETPLAYERMGR_STATE_PLAYING = 3,
    NETPLAYERMGR_STATE_NEED_STATS = 4,
    NETPLAYERMGR_STATE_STATS_SHOWN = 5,
};

enum {
    PARTYFASTCHAT_CHAT_OFF = 99001,
    PARTYFASTCHAT_CHAT_ON = 99002,
    PARTY_NUM_SEATS = 4,
    PARTY_STALL_MS = 8000,
    PARTY_UPDATE_RESEND_MS = 3500,
};

// The phrase of the round on the board; its id travels with every update.
extern CPhrase g_NetPhrase;

class CNetPlayerMgr {
public:
    CNetPlayerMgr();
    ~CNetPlayerMgr();
    CNetPlayerMgr(const CNetPlayerMgr&) = delete;
    CNetPlayerMgr& operator=(const CNetPlayerMgr&) = delete;

    bool Init(const CNetPlayer* localPlayer);
    void Term();
    void Clear();
    void Update();
    void Draw();
    void Erase();
    void ResetLevelStats();
    // The mute buttons beside the remote players' panels (controls 45071..45073).
    void AddOptionButtons();
    void UpdateOptionButtons();
    void AwardEndLevelMedals(bool send);
    // The medals and the round of the last standings, once: as their sign rests, or, when the
    // standings were never shown (they came while a dialog covered the board, and the next
    // round's came after them), as the round after them begins.
    void AwardOwedMedals();
    // The local seat's session as the server counts it: the rounds, medals and points of the rounds
    // whose standings came, and nothing of a round still in play (nor of its words, which a server
    // that went silent never credited). The high-score rows and the lobby's figures are these.
    CNetPlayerStats GetLocalCountedStats();

    int GetState() const { return m_nState; }
    void SetWantNewPhraseInit(bool flag) { m_bWantNewPhrase = flag; }
    bool IsPhraseRevealed() const { return m_bPhraseRevealed; }
    void OnPhraseReveal();
    int OnMutePlayer(int slot);
    int OnUnMutePlayer(int slot);
    void SimulateLost();
    void InactiveUpdate() { }

    bool SetLocalWord(const char* word, int points);
    const char* GetLocalWord();

    bool IsContinueLevel() const { return m_bContinueLevel; }
    bool IsAutoContinue() const { return m_bAutoContinue; }
    bool IsHosedLevel() const { return m_bHosedLevel; }
    bool IsConnectionLost() const { return m_bConnectionLost; }
    // The link was given up because the server dealt a round the board cannot show.
    bool IsDealRefused() const { return m_bDealRefused; }
    bool ClickToContinueLevel();

    CNetPlayer* GetLocalPlayer();
    CNetPlayer* GetPlayerFromGoIndex(int slot);
    CNetPlayer* GetPlayerFromBoIndex(int index);
    int GetBoIndexFromGo(int slot);
    int GetNumValidPlayers() const;
    bool IsFull() const { return GetNumValidPlayers() > 3; }
    bool GetAvailableGoIndex(int* slot) const;
    CNetPlayer* AddPlayer(const char* name, int serverIndex, int avatar, int64_t uniqueId, const CNetPlayerStats* lifeStats);
    bool RemovePlayer(int serverIndex);

    // The ranking of the end-of-round table: name (32 bytes) and value text (16 bytes) of the
    // player at a rank, and that player's display slot.
    bool GetRankedBestWordStrings(int rank, char* name, char* value, int* slot);
    bool GetRankedMostPointsStrings(int rank, char* name, char* value, int* slot);
    bool GetRankedPhraseLettersStrings(int rank, char* name, char* value, int* slot);
    bool GetRankedMostWordsStrings(int rank, char* name, char* value, int* slot);

    bool SendGameMessage(int type, const void* data, int length, bool roundEnd);
    bool HandleServerMessage(CQorMultiClientMessage* message);
    bool HandleGameMessage(int type, int sender, const unsigned char* data, int length);
    bool DoGetStateMessage();
    bool RevealLetterFromGoIndex(int slot, int letter, uint32_t startTime, bool withStar);

    // The round on the board, by the number its deal gave it (0 from a server that numbers none);
    // whether a phrase id and round number name it, or the round dealt and not yet on the board. A
    // round is known by its number where both sides give one, else by its phrase.
    int GetRound() const { return m_nRound; }
    bool IsBoardRound(int phraseId, int round) const;
    bool IsDealtRound(int phraseId, int round) const;

    CPhrase& GetNextPhrase() { return m_NextPhrase; }
    bool IsNewPhraseArrived() const { return m_bNewPhraseArrived; }

private:
    enum { CATEGORY_BEST_WORD, CATEGORY_MOST_POINTS, CATEGORY_PHRASE_LETTERS, CATEGORY_MOST_WORDS };
    bool GetRankedStrings(int category, int rank, char* name, char* value, int* slot);
    int RankedSlot(int category, int rank);
    // The seat of a server player number: the local player's own or another's; null for 0 or none.
    CNetPlayer* SeatOfServerIndex(int index);
    void HandleNextRound(const unsigned char* data, int length);
    void HandlePlayerJoin(int word2, int word3, const unsigned char* data, int length);
    void HandlePlayerExit(int word3, bool timedOut);
    void HandleNeedStats(const unsigned char* data, int length);
    void HandleDisplayStats(const unsigned char* data, int length);
    bool HandleUpdate(int sender, const unsigned char* data, int length);
    bool HandleFastChat(int sender, const unsigned char* data, int length);

    CNetPlayer m_Players[PARTY_NUM_SEATS];
    bool m_bWantNewPhrase;
    bool m_bNewPhraseArrived;
    CPhrase m_NextPhrase;
    int m_nRound;
    int m_nNextRound;
    // The seats (by the server's numbers) the round's standings gave each medal to, 0 for none, and
    // whether the server named them; a server that names none leaves the medals to the ranking here.
    int m_aMedalSeat[4];
    bool m_bMedalsNamed;
    bool m_bMedalsOwed;
    // The phrase and round of the last standings owed or counted: the same standings again add
    // nothing. Known only until the next round's end where the server numbers no rounds, as it may
    // deal one phrase twice.
    int m_nStandingsPhrase;
    int m_nStandingsRound;
    bool m_bStandingsKnown;
    // The local seat's points of the standings owed, and of every round counted so far.
    int m_nOwedPoints;
    int64_t m_nCountedScore;
    // The seed of the grid for the round that came with the next phrase, and that phrase's text.
    uint64_t m_nNextDeal;
    char m_sNextDealPhrase[512];
    bool m_bConnectionLost;
    bool m_bDealRefused;
    // The server has been heard answering a keep-alive (told in the log once).
    bool m_bServerAnswers;
    uint32_t m_dwWelcomeTick;
    uint32_t m_dwLastUpdateTick;
    uint32_t m_dwUpdateResendCountdown;
    bool m_bContinueLevel;
    bool m_bAutoContinue;
    bool m_bPhraseRevealed;
    bool m_bHosedLevel;
    int m_nState;
};

extern CNetPlayerMgr g_NetPlayerMgr;
// The lobby's local player: its name and avatar go with the join, and the round manager seats it.
extern CNetPlayer g_JoinLocalPlayer;
