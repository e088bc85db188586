// The list of services. A new service adds its Register call here.
#include "ServerServices.h"

#include "ServerDb.h"
#include "ServerStore.h"

bool RegisterServerServices(CServerApp* app, CServerDb& db)
{
    // The tables are made in one transaction, and on a PostgreSQL database under a lock, so servers
    // that start together on one database do not make them twice.
    // A read-only store is taken as it is.
    bool change = !db.IsReadOnly();
    if (change && !db.Begin())
        return false;
    bool ok = (!db.IsPostgres() || db.Exec("SELECT pg_advisory_xact_lock(8127)")) && ServerStoreSchema(db)
        && RegisterPhraseService(app) && RegisterLeaderboardService(app) && RegisterIdentityService(app)
        && RegisterTellFriendService(app) && RegisterEmailCaptureService(app) && PartySchema(db);
    // The tables with a cap on their rows (see ServerStore.h).
    for (const char* table : { "players", "mail_outbox", "tellfriend", "newsletter", "phrase_submissions" })
        ok = ok && ServerStoreCounted(db, table);
    if (!ok) {
        if (change)
            db.Rollback();
        return false;
    }
    return (!change || db.Commit()) && RegisterPartyService(app);
}
