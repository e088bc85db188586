// The [servers] keys are rows: each names its buffer, the service it belongs to and whether a
// missing key keeps the value the game started with. The post reads the row's travel and the route's
// additions, and nothing else.
#include "game/online/Service.h"

#include <cstddef>
#include <cstring>
#include <strings.h>

#include "game/kit/ScoreContext.h"
#include "game/kit/UtilsPrefs.h"
#include "game/online/PartyComm.h"
#include "game/online/PhraseServer.h"
#include "game/online/QorServerPost.h"

char g_sTellFriendServerHost[256] = "";
char g_sImageGridServerBase[256] = "localhost";

namespace {

struct ServerKey {
    const char* sKey;
    const char* sService; // the WIRE_HOST_ key of the service it belongs to
    char* sValue;
    int nSize;
    bool bKeepWhenMissing;
};

const ServerKey kServerKeys[] = {
    { WIRE_HOST_HIGHSCORE, WIRE_HOST_HIGHSCORE, g_sHighScoreServerBase, sizeof(g_sHighScoreServerBase),
        true },
    { WIRE_HOST_IMAGEGRID, WIRE_HOST_IMAGEGRID, g_sImageGridServerBase, sizeof(g_sImageGridServerBase),
        true },
    { WIRE_HOST_MULTIGAME, WIRE_HOST_MULTIGAME, g_sPartyServerHost, sizeof(g_sPartyServerHost), true },
    { WIRE_HOST_TELLFRIEND, WIRE_HOST_TELLFRIEND, g_sTellFriendServerHost, sizeof(g_sTellFriendServerHost),
        false },
    { WIRE_HOST_PHRASES, WIRE_HOST_PHRASES, g_sPhraseServerHost, sizeof(g_sPhraseServerHost), false },
    { "phrasegetpassword", WIRE_HOST_PHRASES, g_sPhraseGetPassword, sizeof(g_sPhraseGetPassword), false },
    { "phrasesubmitpassword", WIRE_HOST_PHRASES, g_sPhraseSubmitPassword, sizeof(g_sPhraseSubmitPassword),
        false },
};

} // namespace

void Service_LoadHosts(const char* service)
{
    for (const ServerKey& row : kServerKeys)
        if (!service || strcasecmp(service, row.sService) == 0)
            CopyQorInfoString(
                row.sValue, row.nSize, "servers", row.sKey, row.bKeepWhenMissing ? row.sValue : "");
}

const char* Service_Host(const char* key)
{
    for (const ServerKey& row : kServerKeys)
        if (key && strcasecmp(key, row.sKey) == 0)
            return row.sValue;
    return nullptr;
}

bool Service_Post(const WireEndpoint& endpoint, const void* data, unsigned long length, char* reply,
    int replySize, CQorServerPostTracker** tracker, const ServiceRoute& route)
{
    CQorServerPost* queue = route.pQueue ? route.pQueue : &g_QorServerPost;
    const char* host = route.sHost ? route.sHost : Service_Host(endpoint.sHostKey);
    const char* path = route.sPath                    ? route.sPath
        : (endpoint.nFlags & WIRE_POST_RELATIVE_PATH) ? WIRE_RELATIVE(endpoint.sPath)
                                                      : endpoint.sPath;
    unsigned flags = (endpoint.nFlags | route.nFlags) & ~WIRE_POST_RELATIVE_PATH;
    return queue->PostBin(host, path, data, length, flags, reply, replySize, tracker, 0,
        endpoint.nTimeoutSeconds, endpoint.nTries, endpoint.nTryGapSeconds);
}

bool Service_Post(const WireEndpoint& endpoint, const char* form, char* reply, int replySize,
    CQorServerPostTracker** tracker, const ServiceRoute& route)
{
    // The form travels with its closing NUL, as the queue's text posts always have.
    if (!form || !*form)
        return false;
    return Service_Post(endpoint, form, strlen(form) + 1, reply, replySize, tracker, route);
}
