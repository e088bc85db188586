// The reply is judged by its head only: anything but the row's good reply is a failure, never read as
// an answer.
#include "game/online/ExampleComm.h"

#include <cstdio>
#include <cstring>

#include "core/web/WebWire.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"

bool CExampleComm::Start(const char* id)
{
    Cancel();
    m_bValid = false;
    if (!id || !*id)
        return false;
    // Every value a player or a server gave is escaped, so it cannot add a field.
    char escaped[4 * WIRE_PLAYER_NAME_MAX + 1];
    if (QorEncodeSpecialHTTPChars(id, escaped, sizeof(escaped)) != 1)
        return false;
    char form[sizeof(escaped) + 64];
    int n = snprintf(
        form, sizeof(form), WIRE_FIELD_ACTION "=" WIRE_ACTION_VALIDATECRC "&" WIRE_FIELD_ID "=%s", escaped);
    if (n < 0 || n >= (int)sizeof(form))
        return false;
    memset(m_sReply, 0, sizeof(m_sReply));
    if (!Service_Post(kWireValidateCRC, form, m_sReply, sizeof(m_sReply), &m_pTracker)) {
        m_pTracker = nullptr;
        return false;
    }
    m_nStatus = EXAMPLECOMM_WAITING;
    return true;
}

ExampleCommStatus CExampleComm::Update()
{
    if (m_nStatus != EXAMPLECOMM_WAITING)
        return m_nStatus;
    int state = g_QorServerPost.GetState(m_pTracker);
    if (state == QORSERVERPOST_STATE_WAITING)
        return m_nStatus;
    g_QorServerPost.ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    const char head[] = WIRE_REPLY_OK "&" WIRE_FIELD_VALID "=";
    if (state != QORSERVERPOST_STATE_COMPLETED || strncmp(m_sReply, head, WIRE_HEAD_LEN(head)) != 0) {
        m_nStatus = EXAMPLECOMM_FAILED;
        return m_nStatus;
    }
    m_bValid = strcmp(m_sReply + WIRE_HEAD_LEN(head), WIRE_TRUE) == 0;
    m_nStatus = EXAMPLECOMM_DONE;
    return m_nStatus;
}

void CExampleComm::Cancel()
{
    if (m_pTracker) {
        g_QorServerPost.Cancel(m_pTracker);
        g_QorServerPost.ReleaseTracker(m_pTracker);
        m_pTracker = nullptr;
    }
    m_nStatus = EXAMPLECOMM_NONE;
}
