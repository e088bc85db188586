// The party service of lexitrope2-server: the match server's "check" on the multi-game path, answered
// with the address of the game server this program runs beside its web services, whose round results
// go into the same player statistics the "getstats" request reads.
#include <cstdio>
#include <mutex>

#include "GameServer.h"
#include "IdentityService.h"
#include "ServerApp.h"
#include "ServerServices.h"

namespace {

// Appends the enabled phrases to `out` in id order. The loop ends the same way on the last row and
// on an error, so s.Failed() tells them apart; an empty table gives true with nothing added, while
// a failure can leave part of the list in `out`.
bool LoadPhrases(CServerDb& db, std::vector<lexserver::GameServerPhrase>* out)
{
    CServerRead view(db);
    CServerStmt s(db, "SELECT id, phrase, category, creator FROM phrases WHERE disabled = 0 ORDER BY id");
    while (s.Step()) {
        lexserver::GameServerPhrase p;
        p.id = (int)s.Int(0);
        p.text = s.Text(1);
        p.category = s.Text(2);
        p.credit = s.Text(3);
        out->push_back(p);
    }
    return !s.Failed();
}

// False means either no statistics row for this ID or a failed query, and `l` is then left as the
// caller set it. Columns 3 to 6 fill medals[0] to medals[3] in the order SaveLife writes them.
bool LoadLife(CServerDb& db, const std::string& qorid, lexserver::GameServerLifeStats* l)
{
    CServerStmt s(db, "SELECT name, avatar, rounds, medal_bestword, medal_mostpoints, medal_phraseletters, "
                      "medal_mostwords, score FROM player_stats WHERE qorid = ?");
    s.Bind(1, qorid);
    if (!s.Step())
        return false;
    l->name = s.Text(0);
    l->avatar = (int)s.Int(1);
    l->roundsPlayed = (int)s.Int(2);
    for (int i = 0; i < 4; ++i)
        l->medals[i] = (int)s.Int(3 + i);
    l->score = s.Int(7);
    return true;
}

// Writes a player's whole record in one transaction, with the check that the player exists inside
// it. Nothing is reported back: an unknown player or a failed statement ends in a rollback.
void SaveLife(CServerDb& db, const std::string& qorid, const lexserver::GameServerLifeStats& l)
{
    // Only players the identity service issued an ID to have statistics.
    if (!db.Begin())
        return;
    CServerStmt known(db, "SELECT 1 FROM players WHERE qorid = ?");
    known.Bind(1, qorid);
    if (!known.Step()) {
        db.Rollback();
        return;
    }
    // An existing row is overwritten, not added to, so `l` has to hold lifetime totals rather than
    // one round's gains.
    CServerStmt s(db, "INSERT INTO player_stats (qorid, name, avatar, rounds, spare1, spare2, "
                      "medal_bestword, medal_mostpoints, medal_phraseletters, medal_mostwords, score) "
                      "VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?) ON CONFLICT (qorid) DO UPDATE SET "
                      "name = excluded.name, avatar = excluded.avatar, rounds = excluded.rounds, spare1 = 0, "
                      "spare2 = 0, medal_bestword = excluded.medal_bestword, "
                      "medal_mostpoints = excluded.medal_mostpoints, "
                      "medal_phraseletters = excluded.medal_phraseletters, "
                      "medal_mostwords = excluded.medal_mostwords, score = excluded.score");
    s.Bind(1, qorid).Bind(2, l.name).Bind(3, (int64_t)l.avatar).Bind(4, (int64_t)l.roundsPlayed);
    // Medals take parameters 5 to 8 (5 + 0 up to 5 + 3), which leaves 9 for the score; a new medal
    // would shift both this and the column list.
    for (int i = 0; i < 4; ++i)
        s.Bind(5 + i, (int64_t)l.medals[i]);
    s.Bind(9, l.score);
    if (s.Run())
        db.Commit();
    else
        db.Rollback();
}

} // namespace

bool RegisterPartyService(CServerApp* app)
{
    const ServerSettings& set = app->Settings();
    lexserver::GameServerSettings gs;
    gs.bindAddress = set.m_sBindHost;
    // A server on a kernel-picked port (the tests) lets the kernel pick the party's ports too.
    gs.httpPort = set.m_nPort == 0 ? 0 : set.m_nPartyHttpPort;
    gs.tcpPort = set.m_nPort == 0 ? 0 : set.m_nPartyTcpPort;
    // The callbacks copy this pointer, since they outlive this function and its locals. The
    // database must therefore stay open until the game server has stopped, an order
    // CServerApp::Term keeps.
    CServerDb* db = &app->Db();
    // This list is filled once, before the start, so later edits to the phrases table do not
    // change it.
    if (!LoadPhrases(*db, &gs.phrases))
        return false;
    gs.loadLife = [db](const std::string& id, lexserver::GameServerLifeStats* l) { return LoadLife(*db, id, l); };
    gs.saveLife = [db](const std::string& id, const lexserver::GameServerLifeStats& l) { SaveLife(*db, id, l); };
    // Started before the action is registered, because the reply below hands out the running
    // server's address.
    if (!app->GameServer().Start(gs)) {
        fprintf(stderr, "lexitrope2-server: the party game server did not start\n");
        return false;
    }
    lexserver::CGameServer* server = &app->GameServer();
    return app->Table().Register(WIRE_PATH_MULTIGAME, WIRE_ACTION_PARTY_CHECK, [server](const CServerForm& f, CServerReply* r) {
        r->m_bPlain = true;
        // Only the form of the ID is tested here, with no lookup in the players table; SaveLife
        // does that lookup when results are stored. A refusal still says retval=ok and carries the
        // failure in error=true.
        if (!IdentityIdWellFormed(f.Get("qorid"))) {
            r->m_sBody = "retval=ok&error=true&message=This player ID is not known here.";
            return;
        }
        r->m_sBody = "retval=ok&address=" + server->HttpHost();
    });
}
