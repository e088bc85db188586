// The example client: the shape every web client of the game has, to copy for a new endpoint. It
// asks the identity service whether it issued a player ID, a request that changes nothing there, and
// the game itself never uses it. A client builds its form from WebWire.h's names, posts it with
// Service_Post on its row of kWireEndpoints, is polled once a frame by the screen or box that owns it,
// and reads its reply past the row's reply head; the screen only starts, polls and reports.
#pragma once

class CQorServerPostTracker;

enum ExampleCommStatus {
    EXAMPLECOMM_NONE = 0, // not started, or cancelled
    EXAMPLECOMM_WAITING = 1,
    EXAMPLECOMM_DONE = 2, // the service answered; Valid() is its answer
    EXAMPLECOMM_FAILED = 3, // no answer, or one the client does not read
};

class CExampleComm {
public:
    CExampleComm() = default;
    ~CExampleComm() { Cancel(); }
    CExampleComm(const CExampleComm&) = delete;
    CExampleComm& operator=(const CExampleComm&) = delete;

    // Posts the question for the ID on the shared queue; false when it was not queued (no ID, one
    // whose escaped form does not fit, no host, a queue not started). A request still running is
    // cancelled first.
    bool Start(const char* id);
    // Moves the request on; the status after the move. The tracker goes back to the queue once the
    // request has ended.
    ExampleCommStatus Update();
    void Cancel();
    bool Valid() const { return m_bValid; }

private:
    enum { REPLY_SIZE = 256 };

    CQorServerPostTracker* m_pTracker = nullptr;
    ExampleCommStatus m_nStatus = EXAMPLECOMM_NONE;
    bool m_bValid = false;
    char m_sReply[REPLY_SIZE] = "";
};
