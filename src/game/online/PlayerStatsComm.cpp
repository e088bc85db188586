// The player-statistics request: the form, the request in flight and the record read from the reply.
#include "game/online/PlayerStatsComm.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "game/kit/GameMgrOptions.h"
#include "game/online/PartyComm.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorMultiClient.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "core/web/WebWire.h"
#include "std/QorSystem.h"

namespace {

// Asks the party server for one player's statistics and keeps the answer as a fixed-size record.
// Init must succeed first, as it makes the queue and the reply buffer that the other calls work
// with. Get posts the form, GetStatus polls the post's tracker, and a completed reply is unpacked
// into m_Data, which GetData hands out. The tracker is held after completion until the next Get,
// Cancel or Term gives it back. GetSynchronus runs the same path in a blocking loop.
const int kReplyHead = (int)WIRE_HEAD_LEN(WIRE_REPLY_OK "&" WIRE_FIELD_DATA "=");

} // namespace

CPlayerStatsComm::CPlayerStatsComm()
    : m_pPost(nullptr)
    , m_pTracker(nullptr)
    , m_bInGet(false)
    , m_bInitialized(false)
    , m_pReply(nullptr)
{
    memset(&m_Data, 0, sizeof(m_Data));
}

CPlayerStatsComm::~CPlayerStatsComm()
{
    Term();
}

bool CPlayerStatsComm::Init()
{
    if (m_bInitialized)
        Term();
    m_pPost = new (std::nothrow) CQorServerPost;
    m_pReply = new (std::nothrow) char[REPLY_SIZE];
    if (!m_pPost || !m_pReply || !m_pPost->Init()) {
        delete m_pPost;
        delete[] m_pReply;
        m_pPost = nullptr;
        m_pReply = nullptr;
        return false;
    }
    memset(m_pReply, 0, REPLY_SIZE);
    m_bInGet = false;
    m_bInitialized = true;
    return true;
}

void CPlayerStatsComm::Term()
{
    if (!m_bInitialized)
        return;
    if (m_pTracker)
        m_pPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    // The queue is shut down before the reply buffer is freed, since a post still in flight has
    // that buffer as its target.
    m_pPost->Term();
    delete m_pPost;
    m_pPost = nullptr;
    delete[] m_pReply;
    m_pReply = nullptr;
    m_bInGet = false;
    m_bInitialized = false;
}

bool CPlayerStatsComm::Get(const char* playerId)
{
    if (!m_bInitialized || !playerId || !*playerId)
        return false;
    // One tracker and one reply buffer serve a single request, so the earlier one is dropped
    // before the buffer is cleared for the next.
    if (m_bInGet) {
        Cancel();
    }
    char* id = QorEncodeSpecialHTTPChars(playerId);
    char* guid = QorEncodeSpecialHTTPChars(g_sAppGuid);
    char request[512];
    // snprintf returns the length the whole form needs, so a form of 512 characters or more is
    // refused instead of being sent cut short; 511 still fit with the terminator. A null from
    // either encoder is refused the same way.
    bool fits = id && guid
        && snprintf(request, sizeof(request),
               WIRE_FIELD_ACTION "=" WIRE_ACTION_GETSTATS "&" WIRE_FIELD_ID "=%s&" WIRE_FIELD_INSTALLGUID
                                 "=%s",
               id, guid)
            < (int)sizeof(request);
    delete[] id;
    delete[] guid;
    if (!fits)
        return false;
    memset(m_pReply, 0, REPLY_SIZE);
    ServiceRoute route;
    route.pQueue = m_pPost;
    if (!Service_Post(kWireGetStats, request, m_pReply, REPLY_SIZE, &m_pTracker, route))
        return false;
    m_bInGet = true;
    return true;
}

void CPlayerStatsComm::Cancel()
{
    if (!m_bInitialized || !m_pTracker)
        return;
    // Only a post still in progress (state 1) is cancelled; a finished one just has its tracker
    // given back.
    if (m_pPost->GetState(m_pTracker) == 1)
        m_pPost->Cancel(m_pTracker);
    m_pPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    m_bInGet = false;
}

int CPlayerStatsComm::GetStatus()
{
    if (!m_bInitialized || !m_bInGet || !m_pTracker)
        return PLAYERSTATSCOMM_NONE;
    int st = m_pPost->GetState(m_pTracker);
    if (st == 1)
        return PLAYERSTATSCOMM_WAITING;
    if (st != 2)
        return PLAYERSTATSCOMM_ERROR;
    FillFromReply();
    return PLAYERSTATSCOMM_COMPLETED;
}

void CPlayerStatsComm::FillFromReply()
{
    // The record is bytes: read by the count the queue received, never up to a NUL.
    int bytes = m_pPost->GetNumBytesRead(m_pTracker);
    if (bytes > REPLY_SIZE - 1)
        bytes = REPLY_SIZE - 1;
    // The record starts right after the reply head. A reply no longer than the head gives zero or
    // less here, and the parser is then handed an empty record.
    int length = bytes - kReplyHead;
    if (length > 2042)
        length = 2042;
    QorMultiClient_Server_Joined_Data d;
    d.Get((const unsigned char*)m_pReply + kReplyHead, length > 0 ? length : 0);
    memset(&m_Data, 0, sizeof(m_Data));
    snprintf(m_Data.sName, sizeof(m_Data.sName), "%s", d.m_sName ? d.m_sName : "");
    m_Data.nAvatarIndex = d.m_nAvatarIndex;
    m_Data.nRoundsPlayed = d.m_nRoundsPlayed;
    m_Data.nValue1 = d.m_nValue1;
    m_Data.nValue2 = d.m_nValue2;
    m_Data.nBestWords = d.GetMedal(0);
    m_Data.nMostPoints = d.GetMedal(1);
    m_Data.nPhraseLetters = d.GetMedal(2);
    m_Data.nMostWords = d.GetMedal(3);
    m_Data.nScore = d.m_nScore;
}

const PlayerStatsRecord_struct* CPlayerStatsComm::GetSynchronus(const char* playerId, int timeoutMs)
{
    if (!Get(playerId))
        return nullptr;
    int64_t start = Qor_GetSystemTime_MS();
    int st;
    while ((st = GetStatus()) == PLAYERSTATSCOMM_WAITING) {
        // With timeoutMs 500, the first poll that finds more than 500 ms gone cancels the request,
        // so the queue is not left working on it.
        if (Qor_GetSystemTime_MS() - start > timeoutMs) {
            Cancel();
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return st == PLAYERSTATSCOMM_COMPLETED ? GetData() : nullptr;
}
