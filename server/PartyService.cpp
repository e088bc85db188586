// The party service of lexitrope2-server: the match server's "check" on the multi-game path, answered
// with the address of the game server this program runs beside its web services, whose round results
// go into the same player statistics the "getstats" request reads.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>

#include "GameServer.h"
#include "core/puzzle/Phrase.h"
#include "IdentityService.h"
#include "ServerChecks.h"
#include "ServerRandom.h"
#include "PartyRules.h"
#include "ServerApp.h"
#include "ServerServices.h"

namespace {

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
        // A phrase the game's board cannot show whole is never dealt to a party.
        if (!VP_VerifyPhrase(p.text.c_str()) || p.text.size() > PHRASE_MAX_PHRASE) {
            fprintf(stderr, "lexitrope2-server: phrase %d is not played: it does not fit the board\n", p.id);
            continue;
        }
        out->push_back(p);
    }
    return !s.Failed();
}

// The game's own phrases, from the file its phrase database is made of (CATEGORY|phrase|credit lines,
// with category and comment lines): numbered from 1 in the file's order, as the game's own database
// numbers them, in an order drawn afresh at each start, so that a game walking them plays every one
// before any comes again. False when the file cannot be read or holds none.
bool LoadShippedPhrases(const std::string& path, std::vector<lexserver::GameServerPhrase>* out)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        fprintf(stderr, "lexitrope2-server: cannot read the game's phrases %s\n", path.c_str());
        return false;
    }
    char line[1024];
    int id = 0;
    while (fgets(line, sizeof(line), f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0] || line[0] == '#' || !strncmp(line, "category ", 9))
            continue;
        char* bar1 = strchr(line, '|');
        if (!bar1)
            continue;
        char* bar2 = strchr(bar1 + 1, '|');
        *bar1 = 0;
        if (bar2)
            *bar2 = 0;
        ++id;
        lexserver::GameServerPhrase p;
        p.id = id;
        p.category = line;
        p.text = bar1 + 1;
        p.credit = bar2 ? bar2 + 1 : "";
        // The board shows capitals, as the host's own phrases are written.
        for (char& c : p.text)
            c = (char)toupper((unsigned char)c);
        if (VP_VerifyPhrase(p.text.c_str()) && p.text.size() <= PHRASE_MAX_PHRASE)
            out->push_back(p);
    }
    fclose(f);
    if (out->empty()) {
        fprintf(stderr, "lexitrope2-server: %s holds no phrase a party can play\n", path.c_str());
        return false;
    }
    uint64_t seed = 0;
    (void)lexserver::ServerRandom64(&seed);
    std::mt19937_64 order(seed);
    std::shuffle(out->begin(), out->end(), order);
    return true;
}

// 1 with the record, 0 when the player has none, -1 when the store could not be read.
int ReadLifeOnce(CServerDb& db, const std::string& qorid, lexserver::GameServerLifeStats* l)
{
    CServerStmt s(db, "SELECT name, avatar, rounds, medal_bestword, medal_mostpoints, medal_phraseletters, "
                      "medal_mostwords, score FROM player_stats WHERE qorid = ?");
    s.Bind(1, qorid);
    if (!s.Step())
        return s.Failed() ? -1 : 0;
    l->name = s.Text(0);
    l->avatar = (int)s.Int(1);
    l->roundsPlayed = (int)s.Int(2);
    for (int i = 0; i < 4; ++i)
        l->medals[i] = (int)s.Int(3 + i);
    l->score = s.Int(7);
    return s.Failed() ? -1 : 1;
}

// A pooled connection the database dropped (a restart) fails once and is let go: a read, and a
// transaction that failed before its commit (so nothing of it was made), are tried again on another.
const int kStoreAttempts = 3;

int LoadLife(CServerDb& db, const std::string& qorid, lexserver::GameServerLifeStats* l)
{
    int found = -1;
    for (int attempt = 0; attempt < kStoreAttempts && found < 0; ++attempt)
        found = ReadLifeOnce(db, qorid, l);
    return found;
}

// Within the change's transaction: whether the round is recorded, by the allowance of its ID that
// every server on this store shares and that outlives each of them (*recorded); spends one round of
// it when so. False when the store failed. The ID's row is locked first, so two servers' rounds of
// one ID take the allowance one after the other.
bool SpendAllowance(CServerDb& db, const lexserver::GameServerLifeChange& c, bool* recorded)
{
    *recorded = false;
    CServerStmt make(db, "INSERT INTO party_allowance (qorid, spent) VALUES (?, 0) ON CONFLICT (qorid) DO NOTHING");
    make.Bind(1, c.qorid);
    CServerStmt lock(db, "UPDATE party_allowance SET spent = spent WHERE qorid = ?");
    lock.Bind(1, c.qorid);
    if (!make.Run() || !lock.Run())
        return false;
    CServerStmt get(db, "SELECT spent FROM party_allowance WHERE qorid = ?");
    get.Bind(1, c.qorid);
    if (!get.Step())
        return false;
    int64_t spent = get.Int(0);
    if (!lexserver::PartyAllowanceSpend(&spent, c.wallMs, c.allowanceSpanMs))
        return true;
    CServerStmt put(db, "UPDATE party_allowance SET spent = ? WHERE qorid = ?");
    put.Bind(1, spent).Bind(2, c.qorid);
    *recorded = put.Run();
    return *recorded;
}

// Within the change's transaction: a round's figures added to its ID's record of the day it ended
// (the days before yesterday's go), which the daily Party board shows.
bool AddToDay(CServerDb& db, const lexserver::GameServerLifeChange& c)
{
    int64_t day = (c.wallMs > 0 ? c.wallMs / 1000 : (int64_t)ServerNow()) / 86400;
    CServerStmt s(db, "INSERT INTO party_daily_stats (qorid, day, rounds, medal_bestword, medal_mostpoints, "
                      "medal_phraseletters, medal_mostwords, score) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                      "ON CONFLICT (qorid, day) DO UPDATE SET rounds = party_daily_stats.rounds + excluded.rounds, "
                      "medal_bestword = party_daily_stats.medal_bestword + excluded.medal_bestword, "
                      "medal_mostpoints = party_daily_stats.medal_mostpoints + excluded.medal_mostpoints, "
                      "medal_phraseletters = party_daily_stats.medal_phraseletters + excluded.medal_phraseletters, "
                      "medal_mostwords = party_daily_stats.medal_mostwords + excluded.medal_mostwords, "
                      "score = party_daily_stats.score + excluded.score");
    s.Bind(1, c.qorid).Bind(2, day).Bind(3, (int64_t)c.rounds);
    for (int i = 0; i < 4; ++i)
        s.Bind(4 + i, (int64_t)c.medals[i]);
    s.Bind(8, c.score);
    CServerStmt old(db, "DELETE FROM party_daily_stats WHERE qorid = ? AND day < ?");
    old.Bind(1, c.qorid).Bind(2, day - 1);
    return s.Run() && old.Run();
}

// The changes' statements inside the transaction the caller began; false when one failed.
bool RunLifeChanges(CServerDb& db, const std::vector<lexserver::GameServerLifeChange>& changes)
{
    for (const lexserver::GameServerLifeChange& c : changes) {
        // Only players the identity service issued an ID to have statistics.
        CServerStmt known(db, "SELECT 1 FROM players WHERE qorid = ?");
        known.Bind(1, c.qorid);
        if (!known.Step()) {
            if (known.Failed())
                return false;
            continue;
        }
        bool round = c.allowanceSpanMs > 0, recorded = true;
        if (round && !SpendAllowance(db, c, &recorded))
            return false;
        if (!recorded)
            continue;
        if (round && !AddToDay(db, c))
            return false;
        CServerStmt s(db, c.rename
                ? "INSERT INTO player_stats (qorid, name, avatar, rounds, spare1, spare2, medal_bestword, "
                  "medal_mostpoints, medal_phraseletters, medal_mostwords, score) "
                  "VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?) ON CONFLICT (qorid) DO UPDATE SET "
                  "name = excluded.name, avatar = excluded.avatar, "
                  "rounds = player_stats.rounds + excluded.rounds, "
                  "medal_bestword = player_stats.medal_bestword + excluded.medal_bestword, "
                  "medal_mostpoints = player_stats.medal_mostpoints + excluded.medal_mostpoints, "
                  "medal_phraseletters = player_stats.medal_phraseletters + excluded.medal_phraseletters, "
                  "medal_mostwords = player_stats.medal_mostwords + excluded.medal_mostwords, "
                  "score = player_stats.score + excluded.score"
                : "INSERT INTO player_stats (qorid, name, avatar, rounds, spare1, spare2, medal_bestword, "
                  "medal_mostpoints, medal_phraseletters, medal_mostwords, score) "
                  "VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?) ON CONFLICT (qorid) DO UPDATE SET "
                  "rounds = player_stats.rounds + excluded.rounds, "
                  "medal_bestword = player_stats.medal_bestword + excluded.medal_bestword, "
                  "medal_mostpoints = player_stats.medal_mostpoints + excluded.medal_mostpoints, "
                  "medal_phraseletters = player_stats.medal_phraseletters + excluded.medal_phraseletters, "
                  "medal_mostwords = player_stats.medal_mostwords + excluded.medal_mostwords, "
                  "score = player_stats.score + excluded.score");
        s.Bind(1, c.qorid).Bind(2, c.name).Bind(3, (int64_t)c.avatar).Bind(4, (int64_t)c.rounds);
        for (int i = 0; i < 4; ++i)
            s.Bind(5 + i, (int64_t)c.medals[i]);
        s.Bind(9, c.score);
        if (!s.Run())
            return false;
    }
    return true;
}

// One join's or one round's changes in one transaction. A round adds to the figures the store holds
// (so servers that share the database each add their own rounds), and a join sets only the name and
// the face: nothing here writes a figure the server read. A commit that failed is not tried again:
// it may have been made.
bool ChangeLifeTogether(CServerDb& db, const std::vector<lexserver::GameServerLifeChange>& changes)
{
    for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
        if (!db.Begin())
            continue;
        if (RunLifeChanges(db, changes))
            return db.Commit();
        db.Rollback();
    }
    return false;
}

// A round's changes go in one transaction; when the store refuses it, each player's row goes on its
// own, so that one row the store will not take costs only its own player the round.
bool ChangeLife(CServerDb& db, const std::vector<lexserver::GameServerLifeChange>& changes)
{
    if (ChangeLifeTogether(db, changes))
        return true;
    if (changes.size() < 2)
        return false;
    bool all = true;
    for (const lexserver::GameServerLifeChange& c : changes)
        if (!ChangeLifeTogether(db, { c })) {
            fprintf(stderr, "lexitrope2-server: the store refused the party figures of %s\n", c.qorid.c_str());
            all = false;
        }
    return all;
}

// A join plays under a player ID only from the install the ID was issued to. An ID this server never
// issued, or issued without an install, proves nothing and has no record to keep.
bool OwnsId(CServerDb& db, const std::string& qorid, const std::string& install)
{
    if (install.empty())
        return false;
    CServerRead view(db);
    CServerStmt s(db, "SELECT COALESCE(installguid, '') FROM players WHERE qorid = ?");
    s.Bind(1, qorid);
    if (!s.Step())
        return false;
    std::string holder = s.Text(0);
    return !holder.empty() && ServerSecretsEqual(install, holder);
}

} // namespace

// The game's dictionary with the word-list edits this server hands out: for each word of the extra and
// the removed words' lists its latest edit stands, and the game adds the one list and then takes the
// other out.
std::shared_ptr<const lexserver::CPartyWords> ServerPartyWords(CServerDb& db, const std::string& treeFile)
{
    auto words = std::make_shared<lexserver::CPartyWords>();
    if (!words->Init(treeFile))
        return nullptr;
    std::map<std::string, std::string> lists[2];
    {
        CServerRead view(db);
        CServerStmt s(db, "SELECT list, op, word FROM word_edits WHERE list IN ('add', 'remove') ORDER BY id");
        while (s.Step())
            lists[s.Text(0) == "add" ? 0 : 1][s.Text(2)] = s.Text(1);
        if (s.Failed())
            return nullptr;
    }
    for (int l = 0; l < 2; ++l)
        for (auto& w : lists[l])
            if (w.second == "add")
                l == 0 ? words->AddWord(w.first.c_str()) : words->RemoveWord(w.first.c_str());
    if (!words->Seal())
        return nullptr;
    return words;
}

std::string ServerDefaultWordTree()
{
    struct stat st;
    if (stat(LEX_SERVER_WORDTREE_BUILT, &st) == 0)
        return LEX_SERVER_WORDTREE_BUILT;
    return LEX_SERVER_WORDTREE_INSTALLED;
}

std::string ServerDefaultPartyPhrases()
{
    struct stat st;
    if (stat(LEX_SERVER_PHRASES_BUILT, &st) == 0)
        return LEX_SERVER_PHRASES_BUILT;
    return LEX_SERVER_PHRASES_INSTALLED;
}

bool PartySchema(CServerDb& db)
{
    return db.Schema("CREATE TABLE IF NOT EXISTS party_daily_stats (qorid TEXT NOT NULL, day BIGINT NOT NULL, "
                     "rounds BIGINT NOT NULL, medal_bestword BIGINT NOT NULL, medal_mostpoints BIGINT NOT NULL, "
                     "medal_phraseletters BIGINT NOT NULL, medal_mostwords BIGINT NOT NULL, score BIGINT NOT NULL, "
                     "PRIMARY KEY (qorid, day))")
        && db.Schema("CREATE TABLE IF NOT EXISTS party_allowance (qorid TEXT PRIMARY KEY, spent BIGINT NOT NULL)");
}

bool RegisterPartyService(CServerApp* app)
{
    const ServerSettings& set = app->Settings();
    lexserver::GameServerSettings gs;
    gs.bindAddress = set.m_sBindHost;
    static_cast<lexserver::GameServerLimits&>(gs) = set.m_PartyLimits;
    // A server on a kernel-picked port (the tests) lets the kernel pick the party's ports too.
    gs.httpPort = set.m_nPort == 0 ? 0 : set.m_nPartyHttpPort;
    gs.tcpPort = set.m_nPort == 0 ? 0 : set.m_nPartyTcpPort;
    CServerDb* db = &app->Db();
    if (!LoadPhrases(*db, &gs.phrases))
        return false;
    // A host that has given no phrases of its own still deals real rounds: the game's own.
    if (gs.phrases.empty() && !LoadShippedPhrases(ServerDefaultPartyPhrases(), &gs.phrases))
        return false;
    std::string treeFile = set.m_sWordTreeFile.empty() ? ServerDefaultWordTree() : set.m_sWordTreeFile;
    gs.words = ServerPartyWords(*db, treeFile);
    if (!gs.words)
        return false;
    gs.loadLife = [db](const std::string& id, lexserver::GameServerLifeStats* l) { return LoadLife(*db, id, l); };
    gs.changeLife = [db](const std::vector<lexserver::GameServerLifeChange>& c) { return ChangeLife(*db, c); };
    gs.ownsId = [db](const std::string& id, const std::string& install) { return OwnsId(*db, id, install); };
    gs.trustedProxies = set.m_TrustedProxies;
    if (!app->GameServer().Start(gs)) {
        fprintf(stderr, "lexitrope2-server: the party game server did not start\n");
        return false;
    }
    lexserver::CGameServer* server = &app->GameServer();
    return app->Table().Register(WIRE_PATH_MULTIGAME, WIRE_ACTION_PARTY_CHECK, [server](const CServerForm& f, CServerReply* r) {
        r->m_bPlain = true;
        if (!IdentityIdWellFormed(f.Get(WIRE_FIELD_QORID))) {
            r->m_sBody = WIRE_REPLY_PARTY_ERROR "This player ID is not known here.";
            return;
        }
        r->m_sBody = WIRE_REPLY_PARTY_ADDRESS + server->HttpHost();
    });
}
