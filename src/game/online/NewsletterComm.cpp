// The sign-up's reply is not read: the queue keeps the request until a try ends and then lets it go.
#include "game/online/NewsletterComm.h"

#include "game/kit/GameMgrOptions.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/Service.h"
#include "std/QorStrings.h"

bool Newsletter_Post(const char* email)
{
    if (!email || !*email)
        return false;
    // The address is a form value: escaped, so an "&" or "=" in it cannot add a field.
    char escaped[4 * sizeof(g_sEmail) + 1];
    if (QorEncodeSpecialHTTPChars(email, escaped, sizeof(escaped)) != 1)
        return false;
    char text[512];
    FormatWithOneString(text, sizeof(text), g_sEmailPostString, escaped);
    ServiceRoute route;
    route.sHost = g_sEmailServer;
    route.sPath = g_sEmailFile;
    return Service_Post(
        g_bRedundantEmailPost ? kWireAddEmailRedundant : kWireAddEmail, text, nullptr, 0, nullptr, route);
}
