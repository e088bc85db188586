// Player IDs: "generateid" issues a new one, "associateemail" ties an address and a name to one,
// "recoverbyemail" records a mail of the IDs tied to an address (the server never sends mail; the
// host's own mailer may read the outbox), "validatecrc" says whether an ID is one this server issued,
// and "getstats" answers a player's lifetime party statistics as the party protocol's player record.
// An ID is its player's secret, with the install it was issued to: changing its address or name takes
// both (an ID issued without an install is never changed), and the IDs go out only in the recovery mail to the address they are tied to. Recovery answers
// alike whether or not it knows the address, and each address, each install and each network address
// the requests come from may ask a few times a day.
// An ID is 12 random upper-case hex digits and a 4-digit check of them.
#include <stdio.h>
#include <string.h>
#include <vector>

#include "IdentityService.h"
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerRandom.h"
#include "ServerServices.h"
#include "ServerStore.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

unsigned Crc16(const std::string& text)
{
    unsigned crc = 0xFFFF;
    for (unsigned char c : text) {
        crc ^= (unsigned)c << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

std::string Check(const std::string& body)
{
    unsigned crc = Crc16(body);
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(crc >> shift) & 15];
    return out;
}

bool NewId(std::string* out)
{
    unsigned char bytes[6];
    if (!lexserver::ServerRandomBytes(bytes, sizeof(bytes)))
        return false;
    std::string body;
    for (unsigned char b : bytes) {
        body += kHex[b >> 4];
        body += kHex[b & 15];
    }
    *out = body + Check(body);
    return true;
}

bool PlayerExists(CServerDb& db, const std::string& id)
{
    CServerStmt s(db, "SELECT 1 FROM players WHERE qorid = ?");
    s.Bind(1, id);
    return s.Step();
}

void PutInt32(std::string* out, int64_t v)
{
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i)
        *out += (char)((u >> (8 * i)) & 0xFF);
}

void PutInt64(std::string* out, int64_t v)
{
    uint64_t u = (uint64_t)v;
    for (int i = 0; i < 8; ++i)
        *out += (char)((u >> (8 * i)) & 0xFF);
}

void GenerateId(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    if (!ServerShortFieldOk(form.Get(WIRE_FIELD_INSTALLGUID))) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        ServerStoreBeginFailed(db, reply);
        return;
    }
    std::string id;
    bool ok = false;
    for (int tries = 0; tries < 8 && !ok; ++tries) {
        if (!NewId(&id))
            break;
        CServerStmt ins(db, "INSERT INTO players (qorid, installguid, created) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
        ins.Bind(1, id).Bind(2, form.Get(WIRE_FIELD_INSTALLGUID)).Bind(3, (int64_t)ServerNow());
        ok = ins.Run() && ins.Changes() == 1;
    }
    if (!ok) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    bool failed = false;
    if (!ServerStoreAllowWrite(db, "ids", form.Client(), &failed)) {
        db.Rollback();
        reply->Error(failed ? "internal" : "toomany", failed ? 500 : 200);
        return;
    }
    if (!ServerStoreTake(db, "players", ServerStoreLimits().m_nMaxPlayers, 1, &failed)) {
        db.Rollback();
        reply->Error(failed ? "internal" : "full", failed ? 500 : 200);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    // The ID runs to the end of the reply, so nothing may follow it.
    reply->Ok("&" WIRE_FIELD_DATA "=" + id);
}

void AssociateEmail(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string &id = form.Get(WIRE_FIELD_ID), &email = form.Get(WIRE_FIELD_EMAIL),
                      &name = form.Get(WIRE_FIELD_NAME);
    if (!IdentityIdWellFormed(id) || !ServerEmailOk(email) || !ServerTextOk(name, WIRE_PLAYER_NAME_MAX)) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        ServerStoreBeginFailed(db, reply);
        return;
    }
    // The install the ID was issued to must ask. An ID issued without one has nothing that proves who
    // holds it (its ID may be known to others), so its address and name are not changed at all.
    CServerStmt who(db, "SELECT COALESCE(installguid, '') FROM players WHERE qorid = ?");
    who.Bind(1, id);
    const std::string& install = form.Get(WIRE_FIELD_INSTALLGUID);
    bool known = who.Step();
    std::string holder = known ? who.Text(0) : std::string();
    if (!known || holder.empty() || !ServerSecretsEqual(install, holder) || !ServerShortFieldOk(install)) {
        db.Rollback();
        reply->Error(who.Failed() ? "internal" : "unknownid", who.Failed() ? 500 : 200);
        return;
    }
    CServerStmt up(db, "UPDATE players SET email = ?, name = ?, installguid = ? WHERE qorid = ?");
    up.Bind(1, email).Bind(2, name).Bind(3, install).Bind(4, id);
    if (!up.Run() || up.Changes() != 1) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    reply->Ok();
}

void RecoverByEmail(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& email = form.Get(WIRE_FIELD_EMAIL);
    if (!ServerEmailOk(email) || !ServerShortFieldOk(form.Get(WIRE_FIELD_INSTALLGUID))) {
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
    // A store that fails says so (the same answer for every address holds only for a store that works).
    bool failed = false;
    bool allowed = IdentityMayMail(db, { "mail_outbox", "recover-to:", "recover-by:", lim.m_nRecoveriesPerDay, false },
        form.Client(), email, install, &failed);
    std::string ids;
    bool ok = !failed;
    if (allowed) {
        CServerStmt s(db, "SELECT qorid, name FROM players WHERE email = ? ORDER BY created");
        s.Bind(1, email);
        while (s.Step())
            ids += s.Text(0) + " " + s.Text(1) + "\n";
        ok = !s.Failed();
    }
    // A full outbox keeps what waits in it; the mail is not written, and the answer is the same.
    if (ok && !ids.empty()) {
        if (ServerStoreTake(db, "mail_outbox", lim.m_nMaxMail, 1, &failed)) {
            CServerStmt ins(db, "INSERT INTO mail_outbox (kind, address, body, created) VALUES ('recovery', ?, ?, ?)");
            ins.Bind(1, email).Bind(2, ids).Bind(3, (int64_t)ServerNow());
            ok = ins.Run();
        } else
            ok = !failed;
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
    // The same answer for an address with IDs, one without and one that asked too often: the reply
    // never tells whether an address is registered.
    reply->Ok("&" WIRE_FIELD_SENDOK "=" WIRE_TRUE);
}

void ValidateId(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& id = form.Get(WIRE_FIELD_ID);
    bool valid = IdentityIdWellFormed(id) && PlayerExists(app->Db(), id);
    reply->Ok(valid ? "&" WIRE_FIELD_VALID "=" WIRE_TRUE : "&" WIRE_FIELD_VALID "=" WIRE_FALSE);
}

void GetStats(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& id = form.Get(WIRE_FIELD_ID);
    if (!IdentityIdWellFormed(id)) {
        reply->Error("badvalues");
        return;
    }
    CServerDb& db = app->Db();
    // The record's last number is the player's place in the order of issue.
    std::string sql = std::string("SELECT COALESCE(st.name, p.name, ''), COALESCE(st.avatar, 0), COALESCE(st.rounds, 0), "
                                  "COALESCE(st.spare1, 0), COALESCE(st.spare2, 0), COALESCE(st.medal_bestword, 0), "
                                  "COALESCE(st.medal_mostpoints, 0), COALESCE(st.medal_phraseletters, 0), "
                                  "COALESCE(st.medal_mostwords, 0), COALESCE(st.score, 0), ")
        + (db.IsPostgres() ? "p.num" : "p.rowid")
        + " FROM players p LEFT JOIN player_stats st ON st.qorid = p.qorid WHERE p.qorid = ?";
    CServerStmt s(db, sql.c_str());
    s.Bind(1, id);
    if (!s.Step()) {
        reply->Error(s.Failed() ? "internal" : "unknownid", s.Failed() ? 500 : 200);
        return;
    }
    std::string record;
    PutInt32(&record, 0);
    std::string name = s.Text(0).substr(0, WIRE_PLAYER_NAME_MAX);
    record += name;
    record += '\0';
    for (int c = 1; c <= 4; ++c)
        PutInt32(&record, s.Int(c));
    PutInt32(&record, 4);
    for (int c = 5; c <= 8; ++c)
        PutInt32(&record, s.Int(c));
    PutInt64(&record, s.Int(9));
    PutInt32(&record, 0);
    PutInt64(&record, s.Int(10));
    // The record is bytes: the reply goes out unscrambled, and the game reads it from byte 15.
    reply->Ok("&" WIRE_FIELD_DATA "=");
    reply->m_sBody += record;
    reply->m_bPlain = true;
}

} // namespace

bool IdentityIdWellFormed(const std::string& id)
{
    if (id.size() != 16)
        return false;
    for (char c : id)
        if (!strchr(kHex, c) || c == 0)
            return false;
    return Check(id.substr(0, 12)) == id.substr(12);
}

bool IdentityHoldsId(CServerDb& db, const std::string& id, const std::string& install, bool* failed)
{
    *failed = false;
    if (install.empty() || !ServerShortFieldOk(install))
        return false;
    CServerStmt s(db, "SELECT COALESCE(installguid, '') FROM players WHERE qorid = ?");
    s.Bind(1, id);
    bool found = s.Step();
    *failed = s.Failed();
    return found && ServerSecretsEqual(install, s.Text(0));
}

bool IdentityHoldsEmail(CServerDb& db, const std::string& email, const std::string& install, bool* failed)
{
    *failed = false;
    if (install.empty() || !ServerShortFieldOk(install))
        return false;
    CServerStmt s(db, "SELECT COALESCE(installguid, '') FROM players WHERE email = ?");
    s.Bind(1, email);
    bool holds = false;
    while (s.Step())
        holds = ServerSecretsEqual(install, s.Text(0)) || holds;
    *failed = s.Failed();
    return holds && !*failed;
}

bool IdentityMayMail(CServerDb& db, const IdentityMailRule& rule, const std::string& client,
    const std::string& address, const std::string& install, bool* failed)
{
    *failed = !ServerStoreExpireMail(db, rule.table);
    bool owner = !*failed && IdentityHoldsEmail(db, address, install, failed);
    return !*failed
        && (client.empty()
            || ServerStoreAllow(db, "mail-client:" + ServerStoreClientKey(client), ServerStoreLimits().m_nMailPerClient,
                failed))
        && (owner || ServerStoreAllow(db, rule.addressKey + ServerStoreFold(address), rule.perDay, failed))
        && ((install.empty() && !rule.countNoInstall) || ServerStoreAllow(db, rule.installKey + install, rule.perDay, failed));
}

bool RegisterIdentityService(CServerApp* app)
{
    CServerDb& db = app->Db();
    // PostgreSQL has no row numbers of its own: its players carry one.
    if (!db.Schema(std::string("CREATE TABLE IF NOT EXISTS players (qorid TEXT PRIMARY KEY, installguid TEXT, "
                               "email TEXT, name TEXT, created BIGINT")
            + (db.IsPostgres() ? ", num BIGSERIAL)" : ")"))
        || !db.Schema("CREATE INDEX IF NOT EXISTS players_by_email ON players (email)")
        || !db.Schema("CREATE TABLE IF NOT EXISTS player_stats (qorid TEXT PRIMARY KEY REFERENCES players (qorid), "
                      "name TEXT, avatar BIGINT, rounds BIGINT, spare1 BIGINT, spare2 BIGINT, "
                      "medal_bestword BIGINT, medal_mostpoints BIGINT, medal_phraseletters BIGINT, "
                      "medal_mostwords BIGINT, score BIGINT)")
        || !db.Schema("CREATE TABLE IF NOT EXISTS mail_outbox (id {id}, kind TEXT, address TEXT, "
                      "body TEXT, created BIGINT)")
        || !db.Schema("CREATE INDEX IF NOT EXISTS mail_outbox_by_age ON mail_outbox (created)"))
        return false;
    CServiceTable& t = app->Table();
    auto reg = [&](const char* action, void (*fn)(CServerApp*, const CServerForm&, CServerReply*)) {
        return t.Register(WIRE_PATH_MULTIGAME, action, [app, fn](const CServerForm& f, CServerReply* r) { fn(app, f, r); });
    };
    return reg(WIRE_ACTION_GENERATEID, GenerateId) && reg(WIRE_ACTION_ASSOCIATEEMAIL, AssociateEmail)
        && reg(WIRE_ACTION_RECOVERBYEMAIL, RecoverByEmail) && reg(WIRE_ACTION_VALIDATECRC, ValidateId) && reg(WIRE_ACTION_GETSTATS, GetStats);
}
