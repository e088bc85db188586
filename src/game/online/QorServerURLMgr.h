// The older host-name generator of the legacy score client: it hands out primary<N>.<domain> names
// for a number of tries, then secondary<N>.<domain> names, and back, each set resuming at the server
// where it stopped.
#pragma once

class QorServerURLMgr {
public:
    QorServerURLMgr();
    ~QorServerURLMgr();
    QorServerURLMgr(const QorServerURLMgr&) = delete;
    QorServerURLMgr& operator=(const QorServerURLMgr&) = delete;

    bool Init(
        const char* domain, int primaryTries, int secondaryTries, int primaryServers, int secondaryServers);
    // The next host name, valid until the next call; null when uninitialised.
    const char* getNextURL();
    bool Term();
    bool IsInitialized() const { return m_bInitialized; }

private:
    bool m_bInitialized;
    char* m_sDomain;
    char* m_sURL;
    int m_nURLSize;
    int m_aryTries[2]; // names to give from the primary and the secondary set in a row
    int m_aryServers[2]; // servers in each set
    int m_nCurSet; // 0 primary, 1 secondary
    int m_nGiven; // names the current set has given in this turn
    int m_aryStopPos[2]; // the server each set stopped at
    int m_nCurSrv;
    int m_nCurSetServers;
};
