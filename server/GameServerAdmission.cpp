// The party game server's admission: joins, the game a join goes to, players' names and seat
// numbers, the fair shares of games and poll-only seats and who gives way, and a player's leave.
#include "GameServerImpl.h"

namespace lexserver {

void GameServerImpl::FreeRetired(Game* g, int64_t now)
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

int GameServerImpl::NewIndex(Game* g, int64_t now)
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

Game* GameServerImpl::MatchGame(const std::string& code, bool onlyOneOrEmpty)
{
    int64_t now = NowMs();
    // A game emptied this turn goes at the turn's end and holds no room meanwhile; a join that takes
    // it makes it a game with seats again, so it counts as a new one would.
    int live = 0;
    for (auto& g : games)
        live += !g->players.empty();
    for (auto& g : games) {
        if (g->closed || g->code != code || (int)g->players.size() >= kMaxPlayers)
            continue;
        if (g->players.empty() && live >= s.maxGames)
            continue;
        // A game whose every number is held or still named takes nobody until one is free.
        FreeRetired(g.get(), now);
        if (g->retiredIndexes.size() + g->players.size() >= (size_t)kMaxIndex)
            continue;
        if (onlyOneOrEmpty && g->players.size() > 1)
            continue;
        return g.get();
    }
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

// Characters that show nothing and take no room: the format characters (the soft hyphen, the
// zero-width space, joiners and marks, the embeddings, overrides and isolates that set the text's
// direction, the word joiner and invisible operators, the byte-order mark, variation selectors,
// tags and their like). Dropped wherever they are: an override or isolate turns the rest of the name,
// and the mates' names after it, around on a screen that honours it, and the rest only hide a name.
static bool IsInvisibleFormat(uint32_t code)
{
    return code == 0x00AD || code == 0x034F || code == 0x061C || code == 0x180E || code == 0x17B4 || code == 0x17B5
        || (code >= 0x180B && code <= 0x180F) || (code >= 0x200B && code <= 0x200F)
        || (code >= 0x202A && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F)
        || (code >= 0xFE00 && code <= 0xFE0F) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB)
        || (code >= 0x1BCA0 && code <= 0x1BCA3) || (code >= 0x1D173 && code <= 0x1D17A)
        || (code >= 0xE0000 && code <= 0xE0FFF);
}

// Characters that take room and show nothing: the spaces, the line and paragraph separators, and the
// fillers of the Hangul and braille blocks. Kept inside a name; a name of nothing else is none.
static bool IsBlank(uint32_t code)
{
    return code == ' ' || code == 0x00A0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028
        || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000 || code == 0x115F || code == 0x1160
        || code == 0x3164 || code == 0xFFA0 || code == 0x2800;
}

std::string GameServerPlayerName(const char* raw)
{
    const size_t kMaxNameBytes = 31;
    // A Latin-1 letter, a cut or overlong sequence and a surrogate start no whole character.
    std::string out;
    bool visible = false;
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
            visible = true;
            n = 1;
        } else if (code < 32 || (code >= 127 && code < 160) || code == 0x2028 || code == 0x2029) {
            // A line or paragraph separator would break the name over lines where it is shown.
            out += ' ';
        } else if (IsInvisibleFormat(code)) {
            // Left out.
        } else {
            if (out.size() + (size_t)n > kMaxNameBytes)
                break;
            out.append((const char*)c, (size_t)n);
            visible = visible || !IsBlank(code);
        }
        c += n;
        if (out.size() >= kMaxNameBytes)
            break;
    }
    // A name with nothing to see is no name: the join then plays under the name an empty one gets.
    return visible ? out : std::string();
}

void GameServerImpl::PollPlaces::Add(Game* g, Player* p, int by)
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

int GameServerImpl::PollPlaces::Holds(int level, uint64_t key) const
{
    auto it = holds[level].find(key);
    return it == holds[level].end() ? 0 : it->second;
}

bool GameServerImpl::RoomFrom(const PollPlaces& places, const PeerNets& nets, uint32_t peer, int* level, uint64_t* key)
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

bool GameServerImpl::MakeGameRoom(const PeerNets& nets, uint32_t peer, int64_t now)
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
        int ownGames = own == holds[level].end() ? 0 : own->second;
        // A network's share: the games over the networks holding any, the newcomer's counted.
        int networks = (int)holds[level].size() + (ownGames == 0);
        int share = std::max(1, s.maxGames / std::max(1, networks));
        // A newcomer whose own network would hold more than its share with one more takes nothing,
        // here or at a narrower level, where a crowd's parts would each look small.
        if (ownGames + 1 > share)
            return false;
        uint64_t most = 0;
        int mostGames = 0;
        for (auto& h : holds[level])
            if (h.first != mine && h.second > mostGames) {
                most = h.first;
                mostGames = h.second;
            }
        if (!most || mostGames <= share || mostGames <= ownGames + 1)
            continue;
        Game* victim = GiveWayGame(level, most, now);
        if (victim) {
            victim->closed = true;
            while (!victim->players.empty()) {
                counters->linksDropped++;
                RemovePlayer(victim, victim->players.front().get(), QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
            }
            return true;
        }
    }
    return false;
}

Game* GameServerImpl::GiveWayGame(int level, uint64_t key, int64_t now)
{
    // Of the games every seat of which is of the network, the one longest without a word or a join,
    // one nobody has scored in lately before any other: whether it was scored in or not, it goes
    // before a game of players of several networks would.
    Game* idlest = nullptr;
    int64_t idleSince = 0;
    bool idlestScored = true;
    for (auto& g : games) {
        if (g->players.empty() || g->closed)
            continue;
        bool all = true;
        int64_t since = g->lastScored;
        for (auto& q : g->players) {
            all = all && ShareKey(q->nets, q->peer, level) == key;
            since = std::max(since, q->lastWord);
        }
        if (!all)
            continue;
        bool scored = g->lastScored && now - g->lastScored < s.scoredMs;
        if (!idlest || (idlestScored && !scored) || (scored == idlestScored && since < idleSince)) {
            idlest = g.get();
            idleSince = since;
            idlestScored = scored;
        }
    }
    return idlest;
}

void GameServerImpl::PlacePollSeats(int64_t now)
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

Player* GameServerImpl::Refuse(std::string* refusal, const char* why)
{
    AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, why, (int)strlen(why));
    counters->refused++;
    return nullptr;
}

GameServerImpl::AddressHolds GameServerImpl::HeldBy(uint32_t peer)
{
    AddressHolds here;
    if (!peer)
        return here;
    for (auto& game : games)
        for (auto& q : game->players)
            if (q->peer == peer) {
                ++here.seats;
                here.pollSeats += q->fd < 0;
                here.games.insert(game.get());
            }
    return here;
}

Player* GameServerImpl::Join(const unsigned char* data, int length, const std::string& code,
    bool onlyOneOrEmpty, int64_t now, std::string* refusal, uint32_t peer, const std::string& install,
    const PeerNets& nets)
{
    char id[256], name[256];
    QorMultiClient_Player_Join_Data jd;
    jd.Get(data, length, id, sizeof(id), name, sizeof(name));
    if (!id[0] || strlen(id) > kMaxIdLength)
        return Refuse(refusal, "No valid player ID.");
    if (code.size() > kMaxIdLength)
        return Refuse(refusal, "No valid game code.");
    // One client address holds a few seats, a few of them by polls alone, in a few games: a handful
    // of addresses cannot hold the tables. The seats on polls alone of the whole server are placed at
    // their hello deadline (PlacePollSeats): a join that brings its hello in time never waits for one.
    AddressHolds here = HeldBy(peer);
    if (peer && (here.seats >= s.maxSeatsPerAddress || here.pollSeats >= s.maxPollSeatsPerAddress))
        return Refuse(refusal, "Too many players from this address.");
    bool ownFull = peer && (int)here.games.size() >= s.maxGamesPerAddress;
    size_t gamesBefore = games.size();
    Game* g = MatchGame(code, onlyOneOrEmpty);
    // Every game taken: a newcomer's network makes room from the one holding the most games, unless
    // the join would be one game too many for its own address anyway.
    if (!g && !ownFull && MakeGameRoom(nets, peer, now))
        g = MatchGame(code, onlyOneOrEmpty);
    if (!g)
        return Refuse(refusal, "The party server is full.");
    // A game made for this join, which then does not take it, goes at once.
    bool made = games.size() > gamesBefore && games.back().get() == g;
    const char* why = nullptr;
    if (ownFull && !here.games.count(g))
        why = "Too many games from this address.";
    // The two join values are the seat's 128-bit secret: its hello and its poll token.
    uint64_t unique = 0, join1 = 0, join2 = 0;
    if (!why && (!ServerRandom64(&unique) || !ServerRandom64(&join1) || !ServerRandom64(&join2)))
        why = "The party server is full.";
    if (why) {
        if (made)
            games.pop_back();
        return Refuse(refusal, why);
    }
    auto p = std::make_unique<Player>();
    p->index = NewIndex(g, now);
    p->unique = (int64_t)(unique >> 1);
    p->join1 = (int64_t)join1;
    p->join2 = (int64_t)join2;
    p->peer = peer;
    p->nets = nets;
    p->joined = p->lastWord = p->lastHeard = p->lastTaken = now;
    // Playing under an ID takes the install it was issued to; anyone else sits as a guest, so that
    // knowing a player's ID gives no one its record. The store has told (ReadyToJoin).
    auto owner = owners.find(JoinKey(id, install));
    if (owner != owners.end() ? owner->second : (!s.ownsId || s.ownsId(id, install)))
        p->qorid = id;
    std::string shown = GameServerPlayerName(name);
    p->name = shown.empty() ? "Player" : shown;
    p->avatar = jd.m_nAvatarIndex >= 0 && jd.m_nAvatarIndex < 40 ? jd.m_nAvatarIndex : 0;
    TakeLifeAtJoin(p.get());
    Player* raw = p.get();
    g->players.push_back(std::move(p));
    Greet(g, raw, now);
    return raw;
}

void GameServerImpl::TakeLifeAtJoin(Player* p)
{
    bool known = p->qorid.empty() || life.count(p->qorid) == 0 || life[p->qorid].known;
    GameServerLifeStats& l = Life(p->qorid);
    // A player is greeted as new when no earlier join or round left a record of it.
    p->firstParty = known && l.name.empty() && l.roundsPlayed == 0;
    // The lifetime its mates are shown, as the record stood at the join (a guest's: none).
    CNetPlayerStats& shown = p->stats.life;
    shown.SetScore(l.score);
    shown.SetBestWords(l.medals[0]);
    shown.SetMostPoints(l.medals[1]);
    shown.SetPhraseLetters(l.medals[2]);
    shown.SetMostWords(l.medals[3]);
    shown.SetRoundsPlayed(l.roundsPlayed);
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
}

void GameServerImpl::Greet(Game* g, Player* p, int64_t now)
{
    // The join answer.
    unsigned char answer[512];
    int answerLength = QorMultiClient_Server_Join_Answer_Data::Put(answer, sizeof(answer), g->id, p->join1, p->join2,
        s.bindAddress.c_str(), m_nTcpPort, s.keepAliveMs, g->sessionId.c_str());
    Send(p, QORMULTICLIENT_SERVER_JOIN_ANSWER, p->index, 0, std::string((const char*)answer, (size_t)answerLength));
    // Its own welcome, then the players already there, then the round in play.
    Send(p, QORMULTICLIENT_SERVER_PLAYER_JOINED, p->index, p->index, JoinedRecord(g, p, p->firstParty));
    for (auto& other : g->players)
        if (other.get() != p) {
            Send(p, QORMULTICLIENT_SERVER_PLAYER_JOINED, p->index, other->index, JoinedRecord(g, other.get(), false));
            Send(other.get(), QORMULTICLIENT_SERVER_PLAYER_JOINED, other->index, p->index, JoinedRecord(g, p, false));
        }
    if (g->players.size() == 1) {
        StartRound(g, now);
    } else if (g->phase == Game::PLAYING) {
        p->inRound = true;
        Send(p, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g, p, true));
        // Then the round as it stands, from each seat in it: its figures and statistics, and the
        // letters shown (those of the joiner's own words too, when it was here before).
        for (auto& q : g->players)
            if (q.get() != p && q->inRound) {
                std::string state = SeatState(g, q.get());
                Relay(q.get(), p, QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, (const unsigned char*)state.data(),
                    (int)state.size());
            }
    }
}

void GameServerImpl::RemovePlayer(Game* g, Player* p, int notice)
{
    if (p->fd >= 0) {
        // What is still queued goes out before the link closes.
        if (!p->tcpOut.empty())
            (void)!send(p->fd, p->tcpOut.data(), p->tcpOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        close(p->fd);
    }
    p->fd = -1;
    p->overBound = true; // nothing more is queued for it
    loop.Cancel(&p->timer); // nor is anything due for it
    GameDue(g, NowMs()); // the leave may end the game's phase (the others all sent or clicked)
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

} // namespace lexserver
