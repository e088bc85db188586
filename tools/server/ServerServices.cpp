// The list of services. A new service adds its Register call here.
#include "ServerServices.h"

#include "ServerApp.h"
#include "ServerStore.h"

bool RegisterServerServices(CServerApp* app)
{
    if (!ServerStoreSchema(app->Db()) || !RegisterPhraseService(app) || !RegisterLeaderboardService(app)
        || !RegisterIdentityService(app) || !RegisterTellFriendService(app) || !RegisterEmailCaptureService(app))
        return false;
    // The tables with a cap on their rows (see ServerStore.h).
    for (const char* table : { "players", "mail_outbox", "tellfriend", "newsletter", "phrase_submissions" })
        if (!ServerStoreCounted(app->Db(), table))
            return false;
    return RegisterPartyService(app);
}
