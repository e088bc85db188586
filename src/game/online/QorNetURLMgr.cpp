// The rotating manager's memory of one success and one failure outlives the requests: once a host has
// answered, every later first try goes there until a try on that very host fails.
#include "game/online/QorNetURLMgr.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "std/HostRandom.h"

namespace {

// Returns null when memory runs out. The caller owns the copy and frees it with FreeText; s itself
// must not be null.
char* CopyText(const char* s)
{
    size_t n = strlen(s) + 1;
    char* out = new (std::nothrow) char[n];
    if (out)
        memcpy(out, s, n);
    return out;
}

// Nulling the pointer makes a second call harmless, as when the destructor runs after Term.
void FreeText(char*& s)
{
    delete[] s;
    s = nullptr;
}

} // namespace

CQorNetURLMgr::CQorNetURLMgr()
    : m_sSuffix(nullptr)
    , m_nCurSrv(1)
    , m_sCurURL(nullptr)
    , m_nMaxURLLength(0)
    , m_sFailURL(nullptr)
    , m_sSuccessURL(nullptr)
    , m_nSuccessSrv(0)
    , m_nSuccessTry(0)
    , m_nFailSrv(0)
    , m_nFailTry(0)
    , m_bInitialized(false)
{
}

CQorNetURLMgr::~CQorNetURLMgr()
{
    // Term is virtual, so the destructor frees what either kind of manager holds itself.
    FreeText(m_sSuffix);
    FreeText(m_sCurURL);
    FreeText(m_sFailURL);
    FreeText(m_sSuccessURL);
}

// Refused while already initialised; Term must come first. Either all four texts are allocated or
// none is kept, so a failed call can be repeated.
bool CQorNetURLMgr::Init(const char* suffix)
{
    if (!suffix || m_bInitialized)
        return false;
    size_t len = strlen(suffix);
    if (len > 4096) {
        fprintf(stderr, "CQorNetURLMgr::Init: suffix of %zu characters refused\n", len);
        return false;
    }
    m_sSuffix = CopyText(suffix);
    // The 17 extra characters are for the "tryN.srvN." prefix, which takes 10 with one-digit
    // numbers. A suffix of 20 gives a limit of 37 and buffers of 38 bytes. The trailing () fills
    // them with zeros, because GetURL tests the first character of the success text before
    // anything was recorded.
    m_nMaxURLLength = (int)len + 17;
    m_sCurURL = new (std::nothrow) char[len + 18]();
    m_sFailURL = new (std::nothrow) char[m_nMaxURLLength + 1]();
    m_sSuccessURL = new (std::nothrow) char[m_nMaxURLLength + 1]();
    if (!m_sSuffix || !m_sCurURL || !m_sFailURL || !m_sSuccessURL) {
        FreeText(m_sSuffix);
        FreeText(m_sCurURL);
        FreeText(m_sFailURL);
        FreeText(m_sSuccessURL);
        return false;
    }
    m_nCurSrv = 1 + (int)host::RandomBelow(NUM_SERVERS);
    m_nSuccessSrv = m_nSuccessTry = m_nFailSrv = m_nFailTry = 0;
    m_bInitialized = true;
    return true;
}

bool CQorNetURLMgr::Term()
{
    if (!m_bInitialized)
        return false;
    FreeText(m_sSuffix);
    FreeText(m_sCurURL);
    FreeText(m_sFailURL);
    FreeText(m_sSuccessURL);
    m_bInitialized = false;
    return true;
}

bool CQorNetURLMgr::IsDirectHost() const
{
    return strstr(m_sSuffix, QOR_NETURLMGR_DIRECT_HOST_MARKER) != nullptr;
}

// The out buffer must hold the suffix plus 18 bytes. Try 2 on server 3 gives "try2.srv3." and the
// suffix; a direct host ignores both numbers. Numbers out of range write nothing, which GetURL,
// having emptied the buffer, turns into null.
void CQorNetURLMgr::SetURL(char* out, int server, int tryNum)
{
    size_t size = strlen(m_sSuffix) + 18;
    if (IsDirectHost())
        snprintf(out, size, "%s", m_sSuffix);
    else if (server >= 1 && server <= NUM_SERVERS && tryNum >= 1 && tryNum <= NUM_TRIES)
        snprintf(out, size, "try%i.srv%i.%s", tryNum, server, m_sSuffix);
}

// Takes the first two runs of digits: "try2.srv5.host" gives try 2 and server 5. Missing runs, or
// a null url, give 0, and GetURL then falls back on m_nCurSrv.
void CQorNetURLMgr::GetSrvTry(int* server, int* tryNum, const char* url)
{
    int runs[2] = { 0, 0 };
    int run = 0;
    const char* p = url ? url : "";
    while (*p && run < 2) {
        if (*p >= '0' && *p <= '9') {
            int v = 0;
            // A long run of digits is no server or try number: it is held below any real one's
            // range instead of overflowing.
            for (; *p >= '0' && *p <= '9'; ++p)
                v = v > 100000 ? v : v * 10 + (*p - '0');
            runs[run++] = v;
        } else {
            ++p;
        }
    }
    if (tryNum)
        *tryNum = runs[0];
    if (server)
        *server = runs[1];
}

void CQorNetURLMgr::IncrementCurSrv()
{
    m_nCurSrv = m_nCurSrv >= NUM_SERVERS ? 1 : m_nCurSrv + 1;
}

// Picks the address for a first, second or later try, depending on how many previous ones are
// passed. The result lies in m_sCurURL and lasts until the next call or Term. That buffer is
// emptied before the arguments are read, so the caller must pass its own copies of earlier
// results.
const char* CQorNetURLMgr::GetURL(const char* prevURL, const char* prevURL2)
{
    if (!m_bInitialized)
        return nullptr;
    m_sCurURL[0] = 0;
    bool haveSuccess = m_sSuccessURL[0] != 0;
    if (!prevURL) {
        if (haveSuccess && m_nSuccessSrv != 0) {
            snprintf(m_sCurURL, strlen(m_sSuffix) + 18, "%s", m_sSuccessURL);
            return m_sCurURL;
        }
        SetURL(m_sCurURL, m_nCurSrv, 1);
        // Skipping 5 characters passes over "try1.", so the comparison starts at the server part.
        // A recorded failure of "try2.srv3." therefore moves a first try away from server 3.
        if (strlen(m_sCurURL) > 5 && strlen(m_sFailURL) > 5 && strcmp(m_sCurURL + 5, m_sFailURL + 5) == 0) {
            IncrementCurSrv();
            SetURL(m_sCurURL, m_nCurSrv, 1);
        }
    } else if (!prevURL2) {
        // The host that last answered is preferred, unless it is the one just tried.
        if (haveSuccess && strcmp(m_sSuccessURL, prevURL) != 0) {
            snprintf(m_sCurURL, strlen(m_sSuffix) + 18, "%s", m_sSuccessURL);
            return m_sCurURL;
        }
        int server = 0, prevTry = 0;
        GetSrvTry(&server, &prevTry, prevURL);
        if (server == 0)
            server = m_nCurSrv;
        // A recorded failure counts only on the same server. With previous try 1 and failed try 2
        // there, the loop stops at 3.
        int failTry = m_nFailSrv == server ? m_nFailTry : 0;
        int t = 1;
        while (t == prevTry || t == failTry)
            ++t;
        SetURL(m_sCurURL, server, t);
    } else {
        if (haveSuccess && strcmp(m_sSuccessURL, prevURL) != 0 && strcmp(m_sSuccessURL, prevURL2) != 0) {
            snprintf(m_sCurURL, strlen(m_sSuffix) + 18, "%s", m_sSuccessURL);
            return m_sCurURL;
        }
        int try1 = 0, try2 = 0, server = 0;
        GetSrvTry(nullptr, &try1, prevURL);
        GetSrvTry(&server, &try2, prevURL2);
        if (server == 0)
            server = m_nCurSrv;
        int failTry = m_nFailSrv == server ? m_nFailTry : 0;
        int t = 1;
        while (t == try1 || t == try2 || t == failTry)
            ++t;
        // With this server's tries used up, the search moves to the current server at try 1. That
        // one advances only if it is still the exhausted server; otherwise it already points
        // elsewhere.
        if (t > NUM_TRIES) {
            if (m_nCurSrv == server)
                IncrementCurSrv();
            server = m_nCurSrv;
            t = 1;
        }
        SetURL(m_sCurURL, server, t);
    }
    return m_sCurURL[0] ? m_sCurURL : nullptr;
}

// The numbers are parsed from the stored copy, so the text and its pair always belong together.
void CQorNetURLMgr::Record(char* dst, int* server, int* tryNum, const char* url)
{
    snprintf(dst, m_nMaxURLLength, "%s", url);
    GetSrvTry(server, tryNum, dst);
}

void CQorNetURLMgr::Success(const char* url)
{
    if (!m_bInitialized || !url)
        return;
    Record(m_sSuccessURL, &m_nSuccessSrv, &m_nSuccessTry, url);
    // Server and try are compared, not the text. A success wipes a failure of the same pair, and
    // Fail does the reverse, so one pair is not remembered as both.
    if (m_nSuccessSrv == m_nFailSrv && m_nSuccessTry == m_nFailTry) {
        m_sFailURL[0] = 0;
        m_nFailSrv = m_nFailTry = 0;
    }
}

void CQorNetURLMgr::Fail(const char* url)
{
    if (!m_bInitialized || !url)
        return;
    Record(m_sFailURL, &m_nFailSrv, &m_nFailTry, url);
    if (m_nSuccessSrv == m_nFailSrv && m_nSuccessTry == m_nFailTry) {
        m_sSuccessURL[0] = 0;
        m_nSuccessSrv = m_nSuccessTry = 0;
    }
}

// Allocates the suffix alone; the inherited current, fail and success buffers stay null. The base
// versions of GetURL, Success and Fail would use those buffers, so this class must keep its own
// overrides.
bool CQorNetURLMgrFixed::Init(const char* suffix)
{
    if (!suffix || m_bInitialized)
        return false;
    m_sSuffix = CopyText(suffix);
    m_bInitialized = m_sSuffix != nullptr;
    return m_bInitialized;
}

bool CQorNetURLMgrFixed::Term()
{
    if (!m_bInitialized)
        return false;
    FreeText(m_sSuffix);
    m_bInitialized = false;
    return true;
}

// Gives the same address for every try. The pointer is the manager's own suffix and is valid until
// Term.
const char* CQorNetURLMgrFixed::GetURL(const char*, const char*)
{
    return m_bInitialized ? m_sSuffix : nullptr;
}

void CQorNetURLMgrFixed::Success(const char*) { }

void CQorNetURLMgrFixed::Fail(const char*) { }
