// The party match and game server: matching, joins, relays, rounds, medals, time-outs, over HTTP polls
// and TCP. The rules the game leaves to the server are written down in docs/architecture.md. The links
// and the event loop's turn are in GameServerLinks.cpp.
#include "GameServerImpl.h"

namespace lexserver {

void CGameServer::Impl::Send(Player* p, int type, int word2, int word3, const std::string& payload)
{
    std::string& out = p->fd >= 0 ? p->tcpOut : p->pollOut;
    size_t before = out.size();
    AppendRecord(out, type, word2, word3, payload.data(), (int)payload.size());
    p->outQueued += out.size() - before;
    counters->recordsOut++;
}

void CGameServer::Impl::SendAll(Game* g, int type, int word2, int word3, const std::string& payload, Player* except)
{
    for (auto& p : g->players)
        if (p.get() != except)
            Send(p.get(), type, word2, word3, payload);
}

Player* CGameServer::Impl::FindPlayer(Game* g, int index)
{
    for (auto& p : g->players)
        if (p->index == index)
            return p.get();
    return nullptr;
}

Game* CGameServer::Impl::FindGame(int id)
{
    for (auto& g : games)
        if (g->id == id)
            return g.get();
    return nullptr;
}

GameServerLifeStats& CGameServer::Impl::Life(const std::string& qorid)
{
    if (qorid.empty()) {
        guestLife = GameServerLifeStats();
        return guestLife;
    }
    LifeEntry& e = life[qorid];
    e.used = NowMs();
    return e.stats;
}

bool CGameServer::Impl::Seated(const std::string& qorid)
{
    for (auto& g : games)
        for (auto& p : g->players)
            if (p->qorid == qorid)
                return true;
    return false;
}

void CGameServer::Impl::SweepLife(int64_t now)
{
    std::set<std::string> seatedIds;
    for (auto& g : games)
        for (auto& p : g->players)
            seatedIds.insert(p->qorid);
    std::vector<std::pair<int64_t, std::string>> idle;
    for (auto it = life.begin(); it != life.end();) {
        bool seated = seatedIds.count(it->first) != 0;
        if (seated)
            it->second.used = now;
        // The store holds every record; the loop keeps only those it shows.
        if (!seated && (Stored() || now - it->second.used >= s.lifeExpiryMs)) {
            it = life.erase(it);
            continue;
        }
        if (!seated)
            idle.push_back({ it->second.used, it->first });
        ++it;
    }
    const int64_t rate = kPartyRecordedRounds - kPartyRecordBurst;
    for (auto it = recordSpent.begin(); it != recordSpent.end();)
        it = it->second <= now * rate ? recordSpent.erase(it) : std::next(it);
    if (life.size() <= (size_t)s.maxLifeRecords)
        return;
    std::sort(idle.begin(), idle.end());
    for (size_t i = 0; i < idle.size() && life.size() > (size_t)s.maxLifeRecords; ++i)
        life.erase(idle[i].second);
}

bool CGameServer::Impl::MayRecord(const std::string& qorid, int64_t now)
{
    // The allowance refills evenly, one round each span / rate, and holds a burst's rounds at most:
    // in any span, the burst and the span's refill, kPartyRecordedRounds in all.
    const int64_t rate = kPartyRecordedRounds - kPartyRecordBurst;
    const int64_t span = s.recordSpanMs > 0 ? s.recordSpanMs : 1;
    int64_t t = now * rate;
    auto it = recordSpent.find(qorid);
    int64_t spent = it == recordSpent.end() || it->second < t ? t : it->second;
    if (spent - t > (kPartyRecordBurst - 1) * span)
        return false;
    recordSpent[qorid] = spent + span;
    return true;
}

// ---- the store thread ----

void CGameServer::Impl::StartStore()
{
    storeStop = false;
    if (!s.loadLife && !s.changeLife)
        return;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int i = 0; i < kStoreThreads; ++i)
        storeThreads[i] = std::thread(&CGameServer::Impl::StoreRun, this, i);
}

void CGameServer::Impl::StopStore()
{
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeStop = true;
    }
    for (int i = 0; i < kStoreThreads; ++i) {
        storeWake[i].notify_all();
        if (storeThreads[i].joinable())
            storeThreads[i].join();
    }
    std::lock_guard<std::mutex> g(storeLock);
    for (auto& jobs : storeJobs)
        jobs.clear();
    storeDone.clear();
    for (int& fd : wakePipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void CGameServer::Impl::StoreRun(int which)
{
    std::deque<std::function<void()>>& jobs = storeJobs[which];
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> g(storeLock);
            storeWake[which].wait(g, [&] { return storeStop || !jobs.empty(); });
            // Changes queued before the stop are still made.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

void CGameServer::Impl::ToStore(int which, std::function<void()> job)
{
    if (!StoreRunning()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeJobs[which].push_back(std::move(job));
    }
    storeWake[which].notify_one();
}

void CGameServer::Impl::FromStore(std::function<void(int64_t now)> result)
{
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeDone.push_back(std::move(result));
    }
    if (wakePipe[1] >= 0) {
        char byte = 1;
        (void)!write(wakePipe[1], &byte, 1);
    }
}

void CGameServer::Impl::TakeStoreResults(int64_t now)
{
    std::vector<std::function<void(int64_t)>> done;
    {
        std::lock_guard<std::mutex> g(storeLock);
        done.swap(storeDone);
    }
    if (wakePipe[0] >= 0) {
        char buf[64];
        while (read(wakePipe[0], buf, sizeof(buf)) > 0) {
        }
    }
    for (auto& r : done)
        r(now);
}

bool CGameServer::Impl::HaveLife(const std::string& qorid, HttpConn* waiting)
{
    if (!Stored() || life.count(qorid))
        return true;
    auto load = s.loadLife;
    if (!waiting || !waiting->mayWait || !StoreRunning()) {
        // A caller of its own (the tests' calls) reads the store in its turn.
        GameServerLifeStats l;
        int found = load(qorid, &l);
        LifeEntry& e = life[qorid];
        e.stats = found > 0 ? l : GameServerLifeStats();
        e.known = found >= 0;
        e.used = NowMs();
        return true;
    }
    waiting->waitingFor = qorid;
    if (loading.insert(qorid).second)
        ToStore(kStoreReads, [this, load, qorid] {
            GameServerLifeStats l;
            int found = load(qorid, &l);
            FromStore([this, qorid, found, l](int64_t now) { LifeArrived(qorid, found, l, now); });
        });
    return false;
}

void CGameServer::Impl::LifeArrived(const std::string& qorid, int found, const GameServerLifeStats& l, int64_t now)
{
    loading.erase(qorid);
    LifeEntry& e = life[qorid];
    e.stats = found > 0 ? l : GameServerLifeStats();
    e.known = found >= 0;
    e.used = now;
    ServeWaiting(qorid, now);
    if (!Seated(qorid))
        life.erase(qorid);
}

void CGameServer::Impl::ServeWaiting(const std::string& tag, int64_t now)
{
    // The requests that waited are answered now, as if they had just come.
    for (auto& c : http)
        if (c.fd >= 0 && c.waitingFor == tag) {
            c.waitingFor.clear();
            ServeHttp(c, now);
        }
}

bool CGameServer::Impl::ReadyToJoin(const std::string& qorid, const std::string& install, HttpConn* waiting)
{
    if (!s.ownsId)
        return HaveLife(qorid, waiting);
    std::string key = JoinKey(qorid, install);
    auto it = owners.find(key);
    if (it != owners.end())
        return !it->second || HaveLife(qorid, waiting);
    auto owns = s.ownsId;
    if (!waiting || !waiting->mayWait || !StoreRunning()) {
        bool owned = owns(qorid, install);
        owners[key] = owned;
        return !owned || HaveLife(qorid, nullptr);
    }
    waiting->waitingFor = key;
    if (loading.insert(key).second) {
        // Whose the ID is, and then its record, in one job: the join waits for both.
        auto load = s.loadLife;
        bool held = life.count(qorid) != 0;
        ToStore(kStoreReads, [this, owns, load, qorid, install, key, held] {
            bool owned = owns(qorid, install);
            GameServerLifeStats l;
            int found = owned && load && !held ? load(qorid, &l) : 1;
            FromStore([this, qorid, key, owned, found, held, l](int64_t now) {
                loading.erase(key);
                owners[key] = owned;
                if (owned && Stored() && !held && !life.count(qorid)) {
                    LifeEntry& e = life[qorid];
                    e.stats = found > 0 ? l : GameServerLifeStats();
                    e.known = found >= 0;
                    e.used = now;
                }
                ServeWaiting(key, now);
                owners.erase(key);
                if (Stored() && !Seated(qorid))
                    life.erase(qorid);
            });
        });
    }
    return false;
}

void CGameServer::Impl::ChangeLife(const std::vector<GameServerLifeChange>& changes)
{
    if (!s.changeLife || changes.empty())
        return;
    // A round's figures always go; a join's name and face (which the next join sets again) are let
    // go when the changes are far behind, so a flood of joins cannot make the queue grow without end.
    bool renameOnly = true;
    for (const GameServerLifeChange& c : changes)
        renameOnly = renameOnly && c.rename && c.rounds == 0 && c.score == 0;
    if (renameOnly) {
        std::lock_guard<std::mutex> g(storeLock);
        if (storeJobs[kStoreWrites].size() >= kMaxQueuedRenames)
            return;
    }
    auto change = s.changeLife;
    ToStore(kStoreWrites, [change, changes] {
        if (!change(changes))
            fprintf(stderr, "game server: the lifetime figures of %s and %zu more were not saved\n",
                changes[0].qorid.c_str(), changes.size() - 1);
    });
}

bool CGameServer::Impl::SameToken(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

std::string CGameServer::Impl::LifeRecord(
    const std::string& name, int avatar, const GameServerLifeStats& life, bool welcome, int64_t unique)
{
    QorMultiClient_Server_Joined_Data d;
    d.m_sName = new char[name.size() + 1];
    memcpy(d.m_sName, name.c_str(), name.size() + 1);
    d.m_nAvatarIndex = avatar;
    d.m_nRoundsPlayed = life.roundsPlayed;
    d.m_nNumMedals = 4;
    d.m_pMedals = new int[4];
    for (int i = 0; i < 4; ++i)
        d.m_pMedals[i] = life.medals[i];
    d.m_nScore = life.score;
    d.m_nWelcome = welcome ? 1 : 0;
    d.m_nUnique = unique;
    unsigned char buf[512];
    int n = d.Put(buf, sizeof(buf));
    return std::string((const char*)buf, (size_t)n);
}

std::string CGameServer::Impl::JoinedRecord(Game* g, Player* p, bool welcomeFirst)
{
    (void)g;
    return LifeRecord(p->name, p->avatar, Life(p->qorid), welcomeFirst, p->unique);
}

std::string CGameServer::Impl::NextRoundPayload(Game* g, Player* p, bool fresh)
{
    unsigned char buf[1024];
    uint64_t deal = PartyDeal(&p->figures, g->phrase.text, fresh);
    int n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), g->phrase.id, g->phrase.text.c_str(),
        g->phrase.category.c_str(), g->phrase.credit.c_str(), g->round, deal);
    return std::string((const char*)buf, (size_t)n);
}

std::string CGameServer::Impl::RoundPayload(Game* g)
{
    return IntPayload(g->phrase.id) + IntPayload(g->round);
}

void CGameServer::Impl::StartRound(Game* g, int64_t now)
{
    if (!s.phrases.empty()) {
        g->phrase = s.phrases[(size_t)g->phraseCursor % s.phrases.size()];
        g->phraseCursor++;
    } else {
        g->phrase = GameServerPhrase { 1, "PARTY TIME", "Phrase", "" };
    }
    g->round = nextRound++;
    if (nextRound <= 0)
        nextRound = 1;
    g->phase = Game::PLAYING;
    g->phaseStart = now;
    g->warned = false;
    g->revealed = 0;
    for (auto& p : g->players) {
        p->inRound = true;
        p->sentRoundEnd = false;
        p->clicked = false;
        p->figures = PartyRoundFigures();
        p->lastUpdate.clear();
    }
    counters->rounds++;
    // Each seat its own grid for the round.
    for (auto& p : g->players)
        Send(p.get(), QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g, p.get(), true));
}

void CGameServer::Impl::EndRound(Game* g, int64_t now)
{
    g->phase = Game::WAITING_STATS;
    g->phaseStart = now;
    SendAll(g, QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, RoundPayload(g));
}

void CGameServer::Impl::ShowStandings(Game* g, int64_t now)
{
    std::vector<Player*> ranked;
    for (auto& p : g->players)
        if (p->inRound)
            ranked.push_back(p.get());
    // What the round adds to each player's lifetime figures: shown at once from the records held
    // here, and added to the store's own figures there.
    std::vector<GameServerLifeChange> changes;
    for (Player* p : ranked) {
        GameServerLifeChange c;
        c.qorid = p->qorid;
        c.name = p->name;
        c.avatar = p->avatar;
        c.rounds = 1;
        c.score = p->figures.points > 0 ? p->figures.points : 0;
        changes.push_back(c);
    }
    // The seat each medal went to (0: none), which the standings name so that every game counts the
    // medals as this server does.
    int winners[4] = { 0, 0, 0, 0 };
    if (ranked.size() > 1) {
        for (int c = 0; c < 4; ++c) {
            // A medal goes to a best above nothing: a round nobody scored in gives none.
            Player* best = nullptr;
            int bestValue = 0;
            for (Player* p : ranked) {
                const PartyRoundFigures& f = p->figures;
                int v = c == 0 ? f.bestWordPoints : c == 1 ? f.points : c == 2 ? f.phraseLetters : f.words;
                // A tie goes to the player who joined first, as the boards rank it.
                if (v > bestValue) {
                    best = p;
                    bestValue = v;
                }
            }
            for (size_t i = 0; best && i < ranked.size(); ++i)
                if (ranked[i] == best)
                    changes[i].medals[c]++;
            winners[c] = best ? best->index : 0;
        }
    }
    // The session each seat's mates are shown from now on: the round, its points and its medals.
    for (Player* p : ranked) {
        CNetPlayerStats& session = p->stats.session;
        session.SetScore(CNetPlayerStats::Sum(session.GetScore(), (int64_t)std::max(p->figures.points, 0)));
        session.AddRoundsPlayed(1);
        session.AddBestWords(winners[0] == p->index);
        session.AddMostPoints(winners[1] == p->index);
        session.AddPhraseLetters(winners[2] == p->index);
        session.AddMostWords(winners[3] == p->index);
    }
    // A guest's figures go to no one's record, nor do an ID's rounds past what a person plays.
    std::vector<GameServerLifeChange> recorded;
    for (const GameServerLifeChange& c : changes)
        if (!c.qorid.empty() && MayRecord(c.qorid, now))
            recorded.push_back(c);
    changes.swap(recorded);
    for (const GameServerLifeChange& c : changes) {
        GameServerLifeStats& l = Life(c.qorid);
        l.roundsPlayed += c.rounds;
        l.score += c.score;
        for (int m = 0; m < 4; ++m)
            l.medals[m] += c.medals[m];
    }
    ChangeLife(changes);
    g->phase = Game::DISPLAY;
    g->phaseStart = now;
    g->warned = false;
    std::string standings = RoundPayload(g);
    for (int w : winners)
        standings += IntPayload(w);
    SendAll(g, QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings);
}

void CGameServer::Impl::Tick(Game* g, int64_t now)
{
    switch (g->phase) {
    case Game::PLAYING:
        if (now - g->phaseStart >= s.roundMs)
            EndRound(g, now);
        break;
    case Game::WAITING_STATS: {
        bool all = true;
        for (auto& p : g->players)
            if (p->inRound && !p->sentRoundEnd)
                all = false;
        if (all || now - g->phaseStart >= s.statsWaitMs)
            ShowStandings(g, now);
        break;
    }
    case Game::DISPLAY: {
        bool all = !g->players.empty();
        for (auto& p : g->players)
            if (!p->clicked)
                all = false;
        if (!g->warned && now - g->phaseStart >= s.displayMs - s.warningMs) {
            g->warned = true;
            SendAll(g, QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING, 0, 0, std::string());
        }
        if (all || now - g->phaseStart >= s.displayMs)
            StartRound(g, now);
        break;
    }
    }
}

void CGameServer::Impl::FreeRetired(Game* g, int64_t now)
{
    while (!g->retired.empty()) {
        const Game::Retired& r = g->retired.front();
        if (now - r.leftAt < s.silenceMs)
            return;
        for (auto& told : r.told)
            for (auto& q : g->players)
                if (q->unique == told.first && q->outTaken < told.second)
                    return;
        g->retiredIndexes.erase(r.index);
        g->retired.pop_front();
    }
}

int CGameServer::Impl::NewIndex(Game* g, int64_t now)
{
    FreeRetired(g, now);
    for (int tries = 0; tries < kMaxIndex; ++tries) {
        int index = g->nextIndex++;
        if (g->nextIndex > kMaxIndex)
            g->nextIndex = 1;
        if (!FindPlayer(g, index) && !g->retiredIndexes.count(index))
            return index;
    }
    return 0;
}

Game* CGameServer::Impl::MatchGame(const std::string& code, bool onlyOneOrEmpty)
{
    int64_t now = NowMs();
    for (auto& g : games) {
        if (g->code != code || (int)g->players.size() >= kMaxPlayers)
            continue;
        // A game whose every number is held or still named takes nobody until one is free.
        FreeRetired(g.get(), now);
        if (g->retiredIndexes.size() + g->players.size() >= (size_t)kMaxIndex)
            continue;
        if (onlyOneOrEmpty && g->players.size() > 1)
            continue;
        return g.get();
    }
    // A game emptied this turn goes at the turn's end; it holds no room meanwhile.
    int live = 0;
    for (auto& g : games)
        live += !g->players.empty();
    if (live >= s.maxGames)
        return nullptr;
    auto g = std::make_unique<Game>();
    g->id = nextGameId++;
    if (nextGameId > 60000)
        nextGameId = 1;
    g->code = code;
    g->onlyOneOrEmpty = onlyOneOrEmpty;
    // The session's number and the seats' values are drawn afresh from the kernel each: a client that
    // sees many of them learns nothing of the next.
    uint64_t cursor = 0, session = 0;
    if (!ServerRandom64(&session))
        return nullptr;
    (void)ServerRandom64(&cursor);
    g->phraseCursor = s.phrases.empty() ? 0 : (int)(cursor % s.phrases.size());
    char sid[64];
    snprintf(sid, sizeof(sid), "%d-%016llX", g->id, (unsigned long long)session);
    g->sessionId = sid;
    games.push_back(std::move(g));
    return games.back().get();
}

// The characters that set the direction of text: the marks (ALM, LRM, RLM), the embeddings and
// overrides (LRE to RLO) and the isolates (LRI to PDI).
static bool IsDirectionControl(uint32_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

std::string GameServerPlayerName(const char* raw)
{
    const size_t kMaxNameBytes = 31;
    // A Latin-1 letter, a cut or overlong sequence and a surrogate start no whole character.
    std::string out;
    const unsigned char* c = (const unsigned char*)raw;
    while (*c) {
        int n = *c < 0x80 ? 1 : (*c & 0xE0) == 0xC0 ? 2 : (*c & 0xF0) == 0xE0 ? 3 : (*c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t code = n == 1 ? *c : n == 2 ? (*c & 0x1Fu) : n == 3 ? (*c & 0x0Fu) : (*c & 0x07u);
        for (int i = 1; i < n; ++i) {
            if ((c[i] & 0xC0) != 0x80) {
                n = 0;
                break;
            }
            code = code << 6 | (c[i] & 0x3Fu);
        }
        static const uint32_t kLeast[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (n == 0 || code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += '?';
            n = 1;
        } else if (code < 32 || (code >= 127 && code < 160)) {
            out += ' ';
        } else if (IsDirectionControl(code)) {
            // Dropped: an override or isolate turns the rest of the name, and the mates' names after
            // it, around on a screen that honours it; a mark is invisible where one does not.
        } else {
            if (out.size() + (size_t)n > kMaxNameBytes)
                break;
            out.append((const char*)c, (size_t)n);
        }
        c += n;
        if (out.size() >= kMaxNameBytes)
            break;
    }
    return out;
}

void CGameServer::Impl::PollPlaces::Add(Game* g, Player* p, int by)
{
    placed += by;
    for (int level = 0; level < 3; ++level) {
        uint64_t key = ShareKey(p->nets, p->peer, level);
        if (!key)
            continue;
        int& n = holds[level][key];
        byCount[level].erase({ n, key });
        n += by;
        auto& mine = seats[level][key];
        if (by > 0)
            mine.insert(std::make_tuple(p->lastWord, p, g));
        else
            mine.erase(std::make_tuple(p->lastWord, p, g));
        if (n > 0) {
            byCount[level].insert({ n, key });
        } else {
            holds[level].erase(key);
            seats[level].erase(key);
        }
    }
}

int CGameServer::Impl::PollPlaces::Holds(int level, uint64_t key) const
{
    auto it = holds[level].find(key);
    return it == holds[level].end() ? 0 : it->second;
}

bool CGameServer::Impl::RoomFrom(const PollPlaces& places, const PeerNets& nets, uint32_t peer, int* level, uint64_t* key)
{
    for (; *level < 3; ++*level) {
        uint64_t mine = ShareKey(nets, peer, *level);
        if (!mine || places.byCount[*level].empty())
            continue;
        auto most = places.byCount[*level].rbegin();
        if (most->first > places.Holds(*level, mine) + 1) {
            *key = most->second;
            return true;
        }
    }
    return false;
}

bool CGameServer::Impl::MakeGameRoom(const PeerNets& nets, uint32_t peer, int64_t now)
{
    // The games each key holds a seat in, each game once for it.
    std::map<uint64_t, int> holds[3];
    for (auto& g : games)
        for (int level = 0; level < 3; ++level)
            for (size_t i = 0; i < g->players.size(); ++i) {
                uint64_t key = ShareKey(g->players[i]->nets, g->players[i]->peer, level);
                bool counted = !key;
                for (size_t j = 0; j < i && !counted; ++j)
                    counted = ShareKey(g->players[j]->nets, g->players[j]->peer, level) == key;
                if (!counted)
                    holds[level][key]++;
            }
    for (int level = 0; level < 3; ++level) {
        uint64_t mine = ShareKey(nets, peer, level);
        if (!mine)
            continue;
        auto own = holds[level].find(mine);
        int share = (own == holds[level].end() ? 0 : own->second) + 1;
        // A game may go when each of its seats is of a network holding more than the newcomer's
        // would with it, whichever networks those are; the one longest without a word or a join.
        Game* idlest = nullptr;
        int64_t idleSince = 0;
        for (auto& g : games) {
            if (g->players.empty() || (g->lastScored && now - g->lastScored < s.scoredMs))
                continue;
            bool over = true;
            int64_t since = g->lastScored;
            for (auto& q : g->players) {
                auto it = holds[level].find(ShareKey(q->nets, q->peer, level));
                over = over && it != holds[level].end() && it->second > share;
                since = std::max(since, q->lastWord);
            }
            if (over && (!idlest || since < idleSince)) {
                idlest = g.get();
                idleSince = since;
            }
        }
        if (idlest) {
            while (!idlest->players.empty()) {
                counters->linksDropped++;
                RemovePlayer(idlest, idlest->players.front().get(), QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
            }
            return true;
        }
    }
    return false;
}

void CGameServer::Impl::PlacePollSeats(int64_t now)
{
    std::vector<std::pair<Game*, Player*>> due;
    for (auto& g : games)
        for (auto& p : g->players)
            if (p->fd < 0 && !p->pollPlace && now - p->joined >= s.helloMs)
                due.push_back({ g.get(), p.get() });
    if (due.empty())
        return;
    PollPlaces places;
    for (auto& g : games)
        for (auto& p : g->players)
            if (p->fd < 0 && p->pollPlace)
                places.Add(g.get(), p.get(), 1);
    for (auto& d : due) {
        Player* p = d.second;
        // Its network holds none: the widest of its keys that is known holds no place.
        bool fresh = true;
        for (int level = 0; level < 3; ++level)
            if (uint64_t key = ShareKey(p->nets, p->peer, level)) {
                fresh = places.Holds(level, key) == 0;
                break;
            }
        bool room = places.placed < s.maxPollSeats - s.maxPollSeats / 4 || (fresh && places.placed < s.maxPollSeats);
        int level = 0;
        uint64_t key = 0;
        if (!room && RoomFrom(places, p->nets, p->peer, &level, &key)) {
            const auto& victim = *places.seats[level].at(key).begin();
            Player* q = std::get<1>(victim);
            Game* vg = std::get<2>(victim);
            places.Add(vg, q, -1);
            counters->linksDropped++;
            RemovePlayer(vg, q, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
            room = true;
        }
        if (room) {
            p->pollPlace = true;
            places.Add(d.first, p, 1);
        } else {
            counters->refused++;
            RemovePlayer(d.first, p, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
        }
    }
}

Player* CGameServer::Impl::Join(const unsigned char* data, int length, const std::string& code,
    bool onlyOneOrEmpty, int64_t now, std::string* refusal, uint32_t peer, const std::string& install,
    const PeerNets& nets)
{
    char id[256], name[256];
    QorMultiClient_Player_Join_Data jd;
    jd.Get(data, length, id, sizeof(id), name, sizeof(name));
    if (!id[0] || strlen(id) > kMaxIdLength) {
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "No valid player ID.", 19);
        counters->refused++;
        return nullptr;
    }
    std::string shown = GameServerPlayerName(name);
    if (code.size() > kMaxIdLength) {
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "No valid game code.", 19);
        counters->refused++;
        return nullptr;
    }
    // One client address holds a few seats, a few of them by polls alone, in a few games: a handful
    // of addresses cannot hold the tables. The seats on polls alone of the whole server are placed at
    // their hello deadline (PlacePollSeats): a join that brings its hello in time never waits for one.
    std::set<const Game*> gamesHere;
    int seated = 0, pollingHere = 0;
    for (auto& game : games)
        for (auto& q : game->players) {
            if (peer && q->peer == peer) {
                ++seated;
                pollingHere += q->fd < 0;
                gamesHere.insert(game.get());
            }
        }
    if (peer && (seated >= s.maxSeatsPerAddress || pollingHere >= s.maxPollSeatsPerAddress)) {
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "Too many players from this address.", 35);
        counters->refused++;
        return nullptr;
    }
    size_t gamesBefore = games.size();
    Game* g = MatchGame(code, onlyOneOrEmpty);
    // Every game taken: a newcomer's network makes room from the one holding the most games, unless
    // the join would be one game too many for its own address anyway.
    if (!g && !(peer && (int)gamesHere.size() >= s.maxGamesPerAddress) && MakeGameRoom(nets, peer, now))
        g = MatchGame(code, onlyOneOrEmpty);
    // A game made for this join, which then does not take it, goes at once.
    auto dropNew = [&]() {
        if (games.size() > gamesBefore && games.back().get() == g)
            games.pop_back();
    };
    if (!g) {
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "The party server is full.", 25);
        counters->refused++;
        return nullptr;
    }
    if (peer && !gamesHere.count(g) && (int)gamesHere.size() >= s.maxGamesPerAddress) {
        dropNew();
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "Too many games from this address.", 33);
        counters->refused++;
        return nullptr;
    }
    // The two join values are the seat's 128-bit secret: its hello and its poll token.
    uint64_t unique = 0, join1 = 0, join2 = 0;
    if (!ServerRandom64(&unique) || !ServerRandom64(&join1) || !ServerRandom64(&join2)) {
        dropNew();
        AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "The party server is full.", 25);
        counters->refused++;
        return nullptr;
    }
    auto p = std::make_unique<Player>();
    p->index = NewIndex(g, now);
    p->unique = (int64_t)(unique >> 1);
    p->join1 = (int64_t)join1;
    p->join2 = (int64_t)join2;
    p->peer = peer;
    p->nets = nets;
    p->joined = p->lastWord = now;
    // Playing under an ID takes the install it was issued to; anyone else sits as a guest, so that
    // knowing a player's ID gives no one its record. The store has told (ReadyToJoin).
    auto owner = owners.find(JoinKey(id, install));
    if (owner != owners.end() ? owner->second : (!s.ownsId || s.ownsId(id, install)))
        p->qorid = id;
    p->name = shown.empty() ? "Player" : shown;
    p->avatar = jd.m_nAvatarIndex >= 0 && jd.m_nAvatarIndex < 40 ? jd.m_nAvatarIndex : 0;
    p->lastHeard = p->lastTaken = now;
    bool known = p->qorid.empty() || life.count(p->qorid) == 0 || life[p->qorid].known;
    GameServerLifeStats& l = Life(p->qorid);
    // A player is greeted as new when no earlier join or round left a record of it.
    p->firstParty = known && l.name.empty() && l.roundsPlayed == 0;
    // The lifetime its mates are shown, as the record stood at the join (a guest's: none).
    CNetPlayerStats& life = p->stats.life;
    life.SetScore(l.score);
    life.SetBestWords(l.medals[0]);
    life.SetMostPoints(l.medals[1]);
    life.SetPhraseLetters(l.medals[2]);
    life.SetMostWords(l.medals[3]);
    life.SetRoundsPlayed(l.roundsPlayed);
    l.name = p->name;
    l.avatar = p->avatar;
    if (!p->qorid.empty()) {
        GameServerLifeChange rename;
        rename.qorid = p->qorid;
        rename.name = p->name;
        rename.avatar = p->avatar;
        rename.rename = true;
        ChangeLife({ rename });
    }
    Player* raw = p.get();
    bool first = g->players.empty();
    g->players.push_back(std::move(p));

    // The join answer.
    unsigned char answer[512];
    int answerLength = QorMultiClient_Server_Join_Answer_Data::Put(answer, sizeof(answer), g->id, raw->join1,
        raw->join2, s.bindAddress.c_str(), m_nTcpPort, s.keepAliveMs, g->sessionId.c_str());
    std::string a((const char*)answer, (size_t)answerLength);
    Send(raw, QORMULTICLIENT_SERVER_JOIN_ANSWER, raw->index, 0, a);

    // Its own welcome, then the players already there, then the round in play.
    Send(raw, QORMULTICLIENT_SERVER_PLAYER_JOINED, raw->index, raw->index, JoinedRecord(g, raw, raw->firstParty));
    for (auto& other : g->players)
        if (other.get() != raw) {
            Send(raw, QORMULTICLIENT_SERVER_PLAYER_JOINED, raw->index, other->index, JoinedRecord(g, other.get(), false));
            Send(other.get(), QORMULTICLIENT_SERVER_PLAYER_JOINED, other->index, raw->index,
                JoinedRecord(g, raw, false));
        }
    if (first) {
        StartRound(g, now);
    } else if (g->phase == Game::PLAYING) {
        raw->inRound = true;
        Send(raw, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g, raw, true));
    }
    return raw;
}

void CGameServer::Impl::RemovePlayer(Game* g, Player* p, int notice)
{
    if (p->fd >= 0) {
        // What is still queued goes out before the link closes.
        if (!p->tcpOut.empty())
            (void)!send(p->fd, p->tcpOut.data(), p->tcpOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        close(p->fd);
    }
    p->fd = -1;
    int index = p->index;
    // The player leaves its game at once but is freed only between two turns of the loop: the
    // caller may be reading its records still.
    for (size_t i = 0; i < g->players.size(); ++i)
        if (g->players[i].get() == p) {
            gone.push_back(std::move(g->players[i]));
            g->players.erase(g->players.begin() + (long)i);
            break;
        }
    // The store holds the record of a player who has gone; the copy here would only grow stale.
    if (Stored() && !Seated(p->qorid))
        life.erase(p->qorid);
    SendAll(g, notice, 0, index, IntPayload(index));
    // The number stays the leaver's while the others may still name it.
    Game::Retired r;
    r.index = index;
    r.leftAt = NowMs();
    for (auto& q : g->players)
        r.told.push_back({ q->unique, q->outQueued });
    g->retired.push_back(std::move(r));
    g->retiredIndexes.insert(index);
}

int CGameServer::Impl::NoteFigures(Game* g, Player* p, const PartyGameMessage& update, int64_t now)
{
    if (update.nLength < PartyMsg_Update_struct::WIRE_SIZE || (g->phase != Game::PLAYING && g->phase != Game::WAITING_STATS))
        return PARTY_UPDATE_REFUSED;
    // An update names its round by the round's number; a game that sends none (0) names it by the
    // phrase. One of an earlier round, come late, counts for nothing.
    PartyMsg_Update_struct u;
    u.Unpack(update.pData);
    if ((u.nRound != 0 ? u.nRound != g->round : u.nPhraseID != g->phrase.id) || !p->inRound)
        return PARTY_UPDATE_REFUSED;
    std::string checked;
    int verdict = PartyTakeUpdate(s.words.get(), g->phrase.text, update.pData, update.nLength, now, s.minWordMs,
        &p->figures, &g->revealed, &checked, &p->stats);
    if (verdict == PARTY_UPDATE_CREDITED) {
        p->lastWord = now;
        g->lastScored = now;
        unsigned char message[PARTY_GAME_ENVELOPE_SIZE + PartyMsg_Update_struct::WIRE_SIZE];
        int n = PartyWire_WriteGameMessage(message, PARTYGAMEMSG_UPDATE, checked.data(), (int)checked.size());
        p->lastUpdate.assign((const char*)message, (size_t)n);
    }
    return verdict;
}

void CGameServer::Impl::Relay(Player* from, Player* to, int type, const unsigned char* d, int length)
{
    PartyGameMessage m;
    bool chat = PartyWire_ReadGameMessage(d, length, &m)
        && (m.nType == PARTYGAMEMSG_CHAT || m.nType == PARTYGAMEMSG_FASTCHAT);
    if (chat && std::find(to->enemies.begin(), to->enemies.end(), from->index) != to->enemies.end())
        return;
    // The sender's index is this server's to stamp: whatever the record claimed is ignored.
    Send(to, type, type == QORMULTICLIENT_SERVER_GAME_MESSAGE ? to->index : 0, from->index,
        std::string((const char*)d, (size_t)length));
    counters->relayed++;
    if ((to->fd >= 0 ? to->tcpOut : to->pollOut).size() > kMaxPending)
        TrimBacklog(to);
}

void CGameServer::Impl::TrimBacklog(Player* p)
{
    std::string& out = p->fd >= 0 ? p->tcpOut : p->pollOut;
    size_t start = p->fd >= 0 ? p->tcpCut : 0;
    const size_t target = kMaxPending / 4 * 3;
    size_t size = out.size();
    for (int pass = 0; pass < 2 && size > target; ++pass) {
        std::string kept = out.substr(0, start);
        kept.reserve(out.size());
        for (size_t at = start; at + 2 <= out.size();) {
            size_t rec = (size_t)((unsigned char)out[at] | (unsigned char)out[at + 1] << 8) + 2;
            const unsigned char* r = (const unsigned char*)out.data() + at;
            int type = r[2] | r[3] << 8;
            bool relayed = (type == QORMULTICLIENT_SERVER_GAME_MESSAGE || type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL)
                && rec >= QORMULTICLIENT_RECORD_HEADER + 2;
            PartyGameMessage m;
            bool update = relayed
                && PartyWire_ReadGameMessage(r + QORMULTICLIENT_RECORD_HEADER, (int)rec - QORMULTICLIENT_RECORD_HEADER, &m)
                && m.nType == PARTYGAMEMSG_UPDATE;
            if (size > target && relayed && (pass == 1 || !update)) {
                size -= rec;
                counters->backlogDropped++;
            } else {
                kept.append(out, at, rec);
            }
            at += rec;
        }
        // What went counts as taken: the marks of leaves queued after it are reached as before.
        p->outTaken += out.size() - kept.size();
        out.swap(kept);
    }
}

bool CGameServer::Impl::HandleRecord(Game* g, Player* p, int type, int word2, const unsigned char* d, int length,
    int64_t now)
{
    counters->recordsIn++;
    p->lastHeard = now;
    // A game message's envelope must fit the record that carries it.
    PartyGameMessage message;
    bool envelopeOk = PartyWire_ReadGameMessage(d, length, &message);
    switch (type) {
    case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER: {
        Player* to = FindPlayer(g, word2);
        // A word update goes to every seat as the server checked it, never to one seat as it came.
        if (!envelopeOk || !to || to == p || message.nType == PARTYGAMEMSG_UPDATE) {
            counters->refused++;
            return true;
        }
        Relay(p, to, QORMULTICLIENT_SERVER_GAME_MESSAGE, d, length);
        return true;
    }
    case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL:
    case QORMULTICLIENT_SEND_ROUND_END_STATS: {
        if (!envelopeOk) {
            counters->refused++;
            return true;
        }
        bool roundEnd = type == QORMULTICLIENT_SEND_ROUND_END_STATS;
        if (roundEnd)
            p->sentRoundEnd = true;
        // A word update reaches the others only as the server checked it; one it refused, nowhere.
        const unsigned char* out = d;
        int outLength = length;
        if (message.nType == PARTYGAMEMSG_UPDATE) {
            if (NoteFigures(g, p, message, now) == PARTY_UPDATE_REFUSED || p->lastUpdate.empty()) {
                counters->refused++;
                return true;
            }
            out = (const unsigned char*)p->lastUpdate.data();
            outLength = (int)p->lastUpdate.size();
        }
        for (auto& other : g->players)
            if (other.get() != p)
                Relay(p, other.get(),
                    roundEnd ? QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END : QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL,
                    out, outLength);
        return true;
    }
    case QORMULTICLIENT_SEND_EXIT_GAME:
        RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_LEFT);
        return false;
    case QORMULTICLIENT_SEND_END_ROUND:
        // Only the whole phrase, as the words this server credited revealed it, ends the round early;
        // what a board says it shows is its own word.
        if (g->phase == Game::PLAYING && p->inRound && PartyPhraseShown(g->phrase.text, g->revealed))
            EndRound(g, now);
        else
            counters->refused++;
        return true;
    case QORMULTICLIENT_SEND_ADD_ENEMY:
    case QORMULTICLIENT_SEND_REMOVE_ENEMY: {
        if (length < 4) {
            counters->refused++;
            return true;
        }
        int who = ReadInt(d);
        p->enemies.erase(std::remove(p->enemies.begin(), p->enemies.end(), who), p->enemies.end());
        if (type == QORMULTICLIENT_SEND_ADD_ENEMY && who != p->index && p->enemies.size() < kMaxEnemies)
            p->enemies.push_back(who);
        return true;
    }
    case QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK:
        p->clicked = true;
        return true;
    case QORMULTICLIENT_SEND_GET_STATE: {
        QorMultiClient_Player_Get_State_Data st;
        st.Get(d, length);
        // Seats the asker shows that are gone, players it lacks, and the round in play.
        for (int i = 0; i < 3; ++i)
            if (st.m_nUnique[i] != -1 && st.m_nIndex[i] != 0) {
                Player* q = FindPlayer(g, st.m_nIndex[i]);
                if (!q || q->unique != st.m_nUnique[i])
                    Send(p, QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, st.m_nIndex[i], IntPayload(st.m_nIndex[i]));
            }
        for (auto& q : g->players) {
            if (q.get() == p)
                continue;
            bool known = false;
            for (int i = 0; i < 3; ++i)
                known = known || (st.m_nIndex[i] == q->index && st.m_nUnique[i] == q->unique);
            if (!known)
                Send(p, QORMULTICLIENT_SERVER_PLAYER_JOINED, p->index, q->index, JoinedRecord(g, q.get(), false));
        }
        if (g->phase == Game::PLAYING) {
            Send(p, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g, p, false));
            // Then every other seat's figures, reveals and words so far, as their last update
            // told them: each update holds the round's totals and the letters that board shows.
            for (auto& q : g->players)
                if (q.get() != p && !q->lastUpdate.empty())
                    Relay(q.get(), p, QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL,
                        (const unsigned char*)q->lastUpdate.data(), (int)q->lastUpdate.size());
        }
        return true;
    }
    case QORMULTICLIENT_SEND_KEEP_ALIVE:
    case QORMULTICLIENT_SEND_UPDATE_STATS: // medals and score are this server's own count
    case QORMULTICLIENT_SEND_ADD_FRIEND:
    case QORMULTICLIENT_SEND_REMOVE_FRIEND:
        return true;
    default:
        counters->refused++;
        return true;
    }
}

namespace {

struct LimitOption {
    const char* name;
    int GameServerLimits::*value;
    int max;
    int scale; // the option's unit in the limit's (seconds in milliseconds)
};

const LimitOption kLimitOptions[] = {
    { "--party-max-games", &GameServerLimits::maxGames, 60000, 1 },
    { "--party-scored-minutes", &GameServerLimits::scoredMs, 1440, 60000 },
    { "--party-max-links", &GameServerLimits::maxConnections, 1000000, 1 },
    { "--party-links-per-address", &GameServerLimits::maxPerAddress, 1000000, 1 },
    { "--party-seats-per-address", &GameServerLimits::maxSeatsPerAddress, 1000000, 1 },
    { "--party-games-per-address", &GameServerLimits::maxGamesPerAddress, 60000, 1 },
    { "--party-poll-seats-per-address", &GameServerLimits::maxPollSeatsPerAddress, 1000000, 1 },
    { "--party-poll-seats", &GameServerLimits::maxPollSeats, 1000000, 1 },
    { "--party-hello-seconds", &GameServerLimits::helloMs, 3600, 1000 },
    { "--party-standings-seconds", &GameServerLimits::displayMs, 3600, 1000 },
};

} // namespace

const char* GameServerLimitsHelp()
{
    static char text[4096];
    GameServerSettings d;
    snprintf(text, sizeof(text),
        "Party server bounds (what the party ports hold for clients at most):\n"
        "  --party-max-games N        games at once (default %d); when all are taken, a join that needs one more\n"
        "                             takes the place of the game idle longest whose every seat is of a network\n"
        "                             holding more than its share (below) and nobody has scored a word in for\n"
        "                             --party-scored-minutes, else it is refused\n"
        "  --party-scored-minutes N   a word credited in a game keeps it from giving way for this long (default %d)\n"
        "  --party-max-links N        HTTP links, and TCP links waiting for their hello, each (default %d); when\n"
        "                             they are all taken, the oldest silent link of the address holding the most\n"
        "                             makes room for a new one\n"
        "  --party-links-per-address N  of those from one address (default %d); past it, its own oldest goes\n"
        "  --party-hello-seconds N    an HTTP link must bring its request, a TCP link its hello, within this (default %d)\n"
        "  --party-seats-per-address N  players seated from one address (default %d)\n"
        "  --party-games-per-address N  games the seats of one address sit in (default %d)\n"
        "  --party-poll-seats-per-address N  seats of one address kept by polls alone, without a TCP link (default %d)\n"
        "  --party-poll-seats N       seats kept by polls alone on the whole server (default %d): a seat takes one\n"
        "                             only when it has not said its hello on the TCP port by its deadline. The last\n"
        "                             quarter is only for a client whose network holds none; when they are all\n"
        "                             taken, the seat takes the place of the seat longest without a word of the\n"
        "                             network holding the most, else it goes\n"
        "  --party-standings-seconds N  how long a round's standings show before the next round starts, unless\n"
        "                             every player clicks on first (default %d)\n"
        "  Fair shares of the whole server's games and poll-only seats: a client counts by its address and\n"
        "  its networks, IPv4 by /24 and /16, IPv6 by /64, /56 and /48, looked for from the widest network\n"
        "  down. A network gives way only when it holds more than the newcomer's would with the new game or\n"
        "  seat: a seat of the network holding the most, or a game all of whose seats are of such networks,\n"
        "  whichever they are; the seats that give way are told they timed out.\n"
        "  Past %zu kB of records waiting for a player, the oldest of the other players' messages to it go;\n"
        "  a player is dropped only for its own silence or to give way as above. The server keeps the\n"
        "  lifetime records of at most %d players not seated, each for %d s after its last use.\n",
        d.maxGames, d.scoredMs / 60000, d.maxConnections, d.maxPerAddress, d.helloMs / 1000, d.maxSeatsPerAddress, d.maxGamesPerAddress,
        d.maxPollSeatsPerAddress, d.maxPollSeats, d.displayMs / 1000, kMaxPending / 1024, d.maxLifeRecords, d.lifeExpiryMs / 1000);
    return text;
}

int GameServerLimitsOption(const char* option, const char* value, GameServerLimits* limits)
{
    for (const LimitOption& o : kLimitOptions) {
        if (strcmp(option, o.name) != 0)
            continue;
        char* end = nullptr;
        long n = value ? strtol(value, &end, 10) : 0;
        if (!value || !*value || *end || n < 1 || n > o.max)
            return -1;
        limits->*o.value = (int)n * o.scale;
        return 1;
    }
    return 0;
}

CGameServer::CGameServer()
    : m_pImpl(new Impl)
{
    m_pImpl->counters = &m_Counters;
}

CGameServer::~CGameServer()
{
    Stop();
}

bool CGameServer::Start(const GameServerSettings& settings)
{
    Stop();
    Impl& im = *m_pImpl;
    im.s = settings;
    if (!settings.keyFile.empty() && !QorEncryptHasKeys() && !QorEncryptLoadKeyFile(settings.keyFile.c_str())) {
        fprintf(stderr, "game server: cannot read the scrambler key %s\n", settings.keyFile.c_str());
        return false;
    }
    im.httpListen = Listen(settings.bindAddress, settings.httpPort, &m_nHttpPort);
    im.tcpListen = Listen(settings.bindAddress, settings.tcpPort, &m_nTcpPort);
    if (im.httpListen < 0 || im.tcpListen < 0) {
        if (im.httpListen >= 0)
            close(im.httpListen);
        if (im.tcpListen >= 0)
            close(im.tcpListen);
        im.httpListen = im.tcpListen = -1;
        return false;
    }
    im.m_nHttpPort = m_nHttpPort;
    im.m_nTcpPort = m_nTcpPort;
    im.StartStore();
    m_bStop = false;
    m_Thread = std::thread(&CGameServer::Run, this);
    return true;
}

void CGameServer::Stop()
{
    if (m_Thread.joinable()) {
        m_bStop = true;
        m_Thread.join();
    }
    Impl& im = *m_pImpl;
    im.StopStore();
    std::lock_guard<std::mutex> g(im.lock);
    for (auto& c : im.http)
        if (c.fd >= 0)
            close(c.fd);
    for (auto& c : im.pending)
        if (c.fd >= 0)
            close(c.fd);
    for (auto& game : im.games)
        for (auto& p : game->players)
            if (p->fd >= 0)
                close(p->fd);
    im.http.clear();
    im.pending.clear();
    im.games.clear();
    im.gone.clear();
    im.loading.clear();
    if (im.httpListen >= 0)
        close(im.httpListen);
    if (im.tcpListen >= 0)
        close(im.tcpListen);
    im.httpListen = im.tcpListen = -1;
}

std::string CGameServer::HttpHost() const
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HttpHostLocked();
}

std::string CGameServer::HandleHttpBody(const std::string& body)
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HandleBody(body, NowMs());
}

bool CGameServer::GetLifeStats(const std::string& qorid, GameServerLifeStats* out)
{
    GameServerLifeStats l;
    std::function<int(const std::string&, GameServerLifeStats*)> load;
    {
        std::lock_guard<std::mutex> g(m_pImpl->lock);
        auto it = m_pImpl->life.find(qorid);
        // With a host store, a record held here is the store's only while its player is seated.
        if (it != m_pImpl->life.end() && it->second.known && (!m_pImpl->Stored() || m_pImpl->Seated(qorid)))
            l = it->second.stats;
        else
            load = m_pImpl->s.loadLife;
        if (!load && it == m_pImpl->life.end())
            return false;
    }
    // The store is read outside the loop's lock, so the loop goes on meanwhile.
    if (load && load(qorid, &l) <= 0)
        return false;
    if (out)
        *out = l;
    return true;
}

int CGameServer::NumGames()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return (int)m_pImpl->games.size();
}

int CGameServer::NumPlayers()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    int n = 0;
    for (auto& game : m_pImpl->games)
        n += (int)game->players.size();
    return n;
}

void CGameServer::Run()
{
    Impl& im = *m_pImpl;
    while (!m_bStop) {
        Impl::PollSet set;
        {
            std::lock_guard<std::mutex> g(im.lock);
            // Nothing holds a removed player any more: the owners below are taken afresh.
            im.gone.clear();
            im.BuildPollSet(&set);
        }
        poll(set.fds.data(), set.fds.size(), 10);
        std::lock_guard<std::mutex> g(im.lock);
        im.TakeTurn(set, NowMs());
    }
}

} // namespace lexserver
