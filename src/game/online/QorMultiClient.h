// The client end of the party game server. Two message queues live in memory, one to the server and
// one from it; a worker thread moves framed records between them and the server, first by HTTP polls
// (each poll a form POST that carries the queued records out and brings the waiting ones back), then
// over a TCP link to the game-server address the join answer names. The party session owns the one
// instance; nothing above it sees a socket or an HTTP request. The records themselves are
// QorMultiClientWire.h's.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "game/online/QorHTTPPost.h"
#include "core/party/QorMultiClientWire.h"
#include "std/QorBaseList.h"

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
    QORMULTICLIENT_RECV_SIZE = 2064,
    QORMULTICLIENT_LOSS_MS = 30000, // no successful poll for longer than this loses the link
    // On TCP, a server silent for the probe's time (or the keep-alive period, when shorter) is sent a
    // keep-alive; one that has answered keep-alives before and answers nothing within the grace has
    // stopped (its socket may still take what is sent) and the link is lost.
    QORMULTICLIENT_PROBE_MS = 10000,
    QORMULTICLIENT_ANSWER_GRACE_MS = 6000,
};

// Records sent and received over TCP, hello and keep-alives included, by every client of the process.
extern std::atomic<int> nSocketMessagesSent;
extern std::atomic<int> nSocketMessagesReceived;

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

    // Whether the link was lost because a server that answered keep-alives stopped answering.
    bool IsLostBySilence();
    // Whether this server has answered a keep-alive on the TCP link.
    bool IsServerAnswering();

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
    // When a record last came over TCP; whether a keep-alive is out that nothing has come after,
    // and since when; whether this server answers keep-alives; whether its silence lost the link.
    int64_t m_nLastHeardMs;
    bool m_bProbeOut;
    int64_t m_nProbeSentMs;
    bool m_bServerAnswers;
    bool m_bLostBySilence;
    std::atomic<int> m_nDropped { 0 };
};
