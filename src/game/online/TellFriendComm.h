// Tell a friend, the game's side of the exchange in two steps: a check through a post queue of its
// own names the host that takes the mail, then the send request goes once, plainly, straight to that
// host. Start the exchange, call Update every frame until it says the exchange ended, then read the
// mails the service recorded. Main thread only.
#pragma once

#include "core/web/WebWire.h"
#include "game/online/QorHTTPPost.h"
#include "game/online/QorServerPost.h"

enum TellFriendCommStatus {
    TELLFRIENDCOMM_NONE = 0, // not started, or cancelled
    TELLFRIENDCOMM_WAITING = 1,
    TELLFRIENDCOMM_DONE = 2, // SentCount says how many mails went; 0 when a step failed
};

class CTellFriendComm {
public:
    CTellFriendComm() = default;
    ~CTellFriendComm() { Cancel(); }
    CTellFriendComm(const CTellFriendComm&) = delete;
    CTellFriendComm& operator=(const CTellFriendComm&) = delete;

    // Starts the check with the sender's name and address and up to WIRE_TELLFRIEND_FRIENDS friends'
    // addresses (empty ones are left out), each already escaped as a form value. The host is the
    // [servers] tellfriend key, read when it has not been yet. False when the check could not be
    // queued.
    bool Start(
        const char* fromName, const char* fromEmail, const char* const friends[WIRE_TELLFRIEND_FRIENDS]);
    // Moves the exchange on; the status after the move.
    TellFriendCommStatus Update();
    void Cancel();
    int SentCount() const { return m_nSent; }
    // The host the check's reply named, once it was accepted.
    const char* SendHost() const { return m_sSendHost; }

private:
    void StartSend();
    void Finish(int sent);

    CQorServerPost m_Check;
    CQorServerPostTracker* m_pTracker = nullptr;
    CQorHTTPPost m_Send;
    TellFriendCommStatus m_nStatus = TELLFRIENDCOMM_NONE;
    bool m_bCheckStep = true;
    int m_nSent = 0;
    char m_sSendHost[256] = "";
    char m_sFromName[256] = "";
    char m_sFromEmail[256] = "";
    char m_sFriends[WIRE_TELLFRIEND_FRIENDS][256] = {};
    // The reply of either step, the send request, the check request.
    char m_sResponse[4096] = "";
    char m_sSendText[4096] = "";
    char m_sCheckText[1024] = "";
};
