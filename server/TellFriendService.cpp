// Tell a friend: the check step names the host that takes the send step (this server unless the
// host set another), and the send step records each friend's address for the host's own mailer. The
// server sends no mail itself. Each sender address, each player (its install) and each network
// address the requests come from may send a few times a day; the rows wait for the mailer a few days,
// up to the store's cap of mail.
#include <set>

#include "IdentityService.h"
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"

namespace {

void Check(CServerApp* app, const CServerForm&, CServerReply* reply)
{
    // The game reads the host from byte 27: "retval=ok&check=ok&" and an eight-character key.
    reply->Ok(
        "&" WIRE_FIELD_CHECK "=" WIRE_RETVAL_OK "&" WIRE_FIELD_MAILSRV "=" + app->Settings().m_sMailHost);
}

void Send(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string &name = form.Get(WIRE_FIELD_NAME), &from = form.Get(WIRE_FIELD_FROMEMAIL);
    if (!ServerTextOk(name, WIRE_TELLFRIEND_NAME_MAX) || !ServerEmailOk(from)
        || !ServerShortFieldOk(form.Get(WIRE_FIELD_INSTALLGUID))) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        ServerStoreBeginFailed(db, reply);
        return;
    }
    const ServerLimits& lim = ServerStoreLimits();
    const std::string& install = form.Get(WIRE_FIELD_INSTALLGUID);
    // The game always names its install, so sends that name none share one allowance.
    bool failed = false;
    bool allowed = IdentityMayMail(
        db, { "tellfriend", "tell-from:", "tell-by:", lim.m_nTellsPerDay, true }, form.Client(), from, install, &failed);
    if (!allowed) {
        db.Rollback();
        reply->Error(failed ? "internal" : "toomany", failed ? 500 : 200);
        return;
    }
    int sent = 0;
    bool ok = true;
    std::set<std::string> told;
    for (int k = 1; k <= WIRE_TELLFRIEND_FRIENDS && ok; ++k) {
        const std::string& to = form.Get(WIRE_FIELD_TOEMAIL + std::to_string(k));
        // A friend named twice in one send gets one mail.
        if (!ServerEmailOk(to) || !told.insert(ServerStoreFold(to)).second)
            continue;
        if (!ServerStoreTake(db, "tellfriend", lim.m_nMaxMail, 1, &failed)) {
            ok = !failed;
            break;
        }
        CServerStmt ins(db, "INSERT INTO tellfriend (fromname, fromemail, toemail, installguid, created) "
                            "VALUES (?, ?, ?, ?, ?)");
        ins.Bind(1, name).Bind(2, from).Bind(3, to).Bind(4, install).Bind(5, (int64_t)ServerNow());
        ok = ins.Run();
        sent += ok;
    }
    if (!ok) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    // The game reads the count from byte 19: "retval=ok&" and a nine-character key.
    reply->Ok("&" WIRE_FIELD_SENTMAIL "=" + std::to_string(sent));
}

} // namespace

bool RegisterTellFriendService(CServerApp* app)
{
    if (!app->Db().Schema("CREATE TABLE IF NOT EXISTS tellfriend (id {id}, fromname TEXT, "
                          "fromemail TEXT, toemail TEXT, installguid TEXT, created BIGINT)")
        || !app->Db().Schema("CREATE INDEX IF NOT EXISTS tellfriend_by_age ON tellfriend (created)"))
        return false;
    CServiceTable& t = app->Table();
    return t.Register(WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND_CHECK, [app](const CServerForm& f, CServerReply* r) { Check(app, f, r); })
        && t.Register(WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND,
            [app](const CServerForm& f, CServerReply* r) { Send(app, f, r); });
}
