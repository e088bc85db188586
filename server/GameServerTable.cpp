// The party game server's table: the rounds (deal, end, standings and medals, the next round), the
// referee of each seat's words, and the records a seated player sends.
#include "GameServerImpl.h"

#include "core/kit/LittleEndian.h"

namespace lexserver {

Player* GameServerImpl::FindPlayer(Game* g, int index)
{
    for (auto& p : g->players)
        if (p->index == index)
            return p.get();
    return nullptr;
}

Game* GameServerImpl::FindGame(int id)
{
    for (auto& g : games)
        if (g->id == id)
            return g.get();
    return nullptr;
}

std::string GameServerImpl::JoinedRecord(Game* g, Player* p, bool welcomeFirst)
{
    (void)g;
    return LifeRecord(p->name, p->avatar, Life(p->qorid), welcomeFirst, p->unique);
}

std::string GameServerImpl::NextRoundPayload(Game* g, Player* p, bool fresh)
{
    unsigned char buf[1024];
    uint64_t deal = PartyDeal(&p->figures, g->phrase.text, fresh);
    int n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), g->phrase.id, g->phrase.text.c_str(),
        g->phrase.category.c_str(), g->phrase.credit.c_str(), g->round, deal);
    return std::string((const char*)buf, (size_t)n);
}

std::string GameServerImpl::RoundPayload(Game* g)
{
    return IntPayload(g->phrase.id) + IntPayload(g->round);
}

void GameServerImpl::StartRound(Game* g, int64_t now)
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

void GameServerImpl::EndRound(Game* g, int64_t now)
{
    g->phase = Game::WAITING_STATS;
    g->phaseStart = now;
    SendAll(g, QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, RoundPayload(g));
}

void GameServerImpl::ShowStandings(Game* g, int64_t now)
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
    const int64_t wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    for (GameServerLifeChange& c : changes)
        if (!c.qorid.empty() && MayRecord(c.qorid, now)) {
            c.wallMs = wallMs;
            c.allowanceSpanMs = s.recordSpanMs;
            recorded.push_back(c);
        }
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
    // Then each seat's points as counted here, so that every game counts its own player's round as
    // the records do, whatever its board made of words this server refused or never had.
    for (Player* p : ranked)
        standings += IntPayload(p->index) + IntPayload(std::max(p->figures.points, 0));
    SendAll(g, QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings);
}

void GameServerImpl::Tick(Game* g, int64_t now)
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

int GameServerImpl::NoteFigures(Game* g, Player* p, const PartyGameMessage& update, int64_t now)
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

std::string GameServerImpl::SeatState(Game* g, Player* p)
{
    return PartyStateUpdate(p->lastUpdate, g->phrase.id, g->round, g->phrase.text, g->revealed, p->figures, &p->stats);
}

bool GameServerImpl::HandleRecord(Game* g, Player* p, int type, int word2, const unsigned char* d, int length,
    int64_t now)
{
    counters->recordsIn++;
    p->lastHeard = now;
    // A game message's envelope must fit the record that carries it.
    PartyGameMessage message;
    bool envelopeOk = PartyWire_ReadGameMessage(d, length, &message);
    bool taken = true;
    switch (type) {
    case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER: {
        Player* to = FindPlayer(g, word2);
        // A word update goes to every seat as the server checked it, never to one seat as it came.
        taken = envelopeOk && to && to != p && message.nType != PARTYGAMEMSG_UPDATE;
        if (taken)
            Relay(p, to, QORMULTICLIENT_SERVER_GAME_MESSAGE, d, length);
        break;
    }
    case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL:
    case QORMULTICLIENT_SEND_ROUND_END_STATS:
        taken = envelopeOk && RelayToAll(g, p, type == QORMULTICLIENT_SEND_ROUND_END_STATS, message, d, length, now);
        break;
    case QORMULTICLIENT_SEND_EXIT_GAME:
        RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_LEFT);
        return false;
    case QORMULTICLIENT_SEND_END_ROUND:
        // Only the whole phrase, as the words this server credited revealed it, ends the round early;
        // what a board says it shows is its own word.
        taken = g->phase == Game::PLAYING && p->inRound && PartyPhraseShown(g->phrase.text, g->revealed);
        if (taken)
            EndRound(g, now);
        break;
    case QORMULTICLIENT_SEND_ADD_ENEMY:
    case QORMULTICLIENT_SEND_REMOVE_ENEMY:
        taken = TakeEnemy(p, type == QORMULTICLIENT_SEND_ADD_ENEMY, d, length);
        break;
    case QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK:
        p->clicked = true;
        break;
    case QORMULTICLIENT_SEND_GET_STATE:
        AnswerState(g, p, d, length);
        break;
    case QORMULTICLIENT_SEND_KEEP_ALIVE:
        // Answered, so that a game can tell a server that stopped from one with nothing to say.
        if (p->fd >= 0)
            Send(p, QORMULTICLIENT_SERVER_KEEP_ALIVE_ANSWER, 0, 0, std::string());
        return true;
    case QORMULTICLIENT_SEND_UPDATE_STATS: // medals and score are this server's own count
    case QORMULTICLIENT_SEND_ADD_FRIEND:
    case QORMULTICLIENT_SEND_REMOVE_FRIEND:
        break;
    default:
        taken = false;
        break;
    }
    if (!taken)
        counters->refused++;
    return true;
}

bool GameServerImpl::RelayToAll(Game* g, Player* p, bool roundEnd, const PartyGameMessage& message,
    const unsigned char* d, int length, int64_t now)
{
    if (roundEnd)
        p->sentRoundEnd = true;
    // A word update reaches the others only as the server checked it; one it refused, nowhere.
    const unsigned char* out = d;
    int outLength = length;
    std::string state;
    if (message.nType == PARTYGAMEMSG_UPDATE) {
        int verdict = NoteFigures(g, p, message, now);
        if (verdict == PARTY_UPDATE_REFUSED)
            return false;
        // The board's last update sent again (for a mate who joined, or at the round's end) goes as
        // the round now stands: the letters other seats revealed since, and its figures even before
        // its first word.
        if (verdict != PARTY_UPDATE_CREDITED)
            state = SeatState(g, p);
        const std::string& sent = verdict == PARTY_UPDATE_CREDITED ? p->lastUpdate : state;
        out = (const unsigned char*)sent.data();
        outLength = (int)sent.size();
    }
    for (auto& other : g->players)
        if (other.get() != p)
            Relay(p, other.get(),
                roundEnd ? QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END : QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, out,
                outLength);
    return true;
}

bool GameServerImpl::TakeEnemy(Player* p, bool add, const unsigned char* d, int length)
{
    CLittleEndianReader in(d, (size_t)std::max(0, length));
    int who = in.GetInt32();
    if (in.Failed())
        return false;
    p->enemies.erase(std::remove(p->enemies.begin(), p->enemies.end(), who), p->enemies.end());
    if (add && who != p->index && p->enemies.size() < kMaxEnemies)
        p->enemies.push_back(who);
    return true;
}

void GameServerImpl::AnswerState(Game* g, Player* p, const unsigned char* d, int length)
{
    // While the answer to an earlier request still waits for the asker, it answers this one too:
    // any number of requests queue one answer, however fast they come.
    if (p->outTaken < p->stateQueuedTo)
        return;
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
        // Then every other seat's figures, last word and statistics, and the letters the round's
        // credited words revealed, as the round now stands.
        for (auto& q : g->players)
            if (q.get() != p && q->inRound) {
                std::string state = SeatState(g, q.get());
                Relay(q.get(), p, QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, (const unsigned char*)state.data(),
                    (int)state.size());
            }
    }
    p->stateQueuedTo = p->outQueued;
}

} // namespace lexserver
