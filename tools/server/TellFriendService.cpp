// Tell a friend: the check step names the host that takes the send step (this server unless the
// host set another), and the send step records each friend's address for the host's own mailer. The
// server sends no mail itself.
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"

namespace {

void Check(CServerApp* app, const CServerForm&, CServerReply* reply)
{
    // The game reads the host from byte 27: "retval=ok&check=ok&" and an eight-character key.
    reply->Ok("&check=ok&mailsrv=" + app->Settings().m_sMailHost);
}

void Send(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string &name = form.Get("name"), &from = form.Get("fromemail");
    if (!ServerTextOk(name, 98) || !ServerEmailOk(from)) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        reply->Error("internal", 500);
        return;
    }
    int sent = 0;
    bool ok = true;
    for (int k = 1; k <= 4 && ok; ++k) {
        const std::string& to = form.Get("toemail" + std::to_string(k));
        if (!ServerEmailOk(to))
            continue;
        CServerStmt ins(db, "INSERT INTO tellfriend (fromname, fromemail, toemail, installguid, created) "
                            "VALUES (?, ?, ?, ?, ?)");
        ins.Bind(1, name).Bind(2, from).Bind(3, to).Bind(4, form.Get("installguid")).Bind(5, (int64_t)ServerNow());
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
    reply->Ok("&sentmail=" + std::to_string(sent));
}

} // namespace

bool RegisterTellFriendService(CServerApp* app)
{
    if (!app->Db().Exec("CREATE TABLE IF NOT EXISTS tellfriend (id INTEGER PRIMARY KEY, fromname TEXT, "
                        "fromemail TEXT, toemail TEXT, installguid TEXT, created INTEGER)"))
        return false;
    CServiceTable& t = app->Table();
    return t.Register(SERVER_PATH_TELLFRIEND, "check", [app](const CServerForm& f, CServerReply* r) { Check(app, f, r); })
        && t.Register(SERVER_PATH_TELLFRIEND, "tellfriend",
            [app](const CServerForm& f, CServerReply* r) { Send(app, f, r); });
}
