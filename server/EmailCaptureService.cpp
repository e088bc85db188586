// The newsletter sign-up: one address a request, kept once, up to the store's cap.
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"

namespace {

// The insert, the write allowance and the count against the cap share one transaction, so a
// refusal at a later step takes the new row back too. An address already stored changes no row,
// skips both checks and still gets the plain ok.
void AddEmail(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& email = form.Get(WIRE_FIELD_EMAIL);
    if (!ServerEmailOk(email) || !ServerShortFieldOk(form.Get(WIRE_FIELD_GAME))) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        ServerStoreBeginFailed(db, reply);
        return;
    }
    // The email is the primary key, so a second sign-up is no error and leaves the first row's
    // game and time as they were.
    CServerStmt ins(db, "INSERT INTO newsletter (email, game, created) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    ins.Bind(1, email).Bind(2, form.Get(WIRE_FIELD_GAME)).Bind(3, (int64_t)ServerNow());
    if (!ins.Run()) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    bool failed = false;
    if (ins.Changes() == 1 && !ServerStoreAllowWrite(db, "newsletter", form.Client(), &failed)) {
        db.Rollback();
        // A store error goes out as "internal" with 500; a mere refusal keeps status 200 and is
        // told by its word.
        reply->Error(failed ? "internal" : "toomany", failed ? 500 : 200);
        return;
    }
    if (ins.Changes() == 1 && !ServerStoreTake(db, "newsletter", ServerStoreLimits().m_nMaxNewsletter, 1, &failed)) {
        db.Rollback();
        reply->Error(failed ? "internal" : "full", failed ? 500 : 200);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    reply->m_sBody = WIRE_RETVAL_OK; // the newsletter form takes a bare "ok"
}

} // namespace

bool RegisterEmailCaptureService(CServerApp* app)
{
    // The table has to exist before the action can be reached, so a failed schema registers
    // nothing.
    if (!app->Db().Schema("CREATE TABLE IF NOT EXISTS newsletter (email TEXT PRIMARY KEY, game TEXT, created BIGINT)"))
        return false;
    return app->Table().Register(
        WIRE_PATH_EMAIL, WIRE_ACTION_ADDEMAIL, [app](const CServerForm& f, CServerReply* r) { AddEmail(app, f, r); });
}
