// Names the host for each try of a web request. The game's services run on a farm of hosts called
// try<T>.srv<S>.<suffix>, twelve servers with three names each; the rotating manager spreads requests
// over the servers, keeps going back to the last host that answered and steers later tries around the
// last one that failed. The fixed manager always names the suffix itself.
#pragma once

// A suffix containing this text is a host of its own and is used unchanged: the default settings point
// the services at the local machine, which has no farm of names.
#ifndef QOR_NETURLMGR_DIRECT_HOST_MARKER
#define QOR_NETURLMGR_DIRECT_HOST_MARKER "localhost"
#endif

class CQorNetURLMgr {
public:
    enum { NUM_SERVERS = 12, NUM_TRIES = 3 };

    CQorNetURLMgr();
    virtual ~CQorNetURLMgr();
    CQorNetURLMgr(const CQorNetURLMgr&) = delete;
    CQorNetURLMgr& operator=(const CQorNetURLMgr&) = delete;

    virtual bool Init(const char* suffix);
    virtual bool Term();
    // The host for the next try, given the hosts of the last try and the one before it (null for
    // none). The text lives in the manager until the next call; null when uninitialised or when no
    // host can be named.
    virtual const char* GetURL(const char* prevURL, const char* prevURL2);
    virtual void Success(const char* url);
    virtual void Fail(const char* url);

    const char* GetSuffix() const { return m_sSuffix; }
    bool IsInitialized() const { return m_bInitialized; }
    void SetURL(char* out, int server, int tryNum);
    // The first run of digits in the host is the try number, the next the server number; 0 for none.
    static void GetSrvTry(int* server, int* tryNum, const char* url);
    void IncrementCurSrv();

    // For tests and the log: the current server, and the remembered hosts ("" for none).
    int GetCurSrv() const { return m_nCurSrv; }
    void SetCurSrv(int server) { m_nCurSrv = server; }
    const char* GetSuccessURL() const { return m_sSuccessURL; }
    const char* GetFailURL() const { return m_sFailURL; }

protected:
    void Record(char* dst, int* server, int* tryNum, const char* url);
    bool IsDirectHost() const;

    char* m_sSuffix;
    int m_nCurSrv;
    char* m_sCurURL;
    int m_nMaxURLLength;
    char* m_sFailURL;
    char* m_sSuccessURL;
    int m_nSuccessSrv;
    int m_nSuccessTry;
    int m_nFailSrv;
    int m_nFailTry;
    bool m_bInitialized;
};

class CQorNetURLMgrFixed : public CQorNetURLMgr {
public:
    bool Init(const char* suffix) override;
    bool Term() override;
    const char* GetURL(const char* prevURL, const char* prevURL2) override;
    void Success(const char* url) override;
    void Fail(const char* url) override;
};
