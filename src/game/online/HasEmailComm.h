// Whether the identity service has an e-mail address tied to the player's ID, so the lobby can offer
// to add one only where none is. Posted on the shared queue, polled once a frame by its owner, and
// read past the reply's head; it never learns the address.
#pragma once

class CQorServerPostTracker;

enum HasEmailCommStatus {
    HASEMAILCOMM_NONE = 0, // not started, or cancelled
    HASEMAILCOMM_WAITING = 1,
    HASEMAILCOMM_DONE = 2, // the service answered; HasEmail() is its answer
    HASEMAILCOMM_FAILED = 3, // no answer, or one the client does not read
};

class CHasEmailComm {
public:
    CHasEmailComm() = default;
    ~CHasEmailComm() { Cancel(); }
    CHasEmailComm(const CHasEmailComm&) = delete;
    CHasEmailComm& operator=(const CHasEmailComm&) = delete;

    // Posts the question for the ID on the shared queue; false when it was not queued (no ID, one
    // whose escaped form does not fit, no host, a queue not started). A request still running is
    // cancelled first.
    bool Start(const char* id);
    // Moves the request on; the status after the move. The tracker goes back to the queue once the
    // request has ended.
    HasEmailCommStatus Update();
    void Cancel();
    bool HasEmail() const { return m_bHasEmail; }

private:
    enum { REPLY_SIZE = 256 };

    CQorServerPostTracker* m_pTracker = nullptr;
    HasEmailCommStatus m_nStatus = HASEMAILCOMM_NONE;
    bool m_bHasEmail = false;
    char m_sReply[REPLY_SIZE] = "";
};
