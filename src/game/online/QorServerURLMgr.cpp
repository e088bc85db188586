// The legacy score client's host-name generator: primary and secondary names in turn; see the header.
#include "game/online/QorServerURLMgr.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "std/HostRandom.h"

// Starts with no buffers and m_bInitialized false, so getNextURL gives null and Term false until
// Init succeeds.
QorServerURLMgr::QorServerURLMgr()
    : m_bInitialized(false)
    , m_sDomain(nullptr)
    , m_sURL(nullptr)
    , m_nURLSize(0)
    , m_aryTries { 0, 0 }
    , m_aryServers { 0, 0 }
    , m_nCurSet(0)
    , m_nGiven(0)
    , m_aryStopPos { 0, 0 }
    , m_nCurSrv(0)
    , m_nCurSetServers(0)
{
}

QorServerURLMgr::~QorServerURLMgr()
{
    if (m_bInitialized)
        Term();
}

bool QorServerURLMgr::Init(
    const char* domain, int primaryTries, int secondaryTries, int primaryServers, int secondaryServers)
{
    // A second Init is refused until Term. Zero secondary tries is allowed and leaves the primary
    // set alone in use.
    if (m_bInitialized || !domain || primaryTries <= 0 || primaryServers <= 0 || secondaryTries < 0
        || (secondaryTries > 0 && secondaryServers <= 0))
        return false;
    size_t len = strlen(domain);
    if (len > 4096)
        return false;
    m_sDomain = new (std::nothrow) char[len + 1];
    // The 32 spare bytes hold the longest prefix, "secondary" with a ten-digit number, the dot and
    // the closing NUL.
    m_nURLSize = (int)len + 32;
    m_sURL = new (std::nothrow) char[m_nURLSize]();
    if (!m_sDomain || !m_sURL) {
        delete[] m_sDomain;
        delete[] m_sURL;
        m_sDomain = m_sURL = nullptr;
        return false;
    }
    memcpy(m_sDomain, domain, len + 1);
    m_aryTries[0] = primaryTries;
    m_aryTries[1] = secondaryTries;
    m_aryServers[0] = primaryServers;
    m_aryServers[1] = secondaryServers > 0 ? secondaryServers : 0;
    for (int set = 0; set < 2; ++set)
        m_aryStopPos[set]
            = m_aryServers[set] > 0 ? 1 + (int)host::RandomBelow((unsigned)m_aryServers[set]) : 0;
    // m_nCurSrv is the server before the next name, since getNextURL steps on first: with 3
    // servers and a start at 3, the first name is primary1.
    m_nCurSet = 0;
    m_nGiven = 0;
    m_nCurSrv = m_aryStopPos[0];
    m_nCurSetServers = m_aryServers[0];
    m_bInitialized = true;
    return true;
}

const char* QorServerURLMgr::getNextURL()
{
    if (!m_bInitialized)
        return nullptr;
    // The turn ends before a name is given, not after. With 2 primary tries on 3 servers, 1
    // secondary try on 2, and starts at 3 and 1, the names run primary1, primary2, secondary2,
    // primary3, primary1, secondary1.
    if (m_nGiven >= m_aryTries[m_nCurSet]) {
        m_nGiven = 0;
        int other = 1 - m_nCurSet;
        // A set that gives no names is never switched to.
        if (m_aryTries[other] > 0) {
            m_aryStopPos[m_nCurSet] = m_nCurSrv;
            m_nCurSet = other;
            m_nCurSrv = m_aryStopPos[other];
            m_nCurSetServers = m_aryServers[other];
        }
    }
    ++m_nGiven;
    m_nCurSrv = m_nCurSrv >= m_nCurSetServers ? 1 : m_nCurSrv + 1;
    snprintf(m_sURL, m_nURLSize, m_nCurSet == 0 ? "primary%i.%s" : "secondary%i.%s", m_nCurSrv, m_sDomain);
    return m_sURL;
}

// Frees the name buffer too, so a pointer from getNextURL is dead afterwards; Init may then be
// called again.
bool QorServerURLMgr::Term()
{
    if (!m_bInitialized)
        return false;
    delete[] m_sDomain;
    delete[] m_sURL;
    m_sDomain = m_sURL = nullptr;
    m_bInitialized = false;
    return true;
}
