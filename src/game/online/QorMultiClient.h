// The client end of the party game server. Two message queues live in memory, one to the server and
// one from it; a worker thread moves framed records between them and the server, first by HTTP polls
// (each poll a form POST that carries the queued records out and brings the waiting ones back), then
// over a TCP link to the game-server address the join answer names. The party session owns the one
// instance; nothing above it sees a socket or an HTTP request.
//
// Also here: the record framing, the client's message types and the readers and writers of the
// structured payloads. Every number on the wire is little-endian; texts end in a NUL.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "game/online/QorHTTPPost.h"
#include "std/QorBaseList.h"

enum QorMultiClientSendMesgTypes {
    QORMULTICLIENT_SEND_JOIN = 8191,
    QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER = 8192,
    QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL = 8193,
    QORMULTICLIENT_SEND_EXIT_GAME = 8194,
    QORMULTICLIENT_SEND_END_ROUND = 8195,
    QORMULTICLIENT_SEND_UPDATE_STATS = 8196,
    QORMULTICLIENT_SEND_ADD_FRIEND = 8197,
    QORMULTICLIENT_SEND_REMOVE_FRIEND = 8198,
    QORMULTICLIENT_SEND_ADD_ENEMY = 8199,
    QORMULTICLIENT_SEND_REMOVE_ENEMY = 8200,
    QORMULTICLIENT_SEND_ROUND_END_STATS = 8203,
    QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK = 8204,
    QORMULTICLIENT_SEND_GET_STATE = 8205,
    QORMULTICLIENT_SEND_KEEP_ALIVE = 8206,
    QORMULTICLIENT_SEND_HELLO = 8207,
};

// The server's message types as the client knows them.
enum QorMultiClientServerMesgTypes {
    QORMULTICLIENT_SERVER_JOIN_ANSWER = 1,
    QORMULTICLIENT_SERVER_GAME_MESSAGE = 2,
    QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL = 3,
    QORMULTICLIENT_SERVER_NEXT_ROUND = 5,
    QORMULTICLIENT_SERVER_PLAYER_JOINED = 6,
    QORMULTICLIENT_SERVER_PLAYER_LEFT = 7,
    QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT = 8,
    QORMULTICLIENT_SERVER_NEED_STATS = 10,
    QORMULTICLIENT_SERVER_DISPLAY_STATS = 11,
    QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING = 12,
    QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END = 13,
    QORMULTICLIENT_SERVER_REQUEST_UPDATE = 14,
    QORMULTICLIENT_SERVER_JOIN_REFUSED = 15,
};

enum QorMultiClientConnectionStates {
    QORMULTICLIENT_STATE_NOT_INITIALIZED = 1,
    QORMULTICLIENT_STATE_NOT_CONNECTED = 2,
    QORMULTICLIENT_STATE_CONNECTED = 3,
    QORMULTICLIENT_STATE_CONNECTED_ALT = 4, // the worker steps in it too; nothing sets it
    QORMULTICLIENT_STATE_LINK_LOST = 5,
};

enum QorMultiClientQueueStates {
    QORMULTICLIENT_QUEUE_NOT_INITIALIZED = 0,
    QORMULTICLIENT_QUEUE_HAS_MESSAGES = 1,
    QORMULTICLIENT_QUEUE_EMPTY = 2,
    QORMULTICLIENT_QUEUE_FULL = 3,
};

enum {
    QORMULTICLIENT_RECORD_HEADER = 8, // length, type, word 2, word 3
    QORMULTICLIENT_MAX_RECORD_LENGTH = 2062, // the largest length field the TCP reader holds
    QORMULTICLIENT_RECV_SIZE = 2064,
    QORMULTICLIENT_HELLO_SIZE = 24,
    QORMULTICLIENT_KEEPALIVE_SIZE = 8,
    QORMULTICLIENT_LOSS_MS = 30000, // no successful poll for longer than this loses the link
};

// Records sent and received over TCP, hello and keep-alives included, by every client of the process.
extern std::atomic<int> nSocketMessagesSent;
extern std::atomic<int> nSocketMessagesReceived;

// Little-endian field readers over [cursor, end). A read past the end sets the error flag, leaves the
// cursor and yields 0 (or a new empty text).
int QorMultiClientReadIntFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
short QorMultiClientReadShortFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
int64_t QorMultiClientReadInt64FromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
// A new copy (delete[]) of the text up to the next NUL before the end.
char* QorMultiClientReadNullTerminatedStringFromBuffer(
    const unsigned char*& cursor, const unsigned char* end, bool& error);

// Little-endian writers; each returns the pointer after what it wrote.
unsigned char* QorMultiClientPutShort(unsigned char* p, int value);
unsigned char* QorMultiClientPutInt(unsigned char* p, int value);
unsigned char* QorMultiClientPutInt64(unsigned char* p, int64_t value);

// Writes one record (header and payload) into out, which holds at least payloadLength + 8 bytes;
// returns the record's size.
int QorMultiClientWriteRecord(
    unsigned char* out, int type, int word2, int word3, const void* payload, int payloadLength);

// The join request's payload: player ID, name, avatar.
struct QorMultiClient_Player_Join_Data {
    const char* m_sPlayerID = nullptr;
    const char* m_sName = nullptr;
    int m_nAvatarIndex = 0;
    // Bytes written, or 0 when the size is too small.
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length, char* idOut, int idSize, char* nameOut, int nameSize);
};

// A player's session score and medal counts, as the statistics update carries them.
struct QorMultiClient_Player_Update_Stats_Data {
    enum { SIZE = 24, NUM_MEDALS = 4 };
    int m_nScore = 0;
    int m_nBestWords = 0;
    int m_nMostPoints = 0;
    int m_nPhraseLetters = 0;
    int m_nMostWords = 0;
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length);
};

// The game-state request: three seats' unique ids and server indices.
struct QorMultiClient_Player_Get_State_Data {
    enum { SIZE = 30 };
    int64_t m_nUnique[3] = { 0, 0, 0 };
    short m_nIndex[3] = { 0, 0, 0 };
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length);
};

// The next round's phrase. Owns its texts.
struct QorMultiClient_Server_Next_Round_Data {
    QorMultiClient_Server_Next_Round_Data() { }
    ~QorMultiClient_Server_Next_Round_Data() { Clear(); }
    QorMultiClient_Server_Next_Round_Data(const QorMultiClient_Server_Next_Round_Data&) = delete;
    QorMultiClient_Server_Next_Round_Data& operator=(const QorMultiClient_Server_Next_Round_Data&) = delete;
    void Clear();
    bool Get(const unsigned char* data, int length);
    // Bytes written, or 0 when the size is too small (the server's side). The round's own number
    // follows the credit when it is not 0: a round is told from the one before by it, not by its
    // phrase, which may be the same; a reader that knows nothing of it stops at the credit.
    static int Put(unsigned char* buffer, int size, int phraseId, const char* phrase, const char* category,
        const char* credit, int round = 0);

    int m_nPhraseID = 0;
    char* m_sPhrase = nullptr;
    char* m_sCategory = nullptr;
    char* m_sCredit = nullptr;
    int m_nRound = 0; // 0: the server numbers no rounds
};

// A player record: the payload of "player joined" and the body of the statistics reply. Owns its texts
// and its medal list.
struct QorMultiClient_Server_Joined_Data {
    enum { NUM_MEDALS = 4 };
    QorMultiClient_Server_Joined_Data() { }
    ~QorMultiClient_Server_Joined_Data() { Clear(); }
    QorMultiClient_Server_Joined_Data(const QorMultiClient_Server_Joined_Data&) = delete;
    QorMultiClient_Server_Joined_Data& operator=(const QorMultiClient_Server_Joined_Data&) = delete;
    void Clear();
    bool Get(const unsigned char* data, int length);
    // The medal at index i, 0 when the list does not hold it.
    int GetMedal(int i) const { return i >= 0 && i < m_nNumMedals && m_pMedals ? m_pMedals[i] : 0; }
    // Bytes written, or 0 when the size is too small (the server's side).
    int Put(unsigned char* buffer, int size) const;

    int m_nLead = 0;
    char* m_sName = nullptr;
    int m_nAvatarIndex = 0;
    int m_nRoundsPlayed = 0;
    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nNumMedals = 0;
    int* m_pMedals = nullptr;
    int64_t m_nScore = 0;
    int m_nWelcome = 0;
    int64_t m_nUnique = 0;
};

// One queued record.
class CQorMultiClientMessage : public CQorBaseListElem {
public:
    CQorMultiClientMessage() { }
    ~CQorMultiClientMessage() { delete[] m_pData; }
    CQorMultiClientMessage(const CQorMultiClientMessage&) = delete;
    CQorMultiClientMessage& operator=(const CQorMultiClientMessage&) = delete;

    int16_t m_nType = 0;
    int16_t m_nSpare = 0; // never sent; 0 in received messages
    int16_t m_nA = 0; // word 3: the sender (outgoing) or the player concerned (incoming)
    int16_t m_nB = 0; // word 2
    unsigned char* m_pData = nullptr; // the client's message size, allocated once
    int32_t m_nDataLength = 0;
};

class CQorMultiClient {
public:
    CQorMultiClient();
    virtual ~CQorMultiClient();
    CQorMultiClient(const CQorMultiClient&) = delete;
    CQorMultiClient& operator=(const CQorMultiClient&) = delete;

    // httpTimeoutMs is the poll's time-out in milliseconds. port, spare and flags are kept, not used.
    bool Init(const char* host, const char* path, int port, int requestBufferSize, int messageSize, int periodMs,
        int receiveLimit, int sendLimit, int httpTimeoutMs, int spare, int flags);
    void Term();
    bool GetInitialized() const { return m_bInitialized; }

    bool Connect();
    bool Disconnect();
    void SetGameInfo(
        const char* gameInstanceName, int playerIndex, const char* version, const char* installGuid, bool onlyOneOrEmpty);
    void SetGameID(int id);
    void SetGameServerSocketInfo(
        const char* address, int port, int x, int y, int64_t joinValue1, int64_t joinValue2, int keepAliveMs);

    bool SendMessage(int type, int a, int b, int c, const void* data, int length);
    CQorMultiClientMessage* GetMessage();
    CQorMultiClientMessage* GetSavedMessage();
    bool FreeMessage(CQorMultiClientMessage* message);
    bool SaveMessage(CQorMultiClientMessage* message);
    CQorMultiClientMessage* AllocClientMessage();

    int GetConnectionState();
    int GetSendQueueState();
    int GetReceiveQueueState();

    void LockGetMessageVarAccess();
    void UnLockGetMessageVarAccess();

    // A hook for derived classes; this class never calls it.
    virtual bool MessageReceived(CQorMultiClientMessage*) { return false; }

    // Gives up the poll in flight, if any (its records stay queued for the next one), and the TCP
    // connect under way: leaving a party must not wait on a server that has stopped answering.
    // Term does the same before it ends the worker.
    void GiveUpPoll();

    // One exchange step; the worker runs it about once per period with the lock held.
    void DoGetMessageUpdateThread();

    // The records dropped because the receive queue was full since the last call, and resets it.
    int TakeNumDroppedMessages() { return m_nDropped.exchange(0); }

    // For tests: whether the TCP link is open, and the game id the next poll sends.
    bool IsSocketConnected();
    int GetGameID();

private:
    friend void QorMultiClientGetMessageThread(CQorMultiClient* client);

    void DoStep();
    CQorMultiClientMessage* TakeFreeMessage();
    void ReleaseToFree(CQorBaseListWithCount& from, CQorMultiClientMessage* m);
    void FreeAllMessages(CQorBaseListWithCount& list);
    bool IsInList(CQorBaseListWithCount& list, CQorMultiClientMessage* m) const;
    void ReceiveRecord(const unsigned char* record, int length);
    void LoseLink();
    bool SendAll(const unsigned char* bytes, int length);
    void StepTcp();
    void StepPoll();
    void StepOpenTcp();
    void FeedReassembler(const unsigned char* bytes, int count);
    void ReplaceText(char*& field, const char* value);

    bool m_bInitialized;
    std::recursive_mutex m_Lock;
    std::condition_variable_any m_cvExit;
    bool m_bLockActive;
    std::thread m_Thread;
    bool m_bExitRequest;
    bool m_bThreadFinished;
    // Raised (under the lock) to end the blocking request the worker has in flight.
    std::atomic<bool> m_bGiveUp { false };
    bool m_bRequestInFlight;

    CQorBaseListWithCount m_lstFree;
    CQorBaseListWithCount m_lstHandedOut;
    CQorBaseListWithCount m_lstSend;
    CQorBaseListWithCount m_lstReceive;
    CQorBaseListWithCount m_lstSaved;

    CQorHTTPPost m_HTTPPost;

    int m_nRequestBufferSize;
    int m_nMessageSize;
    int m_nPeriodMs;
    int m_nReceiveLimit;
    int m_nSendLimit;
    int m_nHttpTimeoutMs;
    int m_nSpare;
    int m_nFlags;

    int m_nConnectionState;
    int m_nGameID;
    int m_nPlayerIndex;
    char* m_sGameInstanceName;
    char* m_sVersion;
    char* m_sInstallGuid;
    bool m_bOnlyOneOrEmpty;
    char* m_pRequest;
    char* m_pReply;
    bool m_bLastPollError;
    int64_t m_nLastSuccessMs;

    char m_sServerAddress[256];
    int m_nServerPort;
    int m_nServerX;
    int m_nServerY;
    int64_t m_nJoinValue1;
    int64_t m_nJoinValue2;
    bool m_bSocketConnected;
    int m_nSocket;
    unsigned char m_RecordBuf[2 + QORMULTICLIENT_MAX_RECORD_LENGTH];
    int m_nRecordHave;
    int m_nRecordNeed;
    int64_t m_nLastSendMs;
    int m_nKeepAliveMs;
    std::atomic<int> m_nDropped { 0 };
};
