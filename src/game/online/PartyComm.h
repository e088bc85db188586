// The player's connection to a party game. Joining takes two steps: the match server is asked where
// to play (an address, a redirect to another match server, or an error text for the player), then the
// game-server client is started on that address, sends the join request and waits for the answer.
// Once joined, every client message type has an operation here, and the received messages are handed
// out. The lobby's join box starts the join and polls GetConnectionState; the round manager does the
// rest. Main thread only; the check runs on a post queue's worker, the records on the client's.
#pragma once
#include <cstdint>

#include "game/online/QorMultiClient.h"

class CQorServerPost;
class CQorServerPostTracker;

// The party match and identity server's host, the setting [servers] multigame, which start-up reads;
// "localhost" when the information files name none.
extern char g_sPartyServerHost[256];
// The party session id of the last join answer; the party high-score rows keep it.
extern char g_sPartySessionID[256];

enum PartyCommConnectionStates {
    PARTYCOMM_STATE_NONE = 0,
    PARTYCOMM_STATE_WORKING = 4,
    PARTYCOMM_STATE_FAILED = 5,
};

class CPartyComm {
public:
    enum {
        CHECK_REPLY_SIZE = 1024,
        CHECK_REQUEST_SIZE = 1024,
        ERROR_SIZE = 2048,
        CHECK_WAIT_MS = 20000,
    };

    CPartyComm();
    ~CPartyComm();
    CPartyComm(const CPartyComm&) = delete;
    CPartyComm& operator=(const CPartyComm&) = delete;

    bool Init();
    void Term();
    bool IsInitialized() const { return m_bInitialized; }

    bool JoinGame(const char* playerId, const char* name, int avatarIndex, const char* gameCode, bool wait,
        int timeoutMs, bool onlyOneOrEmpty);
    int GetConnectionState();
    bool JoinGameUpdate();
    // Leaves the game: a joined seat sends its leave and waits a few hundred ms at most for it to go
    // out (true when it went), a join under way is dropped. Never waits on a silent server.
    bool ExitGame();
    bool IsJoined() const { return m_bJoined; }
    int GetPlayerIndex() const { return m_nPlayerIndex; }

    const char* GetLastErrorMessage() const { return m_bInitialized ? m_sLastError : nullptr; }
    void ClearLastErrorMessage() { m_sLastError[0] = 0; }

    bool BroadCastMessage(const void* data, int length);
    bool SendMessage(int targetIndex, const void* data, int length);
    bool EndRound();
    bool RoundEndStatsMessage(const void* data, int length);
    bool RoundContinueClickMessage();
    bool GetStateMessage(int64_t unique1, int index1, int64_t unique2, int index2, int64_t unique3, int index3);
    bool UpdateStats(int64_t score, int bestWords, int mostPoints, int phraseLetters, int mostWords);
    bool AddFriend(int index);
    bool RemoveFriend(int index);
    bool AddEnemy(int index);
    bool RemoveEnemy(int index);

    CQorMultiClientMessage* GetMessage();
    bool FreeMessage(CQorMultiClientMessage* message);
    // Records lost to a full receive queue since the last call.
    int TakeNumDroppedMessages() { return m_Client.TakeNumDroppedMessages(); }
    bool SaveMessage(CQorMultiClientMessage* message);
    CQorMultiClientMessage* GetSavedMessage();
    CQorMultiClientMessage* GetMessageSavedThenNew();

    // The game-server client, for tests and the stats.
    CQorMultiClient& GetClient() { return m_Client; }

private:
    bool PostCheck();
    void TermCheckPost();
    bool Send(int type, const void* data, int length, bool needJoined);
    void BuildCheckRequest();
    void HandleCheckReply();
    void HandleJoinMessage();

    CQorMultiClient m_Client;
    CQorServerPost* m_pCheckPost;
    CQorServerPostTracker* m_pTracker;
    bool m_bInitialized;
    bool m_bJoined;
    bool m_bConnecting;
    bool m_bCheckPending;
    bool m_bClientStarted;
    int m_nPlayerIndex;
    char m_sLastError[ERROR_SIZE];
    char m_sHost[256];
    char m_sPrevHost[256];
    bool m_bFullUrl;
    bool m_bPrevFullUrl;
    char m_sCheckReply[CHECK_REPLY_SIZE];
    char m_sCheckRequest[CHECK_REQUEST_SIZE];
    char m_sPlayerID[64];
    char m_sName[32];
    int m_nAvatarIndex;
    char m_sGameCode[64];
    bool m_bOnlyOneOrEmpty;
    int m_nRedirects;
    int64_t m_nCheckStartMs;
};

extern CPartyComm g_PartyComm;
