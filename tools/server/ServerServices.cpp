// The list of services. A new service adds its Register call here.
#include "ServerServices.h"

bool RegisterServerServices(CServerApp* app)
{
    return RegisterPhraseService(app) && RegisterLeaderboardService(app) && RegisterIdentityService(app)
        && RegisterTellFriendService(app) && RegisterEmailCaptureService(app) && RegisterPartyService(app);
}
