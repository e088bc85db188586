// The party game server's tables against what many joins, many addresses and a flood make of them:
// every round its own number even with one phrase, a seat's number never worn by another while it
// can be named, poll-only seats bounded for the whole server with room kept for newcomers, names made
// fit for every store, and a chat flood that costs the flooder and never the reader.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "peers/GameServerDriver.h"
#include "support/PartyBoard.h"
#include "support/PartyRecords.h"
#include "support/PartyWords.h"
#include "support/TestEnv.h"
#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"

typedef std::vector<unsigned char> Bytes;

namespace {

typedef lextest::PartyRec Rec;

int Find(const std::vector<Rec>& recs, int type, size_t from = 0)
{
    for (size_t i = from; i < recs.size(); ++i)
        if (recs[i].type == type)
            return (int)i;
    return -1;
}

int ReadInt(const Bytes& b, size_t at)
{
    return b.size() < at + 4 ? 0 : (int)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

// A seat taken through the poll path of a server in this process.
struct Seat {
    lexserver::CGameServer* server = nullptr;
    int game = 0, index = 0;
    std::string token;
    Bytes joinValues; // the hello's
    std::vector<Rec> seen;

    bool Join(lexserver::CGameServer& s, const char* id, const char* code, const char* name = nullptr)
    {
        server = &s;
        seen = lextest::PollRecords(s.HandleHttpBody(std::string("action=message&game=-2&player=0&gameinstname=")
            + code + "&data=" + lextest::JoinRecord(id, name ? name : id)));
        int a = Find(seen, QORMULTICLIENT_SERVER_JOIN_ANSWER);
        if (a < 0 || seen[a].payload.size() < 18)
            return false;
        index = seen[a].word2;
        game = seen[a].payload[0] | seen[a].payload[1] << 8;
        token = lextest::SeatToken(seen[a].payload);
        joinValues.assign(seen[a].payload.begin() + 2, seen[a].payload.begin() + 18);
        return true;
    }
    std::vector<Rec> Poll(const std::string& records = std::string())
    {
        std::vector<Rec> got = lextest::PollRecords(server->HandleHttpBody("action=message&game=" + std::to_string(game)
            + "&player=" + std::to_string(index) + "&token=" + token + "&data=" + records));
        seen.insert(seen.end(), got.begin(), got.end());
        return got;
    }
    void Leave() { Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, 0, Bytes())); }
};

std::string Hex(int n)
{
    char t[16];
    snprintf(t, sizeof(t), "%x", n);
    return t;
}

lexserver::GameServerSettings OnePhrase()
{
    lexserver::GameServerSettings s;
    s.roundMs = 60000;
    s.statsWaitMs = 200;
    s.displayMs = 300;
    s.warningMs = 100;
    s.phrases = { { 201, "A STITCH IN TIME", "Saying", "" } };
    s.words = lextest::GameWords();
    return s;
}

// An update naming its round by number, as the game sends it; its word counts for nothing here.
std::string Update(int phraseId, int round)
{
    PartyMsg_Update_struct u;
    u.Clear();
    u.nPhraseID = phraseId;
    snprintf(u.sCurWord, 14, "%s", "TIME");
    u.nRound = round;
    Bytes w(PartyMsg_Update_struct::WIRE_SIZE);
    u.Pack(w.data());
    return lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, lextest::Envelope(PARTYGAMEMSG_UPDATE, w));
}

// A seat taken over loopback from an address of its own, which the server counts by its networks;
// its board is dealt the grid its rounds bring.
struct FarSeat {
    int port = 0;
    std::string from;
    int game = 0, index = 0;
    std::string token, refusal;
    std::string forwarded; // the client a trusted proxy names for it, if any
    lextest::PartyBoard board;

    std::vector<Rec> Post(const std::string& body)
    {
        std::string headers = forwarded.empty() ? std::string() : "X-Forwarded-For: " + forwarded + "\r\n";
        std::vector<Rec> recs = lextest::PollRecords(
            lextest::ReplyBody(lextest::PostFrom(port, WIRE_PATH_MULTIGAME, body, from.c_str(), 10000, headers)));
        for (const Rec& r : recs) {
            QorMultiClient_Server_Next_Round_Data d;
            if (r.type == QORMULTICLIENT_SERVER_NEXT_ROUND && d.Get(r.payload.data(), (int)r.payload.size()))
                board.Deal(d.m_nPhraseID, d.m_nDeal, d.m_sPhrase);
        }
        return recs;
    }
    bool Join(lexserver::CGameServer& server, const std::string& address, const std::string& code)
    {
        port = server.HttpPort();
        from = address;
        std::vector<Rec> recs = Post("action=message&game=-2&player=0&gameinstname=" + code + "&data="
            + lextest::JoinRecord("FAR", "Eve"));
        int a = Find(recs, QORMULTICLIENT_SERVER_JOIN_ANSWER);
        int r = Find(recs, QORMULTICLIENT_SERVER_JOIN_REFUSED);
        if (r >= 0)
            refusal.assign(recs[r].payload.begin(), recs[r].payload.end());
        if (a < 0 || recs[a].payload.size() < 18)
            return false;
        index = recs[a].word2;
        game = recs[a].payload[0] | recs[a].payload[1] << 8;
        token = lextest::SeatToken(recs[a].payload);
        return true;
    }
    std::vector<Rec> Poll(const std::string& records)
    {
        return Post("action=message&game=" + std::to_string(game) + "&player=" + std::to_string(index) + "&token="
            + token + "&data=" + records);
    }
    // Whether the seat is still held: asked for, the round in play comes back.
    bool Held()
    {
        return Find(Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, index, std::string(48, '\xff'))),
                   QORMULTICLIENT_SERVER_NEXT_ROUND)
            >= 0;
    }
    // A true word of its grid, as its game plays one.
    void PlayWord(const lexserver::CPartyWords& words)
    {
        Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, board.Word(words)));
    }
};

} // namespace

// Two rounds of the one phrase are two rounds: each deal, and each round's end, carries the round's own
// number; an update of the round before, sent in the new one, is given to no one who asks for the
// state of the new round, who is sent each seat's figures of the new round instead. Nobody plays a word in the first, which therefore gives no medals.
TEST(PartyTable, EachRoundHasItsOwnNumberWhateverItsPhrase)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.roundMs = 1500;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "rounds"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "rounds"));
    auto dealt = [](const std::vector<Rec>& seen, size_t from, int* round) {
        int r = Find(seen, QORMULTICLIENT_SERVER_NEXT_ROUND, from);
        if (r < 0)
            return -1;
        QorMultiClient_Server_Next_Round_Data d;
        d.Get(seen[r].payload.data(), (int)seen[r].payload.size());
        *round = d.m_nRound;
        return r;
    };
    int round1 = 0;
    ASSERT_GE(dealt(ann.seen, 0, &round1), 0);
    ASSERT_NE(round1, 0);
    // The round ends at its time; its notices name it; the next deal has the same phrase, another number.
    int next = -1, round2 = 0;
    for (int i = 0; i < 1000 && next < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ann.Poll();
        bob.Poll();
        int end = Find(ann.seen, QORMULTICLIENT_SERVER_DISPLAY_STATS);
        if (end >= 0)
            next = dealt(ann.seen, (size_t)end, &round2);
    }
    ASSERT_GE(next, 0) << "no second round";
    // A late update of round 1, now; then a newcomer asks for the state of round 2.
    ann.Poll(Update(201, round1));
    Seat cy;
    ASSERT_TRUE(cy.Join(server, "CYID", "rounds"));
    cy.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, cy.index, Bytes(48, 0xFF)));
    int need = Find(ann.seen, QORMULTICLIENT_SERVER_NEED_STATS);
    int shown = Find(ann.seen, QORMULTICLIENT_SERVER_DISPLAY_STATS);
    ASSERT_GE(need, 0);
    EXPECT_EQ(ReadInt(ann.seen[need].payload, 0), 201);
    EXPECT_EQ(ReadInt(ann.seen[need].payload, 4), round1);
    EXPECT_EQ(ReadInt(ann.seen[shown].payload, 4), round1);
    // The standings name each medal's seat: a round nobody scored in gives no one a medal, neither on
    // the boards nor in the lifetime records, which still count the round played.
    // Then each seat's points as counted here: nobody's.
    ASSERT_EQ(ann.seen[shown].payload.size(), 24u + 2 * 8);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ReadInt(ann.seen[shown].payload, 8 + 4 * c), 0) << "medal " << c;
    std::set<int> seats;
    for (int k = 0; k < 2; ++k) {
        seats.insert(ReadInt(ann.seen[shown].payload, 24 + 8 * k));
        EXPECT_EQ(ReadInt(ann.seen[shown].payload, 28 + 8 * k), 0);
    }
    EXPECT_EQ(seats, (std::set<int> { ann.index, bob.index }));
    for (const char* id : { "ANNID", "BOBID" }) {
        lexserver::GameServerLifeStats life;
        ASSERT_TRUE(server.GetLifeStats(id, &life));
        EXPECT_GE(life.roundsPlayed, 1) << id;
        EXPECT_EQ(life.medals[0] + life.medals[1] + life.medals[2] + life.medals[3], 0) << id;
    }
    EXPECT_NE(round2, round1);
    int again = 0;
    ASSERT_GE(dealt(cy.seen, 0, &again), 0);
    EXPECT_EQ(again, round2);
    // What cy is sent of the others is round 2 as it stands: nobody's word yet.
    int states = 0;
    for (const Rec& r : cy.seen)
        if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL) {
            ASSERT_GE(r.payload.size(), 4u + PartyMsg_Update_struct::WIRE_SIZE);
            PartyMsg_Update_struct u;
            u.Unpack(r.payload.data() + 4);
            EXPECT_EQ(u.nRound, round2) << "an update of round 1 was replayed in round 2";
            EXPECT_EQ(u.nWords, 0);
            EXPECT_STREQ(u.sCurWord, "");
            states++;
        }
    EXPECT_GE(states, 2);
    server.Stop();
}

// A stranger joins and leaves one table far more often than there are seat numbers, while a player
// sits there: no join is ever given the sitting player's number, nor any number a leave's notice
// still names, and the stranger's joins stay at that table throughout, the numbers wrapping round.
TEST(PartyTable, ASeatsNumberIsHeldAcrossFortyThousandJoinsAndLeaves)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.silenceMs = 1000; // also how long a leave's number is kept once its notices are out
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    Seat victim;
    ASSERT_TRUE(victim.Join(server, "VICTIM", "held"));
    // The seated player polls as its game does, taking every notice.
    std::atomic<bool> done { false };
    std::atomic<int> namedAsGone { 0 }, polls { 0 };
    std::thread polling([&] {
        while (!done) {
            for (const Rec& r : victim.Poll())
                if ((r.type == QORMULTICLIENT_SERVER_PLAYER_LEFT || r.type == QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT)
                    && r.word3 == victim.index)
                    namedAsGone++;
            victim.seen.clear();
            polls++;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Joins and leaves until 40,000 of them were at the seated player's table. A join made while all
    // that table's numbers are held or still named goes to a table of its own; the stranger then
    // waits a moment for numbers to come free.
    const int kJoins = 40000;
    int sameTable = 0, elsewhere = 0, wrapped = 0, last = 0, refused = 0, worn = 0;
    // The strangers come no faster than the seated player takes its notices: on a fast build the
    // joins would otherwise hold the server's lock past its silence limit and the player would go.
    int sincePoll = 0;
    while (sameTable < kJoins && refused < 100 && elsewhere < 100000) {
        if (++sincePoll == 100) {
            sincePoll = 0;
            for (int seen = polls; polls == seen && !HasFailure();)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Seat stranger;
        if (!stranger.Join(server, "STRANGER", "held")) {
            ++refused;
            continue;
        }
        worn += stranger.index == victim.index && stranger.game == victim.game;
        if (stranger.game == victim.game) {
            ++sameTable;
            wrapped += stranger.index < last;
            last = stranger.index;
        } else {
            ++elsewhere;
        }
        stranger.Leave();
        if (stranger.game != victim.game)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
    polling.join();
    EXPECT_EQ(worn, 0) << "a join was given the seated player's number";
    EXPECT_EQ(namedAsGone.load(), 0) << "the seated player was told it had left";
    EXPECT_EQ(server.NumPlayers(), 1);
    EXPECT_EQ(refused, 0);
    // More joins at the one table than there are numbers: they wrapped round past the seated one.
    EXPECT_EQ(sameTable, kJoins);
    EXPECT_GE(wrapped, 1) << "the numbers never wrapped";
    printf("seat %d held across %d joins and leaves at its table (the numbers wrapped %d times; %d joins "
           "found every number still named and sat elsewhere)\n",
        victim.index, sameTable, wrapped, elsewhere);
    server.Stop();
}

// Players from 130 addresses of one network hold every poll-only seat they may, each in a game of
// its own: past their hello deadline the server's share for them holds. Then 40 newcomers, all of
// another network, join on polls alone: the first takes a place kept for a network holding none,
// every other one the place of a crowd's seat, and past their own deadline every one still sits.
TEST(PartyTable, PollOnlySeatsFromManyAddressesLeaveRoomForNewcomers)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.helloMs = 1000;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    int tried = 0;
    for (int a = 2; a <= 131; ++a)
        for (int k = 0; k < 17; ++k) {
            ++tried;
            FarSeat crowd;
            crowd.Join(server, "127.0.0." + std::to_string(a), "hold" + std::to_string(a) + "x" + std::to_string(k));
        }
    // No seat has linked by TCP: at the deadline those past the share go.
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.helloMs + 500));
    int held = server.NumPlayers();
    EXPECT_LE(held, settings.maxPollSeats);
    EXPECT_LE(server.NumGames(), settings.maxGames);
    const int kNewcomers = 40;
    std::vector<FarSeat> newcomers(kNewcomers);
    int seated = 0;
    for (int n = 0; n < kNewcomers; ++n)
        seated += newcomers[n].Join(server, "127.3.0." + std::to_string(n + 1), "");
    EXPECT_EQ(seated, kNewcomers);
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.helloMs + 500));
    int kept = 0;
    for (FarSeat& n : newcomers)
        kept += n.Held();
    EXPECT_EQ(kept, kNewcomers);
    EXPECT_LE(server.NumPlayers(), settings.maxPollSeats);
    printf("130 addresses held %d of %d poll-only seats they tried in %d games; %d of %d newcomers of another "
           "network seated, %d kept past their deadline\n",
        held, tried, server.NumGames(), seated, kNewcomers, kept);
    server.Stop();
}

// Every game is taken by a crowd: one seat a game from one network that plays one true word in each,
// or two seats a game from two networks. The one network's games give way, scored or not: newcomers
// of other networks each take one of them until the crowd is left with its share, as much as each
// newcomer holds, and the newcomers' own games are never taken. A table of players of two networks
// never gives way: a newcomer is told the server is full.
TEST(PartyTable, EveryGameHeldByACrowdGivesWayToNewcomersOfOtherNetworks)
{
    struct Crowd {
        const char* name;
        std::vector<std::string> seats; // the networks of each game's seats, as "127.N"
        bool givesWay;
    };
    const Crowd crowds[] = {
        { "one network, a word a game", { "127.1" }, true },
        { "two networks at each table, a word a game", { "127.1", "127.5" }, false },
    };
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    for (const Crowd& c : crowds) {
        SCOPED_TRACE(c.name);
        lexserver::GameServerSettings settings = OnePhrase();
        settings.maxGames = 8;
        lexserver::CGameServer server;
        ASSERT_TRUE(server.Start(settings));
        std::vector<FarSeat> crowd;
        for (int g = 0; g < settings.maxGames; ++g)
            for (const std::string& net : c.seats) {
                crowd.emplace_back();
                ASSERT_TRUE(crowd.back().Join(server, net + ".0." + std::to_string(g + 1), "crowd" + std::to_string(g)))
                    << crowd.back().refusal;
                crowd.back().PlayWord(*words);
            }
        if (!c.givesWay) {
            FarSeat first;
            EXPECT_FALSE(first.Join(server, "127.2.0.1", "new0")) << "a table of two networks was taken";
            EXPECT_EQ(first.refusal, "The party server is full.");
            int crowdHeld = 0;
            for (FarSeat& s : crowd)
                crowdHeld += s.Held();
            EXPECT_EQ(crowdHeld, (int)crowd.size());
            server.Stop();
            continue;
        }
        // Newcomers of networks holding none, each making a game and playing in it.
        std::vector<FarSeat> newcomers(settings.maxGames - 1);
        int seated = 0;
        for (int n = 0; n < (int)newcomers.size(); ++n) {
            bool in = newcomers[n].Join(server, "127." + std::to_string(20 + n) + ".0.1", "new" + std::to_string(n));
            EXPECT_TRUE(in) << "newcomer " << n << ": " << newcomers[n].refusal;
            seated += in;
            if (in)
                newcomers[n].PlayWord(*words);
        }
        FarSeat late;
        EXPECT_FALSE(late.Join(server, "127.40.0.1", "late")) << "a game past the crowd's share was taken";
        int kept = 0, crowdHeld = 0;
        for (FarSeat& n : newcomers)
            kept += n.Held();
        for (FarSeat& s : crowd)
            crowdHeld += s.Held();
        EXPECT_EQ(kept, (int)newcomers.size());
        EXPECT_EQ(crowdHeld, 1);
        EXPECT_EQ(server.NumGames(), settings.maxGames);
        printf("%s: %d of %zu newcomers seated, %d kept; the crowd holds %d of its %zu seats\n", c.name, seated,
            newcomers.size(), kept, crowdHeld, crowd.size());
        server.Stop();
    }
}

// A crowd spread over many /24s of one /16 holds half the games, one busy network of one /24 the
// other half. A newcomer of the crowd's /16 is refused: its own network holds its share already, and
// at the /24s, where each part of the crowd looks small, the busy network's games do not give way to it.
TEST(PartyTable, ACrowdSpreadOverItsNetworksTakesNoGameFromAnother)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    lexserver::GameServerSettings settings = OnePhrase();
    settings.maxGames = 8;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    std::vector<FarSeat> seats(settings.maxGames);
    for (int g = 0; g < settings.maxGames; ++g) {
        std::string from = g % 2 ? "127.9.0." + std::to_string(g + 1) : "127.1." + std::to_string(g) + ".1";
        ASSERT_TRUE(seats[g].Join(server, from, "held" + std::to_string(g))) << seats[g].refusal;
        seats[g].PlayWord(*words);
    }
    FarSeat crowd;
    EXPECT_FALSE(crowd.Join(server, "127.1.100.1", "more")) << "the crowd took a game from another network";
    EXPECT_EQ(crowd.refusal, "The party server is full.");
    int held = 0;
    for (FarSeat& s : seats)
        held += s.Held();
    EXPECT_EQ(held, settings.maxGames);
    // A newcomer of a third network still finds a seat: one of the two networks gives a game up.
    FarSeat other;
    EXPECT_TRUE(other.Join(server, "127.30.0.1", "other")) << other.refusal;
    server.Stop();
}

// The server's own bounds (2,000 games, 16 a client address): one IPv4 /16 straight, or one IPv6 /56
// through the trusted proxy, 130 clients of it each sitting in 16 private games and playing a true
// word in each, holds every game. Newcomers of 40 other networks all find a seat, and keep it.
TEST(PartyTable, ANetworkPlayingInEveryGameLeavesRoomForOthersAtFullSize)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    for (bool proxied : { false, true }) {
        SCOPED_TRACE(proxied ? "one /56 through the proxy" : "one /16 straight");
        lexserver::GameServerSettings settings = OnePhrase();
        settings.helloMs = 600000; // no seat here links by TCP: none is placed among the poll-only ones
        settings.silenceMs = 600000;
        if (proxied) {
            ASSERT_TRUE(settings.trustedProxies.Add("127.0.0.1"));
        }
        lexserver::CGameServer server;
        ASSERT_TRUE(server.Start(settings));
        int crowdSeated = 0;
        auto started = std::chrono::steady_clock::now();
        for (int a = 0; a < 130 && crowdSeated < settings.maxGames; ++a)
            for (int k = 0; k < settings.maxGamesPerAddress && crowdSeated < settings.maxGames; ++k) {
                FarSeat crowd;
                if (proxied)
                    crowd.forwarded = "2001:db8:1:" + Hex(a) + "::1"; // /64s of 2001:db8:1::/56
                if (!crowd.Join(server, proxied ? "127.0.0.1" : "127.1." + std::to_string(a / 200) + "."
                            + std::to_string(a % 200 + 1), "hold" + std::to_string(a) + "x" + std::to_string(k)))
                    continue;
                ++crowdSeated;
                crowd.PlayWord(*words);
            }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_EQ(server.NumGames(), settings.maxGames);
        const int kNewcomers = 40;
        std::vector<FarSeat> newcomers(kNewcomers);
        int seated = 0, kept = 0;
        std::string refusal;
        for (int n = 0; n < kNewcomers; ++n) {
            if (proxied)
                newcomers[n].forwarded = "2001:db8:" + std::to_string(100 + n) + "::1";
            bool in = newcomers[n].Join(
                server, proxied ? "127.0.0.1" : "127." + std::to_string(20 + n) + ".0.1", "new" + std::to_string(n));
            seated += in;
            if (!in)
                refusal = newcomers[n].refusal;
            else
                newcomers[n].PlayWord(*words);
        }
        for (FarSeat& n : newcomers)
            kept += n.game && n.Held();
        EXPECT_GE(seated, 38) << refusal;
        EXPECT_GE(kept, 38);
        EXPECT_LE(server.NumGames(), settings.maxGames);
        printf("%s: the crowd held %d games in %.1f s; %d of %d newcomers seated, %d kept\n",
            proxied ? "one /56 through the proxy" : "one /16", crowdSeated, seconds, seated, kNewcomers, kept);
        server.Stop();
    }
}

// At the bound of games, within one turn of the loop: a newcomer takes the place of a crowd's game,
// which is emptied, and a second join naming that game's code is counted as one game more, not
// seated in the emptied game past the bound; a later newcomer finds no network over its share and is
// refused, no game having given way for nothing.
TEST(PartyTable, TheBoundOfGamesCountsEveryJoinTheEmptiedGameIncluded)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.maxGames = 3;
    ASSERT_TRUE(settings.trustedProxies.Add("127.0.0.1"));
    lexserver::CGameServer server;
    lexserver::CGameServerDriver driver(server);
    driver.UseSettings(settings);
    // The loop never turns here: every join below falls in one turn.
    auto join = [&](const std::string& client, const std::string& code, std::string* refusal) {
        std::string body = "action=message&game=-2&player=0&gameinstname=" + code + "&data="
            + lextest::JoinRecord("TURN", "Eve");
        std::string request = std::string("POST ") + WIRE_PATH_MULTIGAME
            + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + client + "\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body;
        std::vector<Rec> recs = lextest::PollRecords(lextest::ReplyBody(driver.HandleHttpRequest(request, "127.0.0.1")));
        int r = Find(recs, QORMULTICLIENT_SERVER_JOIN_REFUSED);
        if (r >= 0 && refusal)
            refusal->assign(recs[r].payload.begin(), recs[r].payload.end());
        return Find(recs, QORMULTICLIENT_SERVER_JOIN_ANSWER) >= 0;
    };
    for (int g = 0; g < settings.maxGames; ++g)
        ASSERT_TRUE(join("10.1.0." + std::to_string(g + 1), "crowd" + std::to_string(g), nullptr));
    ASSERT_TRUE(join("10.2.0.1", "new", nullptr)) << "the crowd's games gave no room";
    EXPECT_EQ(server.NumPlayers(), settings.maxGames);
    // Its idlest game, the first, gave way: a join naming it is one game more.
    ASSERT_TRUE(join("10.3.0.1", "crowd0", nullptr));
    EXPECT_EQ(server.NumPlayers(), settings.maxGames) << "a game past the bound was seated";
    std::string refusal;
    EXPECT_FALSE(join("10.4.0.1", "late", &refusal));
    EXPECT_EQ(refusal, "The party server is full.");
    EXPECT_EQ(server.NumPlayers(), settings.maxGames) << "a game gave way for nothing";
}

// A name reaches the stores as valid UTF-8 within 31 bytes, cut at a whole character: a letter of two,
// three or four bytes is kept whole or left out, a byte that starts no character becomes '?', a
// control character a blank, and a character that sets the text's direction is left out.
TEST(PartyTable, NamesAreValidUtf8CutAtAWholeCharacter)
{
    std::string e16, e15, euro11, face8;
    for (int i = 0; i < 16; ++i)
        e16 += "\xC3\xA9";
    e15 = e16.substr(0, 30);
    for (int i = 0; i < 11; ++i)
        euro11 += "\xE2\x82\xAC";
    for (int i = 0; i < 8; ++i)
        face8 += "\xF0\x9F\x98\x80";
    const struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        { "sixteen two-byte letters", e16, e15 },
        { "eleven three-byte signs", euro11, euro11.substr(0, 30) },
        { "eight four-byte faces", face8, face8.substr(0, 28) },
        { "one byte before a two-byte letter at the cut", std::string(30, 'a') + "\xC3\xA9", std::string(30, 'a') },
        { "a Latin-1 letter", "Ren\xE9", "Ren?" },
        { "a cut sequence", "a\xE2\x82z", "a?" "?" "z" },
        { "an overlong slash", "a\xC0\xAFz", "a??z" },
        { "a surrogate", "a\xED\xA0\x80z", "a???z" },
        { "a control character", "a\tb", "a b" },
        { "a C1 control character and DEL", "a\xC2\x85" "b\x7F" "c\xC2\x9F", "a b c " },
        { "the first letter above the C1 block", "a\xC2\xA0" "b", "a\xC2\xA0" "b" },
        { "a right-to-left override and its pop", "\xE2\x80\xAE" "nnA\xE2\x80\xAC" "x", "nnAx" },
        { "every embedding and override", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAD" "c", "abc" },
        { "the isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", "abc" },
        { "the marks", "\xD8\x9C" "a\xE2\x80\x8E" "b\xE2\x80\x8F" "c", "abc" },
        { "a right-to-left letter itself", "\xD7\x90" "b", "\xD7\x90" "b" },
        { "a dropped control leaves room at the cut", "\xE2\x80\xAE" + std::string(31, 'a'), std::string(31, 'a') },
        { "plain", "Ann", "Ann" },
        // Nothing to see is no name; what hides inside one goes.
        { "spaces only", "   ", "" },
        { "a zero-width space", "\xE2\x80\x8B", "" },
        { "a Hangul filler", "\xE3\x85\xA4", "" },
        { "the Hangul jamo fillers and the halfwidth one", "\xE1\x85\x9F\xE1\x85\xA0\xEF\xBE\xA0", "" },
        { "a byte-order mark", "\xEF\xBB\xBF", "" },
        { "a line separator", "\xE2\x80\xA8", "" },
        { "a paragraph separator and a no-break space", "\xE2\x80\xA9\xC2\xA0", "" },
        { "a soft hyphen and a word joiner", "\xC2\xAD\xE2\x81\xA0", "" },
        { "an ideographic space and a braille blank", "\xE3\x80\x80\xE2\xA0\x80", "" },
        { "a tab", "\t", "" },
        { "a tag character", "\xF3\xA0\x80\x81", "" },
        { "zero-width characters inside", "A\xE2\x80\x8Bn\xE2\x80\x8Dn\xEF\xBB\xBF", "Ann" },
        { "a soft hyphen and invisible times inside", "An\xC2\xADn\xE2\x81\xA2" "e", "Anne" },
        { "a space between words stays", "Ann Lee", "Ann Lee" },
        { "a line separator inside", "Ann\xE2\x80\xA8Lee", "Ann Lee" },
        { "a Hangul syllable", "\xED\x95\x9C", "\xED\x95\x9C" },
    };
    for (auto& c : cases)
        EXPECT_EQ(lexserver::GameServerPlayerName(c.in.c_str()), c.out) << c.what;
    // As a table shows it: the name the join answer's welcome carries.
    lexserver::CGameServer server;
    lexserver::CGameServerDriver(server).UseSettings(OnePhrase());
    Seat ann;
    ASSERT_TRUE(ann.Join(server, "ANNID", "names", e16.c_str()));
    int w = Find(ann.seen, QORMULTICLIENT_SERVER_PLAYER_JOINED);
    ASSERT_GE(w, 0);
    QorMultiClient_Server_Joined_Data d;
    d.Get(ann.seen[w].payload.data(), (int)ann.seen[w].payload.size());
    EXPECT_EQ(std::string(d.m_sName), e15);
    // A name with nothing to see reaches the mate as an empty one does.
    Seat blank;
    ASSERT_TRUE(blank.Join(server, "BLANKID", "names", "\xE2\x80\x8B \xE3\x85\xA4\xEF\xBB\xBF\xE2\x80\xA8"));
    size_t from = ann.seen.size();
    ann.Poll();
    int j = -1;
    for (size_t i = from; i < ann.seen.size(); ++i)
        if (ann.seen[i].type == QORMULTICLIENT_SERVER_PLAYER_JOINED && ann.seen[i].word3 == blank.index)
            j = (int)i;
    ASSERT_GE(j, 0) << "the mate was not told of the newcomer";
    QorMultiClient_Server_Joined_Data b;
    b.Get(ann.seen[j].payload.data(), (int)ann.seen[j].payload.size());
    EXPECT_EQ(std::string(b.m_sName), "Player");
}

// A mate floods a polling player with 2 MB of chat while the player is away: the player keeps the
// seat, its backlog stays within bounds, holding the newest lines, and the next notice of the table
// reaches it; the flooder's oldest lines are what went.
TEST(PartyTable, AChatFloodCostsTheFlooderNotTheReader)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.silenceMs = 5000;
    // The reader is away for as long as the flood takes: its backlog may wait for it that long.
    settings.drainMs = settings.silenceMs;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    Seat flooder, reader;
    ASSERT_TRUE(flooder.Join(server, "FLOODER", "flood"));
    ASSERT_TRUE(reader.Join(server, "READER", "flood"));
    reader.Poll();
    size_t sent = 0;
    int line = 0;
    auto start = std::chrono::steady_clock::now();
    while (sent < 2 * 1024 * 1024) {
        std::string batch = lextest::ChatFlood(&line);
        sent += batch.size();
        flooder.Poll(batch);
        flooder.seen.clear();
    }
    // The reader was away for longer than the flood took, but within its silence limit.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2000))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.NumPlayers(), 2) << "the reader was dropped";
    EXPECT_GT(server.Counters().backlogDropped.load(), 0);
    flooder.Leave();
    // The reader takes its backlog: at most the bound, the newest line last, then the flooder's leave.
    size_t took = 0;
    int lastLine = -1, left = -1;
    for (int i = 0; i < 200 && left < 0; ++i) {
        std::vector<Rec> got = reader.Poll();
        for (const Rec& r : got) {
            took += r.payload.size() + 8;
            if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && r.payload.size() >= 8)
                lastLine = ReadInt(r.payload, 4);
            if (r.type == QORMULTICLIENT_SERVER_PLAYER_LEFT)
                left = r.word3;
        }
    }
    EXPECT_LE(took, (size_t)1024 * 1024 + 4096); // the backlog's bound, and the records of the leave
    EXPECT_EQ(lastLine, line - 1);
    EXPECT_EQ(left, flooder.index);
    EXPECT_EQ(server.NumPlayers(), 1);
    printf("a %zu kB flood: the reader stayed seated and took %zu kB, the newest line last\n", sent / 1024, took / 1024);
    server.Stop();
}

// The same flood on a reader whose TCP link takes nothing for a while (its socket's buffers full): it
// keeps its seat, and what it reads afterwards is whole records, the newest line and the leave among
// them; the oldest lines were let go behind the one the link was partly through.
TEST(PartyTable, AChatFloodOnAStalledTcpLinkLeavesItsRecordsWhole)
{
    lexserver::GameServerSettings settings = OnePhrase();
    settings.silenceMs = 5000;
    // The reader is away for as long as the flood takes: its backlog may wait for it that long.
    settings.drainMs = settings.silenceMs;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    Seat flooder, reader;
    ASSERT_TRUE(flooder.Join(server, "FLOODER", "stall"));
    ASSERT_TRUE(reader.Join(server, "READER", "stall"));
    int fd = lextest::ConnectFrom(server.TcpPort());
    ASSERT_GE(fd, 0);
    int window = 65536; // the link's own buffers hold that much, so the flood soon waits behind them
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
    ASSERT_TRUE(lextest::SendAll(fd, lextest::PartyRecord(QORMULTICLIENT_SEND_HELLO, 0, reader.index, reader.joinValues)));
    // More than the kernel's buffers of the link hold, so the backlog fills behind them.
    int line = 0;
    size_t sent = 0;
    while (sent < 8 * 1024 * 1024) {
        std::string batch = lextest::ChatFlood(&line);
        sent += batch.size();
        flooder.Poll(batch);
        flooder.seen.clear();
        // The reader's link says it is there, and reads nothing.
        lextest::SendAll(fd, lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, reader.index, Bytes()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.NumPlayers(), 2) << "the stalled reader was dropped";
    EXPECT_GT(server.Counters().backlogDropped.load(), 0);
    flooder.Leave();
    // The reader reads at last, record by record as its game frames them.
    std::string got;
    size_t at = 0, total = 0;
    bool whole = true;
    int lastLine = -1, left = 0;
    auto alive = std::chrono::steady_clock::now();
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         left == 0 && whole && std::chrono::steady_clock::now() < until;) {
        // As its game does, the reader says it is there while it reads.
        if (std::chrono::steady_clock::now() - alive > std::chrono::milliseconds(200)) {
            lextest::SendAll(fd, lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, reader.index, Bytes()));
            alive = std::chrono::steady_clock::now();
        }
        char buf[65536];
        ssize_t n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n == 0) {
            ADD_FAILURE() << "the server closed the reader's link after " << total << " bytes; players " << server.NumPlayers();
            break;
        }
        if (n < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        got.append(buf, (size_t)n);
        total += (size_t)n;
        while (got.size() - at >= 8) {
            const unsigned char* r = (const unsigned char*)got.data() + at;
            size_t length = (size_t)(r[0] | r[1] << 8);
            if (got.size() - at < length + 2)
                break;
            int type = r[2] | r[3] << 8;
            whole = whole && length >= 6
                && (type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL || type == QORMULTICLIENT_SERVER_PLAYER_LEFT
                    || type == QORMULTICLIENT_SERVER_PLAYER_JOINED || type == QORMULTICLIENT_SERVER_NEXT_ROUND
                    || type == QORMULTICLIENT_SERVER_JOIN_ANSWER || type == QORMULTICLIENT_SERVER_REQUEST_UPDATE
                    || type == QORMULTICLIENT_SERVER_KEEP_ALIVE_ANSWER);
            if (type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && length >= 18)
                lastLine = (int)((uint32_t)r[12] | (uint32_t)r[13] << 8 | (uint32_t)r[14] << 16 | (uint32_t)r[15] << 24);
            if (type == QORMULTICLIENT_SERVER_PLAYER_LEFT)
                left = r[6] | r[7] << 8;
            at += length + 2;
        }
        got.erase(0, at);
        at = 0;
    }
    close(fd);
    EXPECT_TRUE(whole) << "a record came cut or out of frame";
    EXPECT_EQ(left, flooder.index);
    EXPECT_EQ(lastLine, line - 1);
    printf("a %zu kB flood: a stalled TCP reader kept its seat and read %zu kB of whole records after it\n",
        sent / 1024, total / 1024);
    server.Stop();
}
