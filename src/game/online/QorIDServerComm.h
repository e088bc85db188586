// The client of the player-identity service, which issues the online player IDs that Party play
// needs: it asks for a new ID, ties an e-mail address and name to an ID, has the service mail the IDs
// of an address to it, and validates an ID. One request at a time on a post queue of its own; the
// working boxes poll GetStatus once per frame and read the outcome with GetData. Main thread only.
#pragma once

class CQorLog;
class CQorServerPost;
class CQorServerPostTracker;

enum QorIDServerCommActions {
    QORIDSERVERCOMMACTION_NONE = 0,
    QORIDSERVERCOMMACTION_GENERATEID = 1,
    QORIDSERVERCOMMACTION_ASSOCIATEEMAILWITHID = 2,
    QORIDSERVERCOMMACTION_SENDEMAILASSOCIATIONS = 3,
    QORIDSERVERCOMMACTION_VALIDATEID = 4,
};

// Completed is 1 and waiting 2.
enum QorIDServerCommStatus {
    QORIDSERVERCOMMSTATUS_NONE = 0,
    QORIDSERVERCOMMSTATUS_COMPLETED = 1,
    QORIDSERVERCOMMSTATUS_WAITING = 2,
    QORIDSERVERCOMMSTATUS_ERROR = 3,
};

struct WireEndpoint;

class CQorIDServerComm {
public:
    enum {
        RESPONSE_SIZE = 4096,
        REQUEST_SIZE = 512,
    };

    CQorIDServerComm();
    ~CQorIDServerComm();
    CQorIDServerComm(const CQorIDServerComm&) = delete;
    CQorIDServerComm& operator=(const CQorIDServerComm&) = delete;

    // An initialised client stays as it is. Game and install GUID may be null: they are then not sent.
    bool Init(const char* sURLSuffix, const char* sFileName, const char* sGame, const char* sInstallGUID);
    void Term();
    bool IsInitialized() const { return m_bInitialized; }

    // Each queues one request, replacing one still in flight; true when the queue took it.
    bool GenerateID();
    bool AssociateEMailWithID(const char* sEMail, const char* sID, const char* sName);
    bool SendEMailAssociations(const char* sEMail);
    bool ValidateID(const char* sID);
    void Cancel();

    QorIDServerCommStatus GetStatus();
    // Whether the completed reply is the one the current action wants; for a new ID, the ID is copied
    // into sData (at most nBufSize - 1 characters).
    bool GetData(char* sData, int nBufSize);
    void SetQorLog(CQorLog* pQorLog);
    QorIDServerCommActions GetCurrentAction() const { return m_nCurrentAction; }

private:
    bool StartRequest(QorIDServerCommActions action, const WireEndpoint& endpoint, const char* text);
    // The form request with the optional game and install GUID tails; false when it does not fit.
    bool BuildRequest(char* out, const char* head);

    CQorServerPost* m_pPost;
    CQorServerPostTracker* m_pTracker;
    bool m_bInGet;
    bool m_bInitialized;
    char* m_pResponseBuffer;
    char* m_sGame;
    char* m_sInstallGUID;
    char* m_sURLSuffix;
    char* m_sFileName;
    CQorLog* m_pQorLog;
    QorIDServerCommActions m_nCurrentAction;
};
