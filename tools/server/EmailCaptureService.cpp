// The newsletter sign-up: one address a request, kept once.
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"

namespace {

// Stores a newsletter address in a table made at registration, where the handler is also bound to
// its path and action. An address that passes the check is inserted inside a transaction.
void AddEmail(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& email = form.Get("email");
    if (!ServerEmailOk(email)) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        reply->Error("internal", 500);
        return;
    }
    // The address is the primary key, so a repeat is ignored: the first row keeps its game and
    // time, and the reply is still "ok".
    CServerStmt ins(db, "INSERT OR IGNORE INTO newsletter (email, game, created) VALUES (?, ?, ?)");
    ins.Bind(1, email).Bind(2, form.Get("game")).Bind(3, (int64_t)ServerNow());
    if (!ins.Run()) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    reply->m_sBody = "ok";
}

} // namespace

bool RegisterEmailCaptureService(CServerApp* app)
{
    if (!app->Db().Exec("CREATE TABLE IF NOT EXISTS newsletter (email TEXT PRIMARY KEY, game TEXT, created INTEGER)"))
        return false;
    return app->Table().Register(
        SERVER_PATH_EMAIL, "addemail", [app](const CServerForm& f, CServerReply* r) { AddEmail(app, f, r); });
}
