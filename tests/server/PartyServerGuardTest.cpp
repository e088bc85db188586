// The party game server against players who do not play fair, driven record by record through its
// poll path and its TCP port on 127.0.0.1: a seat is held by its token and not by its numbers, a
// forged word earns nothing and reaches no one, only the letters of checked words end a round early, a
// state asked for again and again offers one grid to start over on, a bot playing true words at the
// pace limit records no more rounds than a person, the statistics sent with a word are the server's,
// a record that shares the hello's segment is answered at once, and statistics lookups keep no memory.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "GameServer.h"
#include "PartyRules.h"
#include "support/PartyBoard.h"
#include "support/PartyBot.h"
#include "support/PartyRecords.h"
#include "support/PartyWords.h"
#include "support/TestEnv.h"
#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"
#include "core/puzzle/ScoreRules.h"
#include "core/puzzle/TileValues.h"

typedef std::vector<unsigned char> Bytes;

namespace {

typedef lextest::PartyRec Rec;

// The records of a poll reply ("retval=ok&data=" and the records).
std::vector<Rec> Records(const std::string& reply) { return lextest::PollRecords(reply); }

int Find(const std::vector<Rec>& recs, int type)
{
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].type == type)
            return (int)i;
    return -1;
}

// A seat taken through the poll path, as a client without TCP holds it.
struct Seat {
    lexserver::CGameServer* server = nullptr;
    int game = 0, index = 0, phraseId = 0;
    uint64_t deal = 0;
    std::string phrase, token;
    Bytes joinValues;
    std::vector<Rec> seen;

    bool Join(lexserver::CGameServer& s, const char* id, const char* code)
    {
        server = &s;
        std::string reply = s.HandleHttpBody(std::string("action=message&game=-2&player=0&gameinstname=") + code
            + "&data=" + lextest::JoinRecord(id, id));
        seen = Records(reply);
        int a = Find(seen, QORMULTICLIENT_SERVER_JOIN_ANSWER);
        if (a < 0 || seen[a].payload.size() < 18)
            return false;
        const Bytes& p = seen[a].payload;
        index = seen[a].word2;
        game = p[0] | p[1] << 8;
        joinValues.assign(p.begin() + 2, p.begin() + 18);
        token = lextest::SeatToken(p);
        int r = Find(seen, QORMULTICLIENT_SERVER_NEXT_ROUND);
        if (r >= 0) {
            QorMultiClient_Server_Next_Round_Data d;
            d.Get(seen[r].payload.data(), (int)seen[r].payload.size());
            phraseId = d.m_nPhraseID;
            phrase = d.m_sPhrase;
            deal = d.m_nDeal;
        }
        return true;
    }
    std::string Head(const std::string& tokenField) const
    {
        return "action=message&game=" + std::to_string(game) + "&player=" + std::to_string(index) + tokenField
            + "&data=";
    }
    std::vector<Rec> Poll(const std::string& records = std::string())
    {
        std::vector<Rec> got = Records(server->HandleHttpBody(Head("&token=" + token) + records));
        seen.insert(seen.end(), got.begin(), got.end());
        return got;
    }
};

lexserver::GameServerSettings Settings()
{
    lexserver::GameServerSettings s;
    s.roundMs = 60000;
    s.statsWaitMs = 2000;
    s.displayMs = 60000;
    s.warningMs = 1000;
    s.phrases = { { 201, "A STITCH IN TIME", "Saying", "" } };
    s.words = lextest::GameWords();
    s.minWordMs = 0; // the test's words come as fast as it makes them
    return s;
}

struct PartyGuard : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(server.Start(Settings())); }
    void TearDown() override { server.Stop(); }
    lexserver::CGameServer server;
};

} // namespace

TEST_F(PartyGuard, AStrangerWhoKnowsTheNumbersCannotReadSpeakForOrRemoveASeat)
{
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "club"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "club"));
    ASSERT_EQ(ann.game, bob.game);
    // Ann has Bob's arrival waiting; strangers now poll in her name, each with a message and a leave.
    std::string chat = lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, lextest::Envelope(1006, { 9, 0, 0, 0 }));
    std::string leave = lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, 0, Bytes());
    std::string wrong = ann.token;
    wrong[5] = wrong[5] == '0' ? '1' : '0';
    const struct {
        const char* what;
        std::string field;
    } strangers[] = {
        { "no token", "" },
        { "an empty token", "&token=" },
        { "a token one digit off", "&token=" + wrong },
        { "another seat's token", "&token=" + bob.token },
        { "the token cut short", "&token=" + ann.token.substr(0, 16) },
    };
    for (auto& s : strangers) {
        std::string reply = server.HandleHttpBody(ann.Head(s.field) + chat + leave);
        EXPECT_EQ(reply, "retval=ok&data=") << s.what;
    }
    EXPECT_EQ(server.NumPlayers(), 2);
    EXPECT_EQ(Find(bob.Poll(), QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL), -1);
    // Ann's own poll still finds what was hers.
    std::vector<Rec> mine = ann.Poll();
    int joined = Find(mine, QORMULTICLIENT_SERVER_PLAYER_JOINED);
    ASSERT_GE(joined, 0);
    EXPECT_EQ(mine[joined].word3, bob.index);
    // And her own leave is taken.
    ann.Poll(leave);
    EXPECT_EQ(server.NumPlayers(), 1);
}

// Ann forges updates in the ways a client can: a dictionary word that is not on her grid, a word
// on her grid claiming a multiplier her grid does not hold, a word count at the end of its type, a
// deal she was never given, and a board that says it shows the whole phrase. None of them earns
// anything, ends the round or reaches Bob; Bob's checked words, each revealing its first letter, end
// the round only once they have revealed the whole phrase, and win every medal.
TEST_F(PartyGuard, AForgedWordEarnsNothingAndOnlyCheckedWordsLettersEndTheRound)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "cheat"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "cheat"));
    ASSERT_EQ(ann.phrase, "A STITCH IN TIME");
    ASSERT_NE(ann.deal, 0u);
    ASSERT_NE(ann.deal, bob.deal);
    lextest::PartyBoard annBoard, bobBoard;
    annBoard.Deal(ann.phraseId, ann.deal, ann.phrase);
    bobBoard.Deal(bob.phraseId, bob.deal, bob.phrase);
    auto toAll = [](const Bytes& envelope) {
        return lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, envelope);
    };
    const std::string endRound = lextest::PartyRecord(QORMULTICLIENT_SEND_END_ROUND, 0, 0, Bytes());
    auto relayedFrom = [](const std::vector<Rec>& recs, int index) {
        int n = 0;
        for (const Rec& r : recs)
            n += r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && r.word3 == index;
        return n;
    };

    // An honest word of hers first, which Bob is sent.
    Bytes first = annBoard.Word(*words);
    ASSERT_FALSE(first.empty());
    bob.Poll();
    ann.Poll(toAll(first));
    ASSERT_EQ(relayedFrom(bob.Poll(), ann.index), 1);

    // A dictionary word not on her grid: the cells of a word she could make, named otherwise.
    lextest::PartyBoard forged = annBoard;
    Bytes notOnGrid = forged.Word(*words);
    ASSERT_FALSE(notOnGrid.empty());
    lextest::UpdateParts named(notOnGrid);
    snprintf(named.u.sCurWord, 14, "%s", "garden");
    named.u.nCurWordPoints = ScoreRules_PointsForWord("GARDEN");
    notOnGrid = named.Message();
    // A word on her grid with x4 on every cell.
    forged = annBoard;
    lextest::UpdateParts multiplied(forged.Word(*words));
    ASSERT_TRUE(multiplied.hasPath);
    int own = forged.figures.nCurWordPoints;
    multiplied.u.nPoints = multiplied.u.nPoints - own + own * 4 * 4 * 4;
    // The word count at the end of its type.
    forged = annBoard;
    lextest::UpdateParts overRange(forged.Word(*words));
    overRange.u.nWords = 0x7FFFFFFF;
    // A grid she was never dealt.
    forged = annBoard;
    forged.grid.Deal(ann.deal + 1, ann.phrase.c_str());
    Bytes otherDeal = forged.Word(*words);
    // A board that says it shows the whole phrase and revealed it with its word: the word counts,
    // its claims do not.
    lextest::UpdateParts shows(annBoard.Word(*words));
    const char all[] = "ACEHIMNST";
    memcpy(shows.u.sShownLetters, all, sizeof(all) - 1);
    shows.u.nNumShownLetters = (int)sizeof(all) - 1;
    memcpy(shows.u.sRevealedLetters, all, 8);
    shows.u.nNumRevealedLetters = 8;

    unsigned char stats[QorMultiClient_Player_Update_Stats_Data::SIZE];
    QorMultiClient_Player_Update_Stats_Data sd;
    sd.m_nScore = 0x7FFFFFFF;
    sd.m_nBestWords = sd.m_nMostPoints = sd.m_nPhraseLetters = sd.m_nMostWords = 0x7FFFFFFF;
    sd.Put(stats, sizeof(stats));
    long refusedBefore = server.Counters().refused.load();
    for (const Bytes& forgery : { notOnGrid, multiplied.Message(), overRange.Message(), otherDeal })
        ann.Poll(toAll(forgery) + endRound);
    ann.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_UPDATE_STATS, 0, 0, Bytes(stats, stats + sizeof(stats)))
        + endRound);
    EXPECT_GE(server.Counters().refused.load(), refusedBefore + 8);
    std::vector<Rec> bobGot = bob.Poll();
    EXPECT_EQ(relayedFrom(bobGot, ann.index), 0);
    EXPECT_EQ(Find(bobGot, QORMULTICLIENT_SERVER_NEED_STATS), -1);
    EXPECT_EQ(Find(ann.seen, QORMULTICLIENT_SERVER_NEED_STATS), -1);
    // The board that claims the whole phrase: Bob is sent the server's count, which shows only the
    // letters her checked words revealed.
    ann.Poll(toAll(shows.Message()) + endRound);
    bobGot = bob.Poll();
    ASSERT_EQ(relayedFrom(bobGot, ann.index), 1);
    EXPECT_EQ(Find(bobGot, QORMULTICLIENT_SERVER_NEED_STATS), -1);
    for (const Rec& r : bobGot)
        if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL) {
            ASSERT_GE(r.payload.size(), 4u + PartyMsg_Update_struct::WIRE_SIZE);
            PartyMsg_Update_struct u;
            u.Unpack(r.payload.data() + 4);
            EXPECT_EQ(u.nWords, 2);
            EXPECT_LE(u.nNumShownLetters, 4) << "two words reveal a first letter and a vowel or two each";
            EXPECT_LE(u.nNumRevealedLetters, 2);
        }

    // Bob's words reveal the phrase, each its first letter (and a vowel power-up's vowel now and
    // then); the round goes on until they have revealed all of it.
    std::string missing = all;
    int bobScore = 0, bobWords = 0;
    while (!missing.empty() && Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS) < 0 && bobWords < 200) {
        Bytes w = bobBoard.Word(*words, missing[0]);
        ASSERT_FALSE(w.empty()) << "no word on Bob's grid begins with " << missing[0];
        bobWords++;
        bobScore = bobBoard.figures.nPoints;
        std::vector<Rec> got = bob.Poll(toAll(w) + endRound);
        for (const Rec& r : got)
            if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL)
                ADD_FAILURE() << "Bob is sent his own word";
        std::vector<Rec> annGot = ann.Poll();
        int mine = 0;
        for (const Rec& r : annGot)
            if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && r.word3 == bob.index) {
                PartyMsg_Update_struct u;
                u.Unpack(r.payload.data() + 4);
                mine++;
                missing.clear();
                for (const char* c = all; *c; ++c)
                    if (!memchr(u.sShownLetters, *c, (size_t)u.nNumShownLetters))
                        missing += *c;
            }
        EXPECT_EQ(mine, 1) << "word " << bobWords;
    }
    ASSERT_TRUE(missing.empty());
    ASSERT_GE(Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS), 0);
    for (int i = 0; i < 500 && Find(bob.seen, QORMULTICLIENT_SERVER_DISPLAY_STATS) < 0; ++i) {
        if (Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS) >= 0 && Find(ann.seen, QORMULTICLIENT_SERVER_NEED_STATS) >= 0) {
            ann.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, annBoard.Update()));
            bob.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, bobBoard.Update()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ann.Poll();
        bob.Poll();
    }
    ASSERT_GE(Find(bob.seen, QORMULTICLIENT_SERVER_DISPLAY_STATS), 0);

    lexserver::GameServerLifeStats annLife, bobLife;
    ASSERT_TRUE(server.GetLifeStats("ANNID", &annLife));
    ASSERT_TRUE(server.GetLifeStats("BOBID", &bobLife));
    EXPECT_EQ(annLife.roundsPlayed, 1);
    EXPECT_EQ(annLife.score, annBoard.figures.nPoints);
    EXPECT_EQ(bobLife.score, bobScore);
    // Bob made more words; the other medals go to whoever the checked words favour, never to a claim.
    EXPECT_EQ(bobLife.medals[3], 1);
    printf("Bob's %d checked words revealed the phrase; %ld updates refused\n", bobWords,
        server.Counters().refused.load() - refusedBefore);
}

// Ann asks for the game's state again and again in mid-round, as a board that lost its link does:
// every answer offers the one grid to start over on, never a new one to pick the richest from. Her
// board starts over on it, loses its link once more before its first word and asks again: its words
// are still credited, and Bob is sent the figures of that board alone.
TEST_F(PartyGuard, AStateAskedForAgainOffersOneGridThatABoardStartedOverOnKeepsPlaying)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "redeal"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "redeal"));
    lextest::PartyBoard board;
    board.Deal(ann.phraseId, ann.deal, ann.phrase);
    auto toAll = [](const Bytes& envelope) {
        return lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, envelope);
    };
    ann.Poll(toAll(board.Word(*words)));
    const std::string state = lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, ann.index, Bytes(48, 0xFF));
    auto offered = [&]() {
        std::vector<Rec> got = ann.Poll(state);
        int r = Find(got, QORMULTICLIENT_SERVER_NEXT_ROUND);
        QorMultiClient_Server_Next_Round_Data d;
        if (r < 0 || !d.Get(got[r].payload.data(), (int)got[r].payload.size()))
            return (uint64_t)0;
        return d.m_nDeal;
    };
    uint64_t deal = offered();
    ASSERT_NE(deal, 0u);
    EXPECT_NE(deal, ann.deal);
    for (int ask = 0; ask < 8; ++ask)
        ASSERT_EQ(offered(), deal) << "ask " << ask;
    board.Deal(ann.phraseId, deal, ann.phrase);
    ASSERT_EQ(offered(), deal);
    bob.Poll();
    for (int i = 0; i < 3; ++i) {
        ann.Poll(toAll(board.Word(*words)));
        int relayed = 0;
        for (const Rec& r : bob.Poll())
            if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && r.word3 == ann.index) {
                PartyMsg_Update_struct u;
                u.Unpack(r.payload.data() + 4);
                EXPECT_EQ(u.nWords, i + 1);
                EXPECT_EQ(u.nPoints, board.figures.nPoints);
                relayed++;
            }
        EXPECT_EQ(relayed, 1) << "word " << i << " of the board that started over";
    }
}

// A bot plays two seats of one game (two IDs) with true words at the pace limit, ending a round in a
// second or two: the lifetime records count the rounds of each ID only as fast as a person plays
// them, at most kPartyRecordedRounds an hour, with the medals of those rounds alone; the rest are
// played all the same. The server's clock runs ten times as fast here (the pace and the hour a tenth
// of theirs); LEX_FARM_SCALE, LEX_FARM_SECONDS and LEX_FARM_SEATS (seats of the two IDs in turn) set
// the scale, the bot's wall-clock time and its seats for a longer measure.
TEST(PartyFarm, ABotAtThePaceLimitRecordsNoMoreRoundsThanAPersonPlays)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    auto env = [](const char* name, int fallback) {
        const char* v = getenv(name);
        return v && atoi(v) > 0 ? atoi(v) : fallback;
    };
    const int scale = env("LEX_FARM_SCALE", 10), seconds = env("LEX_FARM_SECONDS", 12), seats = env("LEX_FARM_SEATS", 2);
    lexserver::GameServerSettings settings;
    settings.phrases = { { 201, "A STITCH IN TIME", "Saying", "" } };
    settings.words = words;
    settings.minWordMs = lexserver::kPartyMinWordMs / scale;
    settings.recordSpanMs = 3600000 / scale;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    std::vector<std::string> ids;
    for (int i = 0; i < seats; ++i)
        ids.push_back(i % 2 ? "FARMB" : "FARMA");
    lextest::PartyBot bot;
    ASSERT_TRUE(bot.Join(server, ids, "farm"));
    auto start = std::chrono::steady_clock::now();
    bot.Play(*words, seconds * 1000, settings.minWordMs);
    double hours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * scale / 3600;
    // The burst, and the span's share of the rest; one more for the clock's grain.
    const int allowed = lexserver::kPartyRecordBurst + 1
        + (int)(hours * (lexserver::kPartyRecordedRounds - lexserver::kPartyRecordBurst));
    ASSERT_GT(bot.RoundsPlayed(), 2 * allowed) << "the bot played too few rounds to tell anything";
    for (const char* id : { "FARMA", "FARMB" }) {
        lexserver::GameServerLifeStats life;
        ASSERT_TRUE(server.GetLifeStats(id, &life));
        EXPECT_GE(life.roundsPlayed, lexserver::kPartyRecordBurst) << id;
        EXPECT_LE(life.roundsPlayed, allowed) << id;
        int medals = life.medals[0] + life.medals[1] + life.medals[2] + life.medals[3];
        EXPECT_LE(medals, 4 * life.roundsPlayed) << id;
        printf("%s: %d rounds played and %d recorded with %d medals in %.2f h of the server's time (%d seats, %d words): "
               "%.0f played and %.0f recorded an hour\n",
            id, bot.RoundsPlayed(), life.roundsPlayed, medals, hours, seats, bot.WordsPlayed(), bot.RoundsPlayed() / hours,
            life.roundsPlayed / hours);
    }
    server.Stop();
}

// Ann's board sends its true words with session and lifetime statistics of its own making (999,999
// medals): Bob is sent the server's figures instead, her lifetime record as she joined and the
// session the server counted (the round's credited points, no medals yet), never a byte of hers.
TEST(PartyRelay, TheStatisticsSentWithAWordAreTheServersOwn)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    lexserver::GameServerSettings settings = Settings();
    settings.loadLife = [](const std::string& id, lexserver::GameServerLifeStats* out) {
        if (id != "ANNID")
            return 0;
        out->name = "Ann";
        out->roundsPlayed = 7;
        out->score = 5000;
        for (int m = 0; m < 4; ++m)
            out->medals[m] = m + 1;
        return 1;
    };
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "stats"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "stats"));
    lextest::PartyBoard board;
    board.Deal(ann.phraseId, ann.deal, ann.phrase);
    for (CNetPlayerStats* forged : { &board.figures.GameStats, &board.figures.LifeStats }) {
        forged->SetScore(123456789012LL);
        forged->SetBestWords(999999);
        forged->SetMostPoints(999999);
        forged->SetPhraseLetters(999999);
        forged->SetMostWords(999999);
        forged->SetGamesPlayed(999);
        forged->SetRoundsPlayed(999999);
        forged->SetMinutesPlayed(99999);
    }
    bob.Poll();
    for (int i = 0; i < 2; ++i) {
        ann.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, board.Word(*words)));
        int relayed = 0;
        for (const Rec& r : bob.Poll())
            if (r.type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && r.word3 == ann.index) {
                relayed++;
                PartyMsg_Update_struct u;
                u.Unpack(r.payload.data() + 4);
                const CNetPlayerStats& game = u.GameStats;
                const CNetPlayerStats& life = u.LifeStats;
                EXPECT_EQ(game.GetScore(), board.figures.nPoints);
                EXPECT_EQ(game.GetBestWords() + game.GetMostPoints() + game.GetPhraseLetters() + game.GetMostWords(), 0);
                EXPECT_EQ(game.GetRoundsPlayed(), 0);
                EXPECT_EQ(game.GetGamesPlayed() + game.GetMinutesPlayed(), 0);
                EXPECT_EQ(life.GetScore(), 5000);
                EXPECT_EQ(life.GetBestWords(), 1);
                EXPECT_EQ(life.GetMostPoints(), 2);
                EXPECT_EQ(life.GetPhraseLetters(), 3);
                EXPECT_EQ(life.GetMostWords(), 4);
                EXPECT_EQ(life.GetRoundsPlayed(), 7);
                EXPECT_EQ(life.GetGamesPlayed() + life.GetMinutesPlayed(), 0);
            }
        EXPECT_EQ(relayed, 1) << "word " << i;
    }
    server.Stop();
}

TEST_F(PartyGuard, ARecordInTheHellosSegmentIsAnsweredAtOnce)
{
    Seat ann;
    ASSERT_TRUE(ann.Join(server, "ANNID", "quick"));
    int fd = lextest::ConnectFrom(server.TcpPort());
    ASSERT_GE(fd, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The hello and a game-state request in one send, as the client sends its queue right after it.
    std::string segment = lextest::PartyRecord(QORMULTICLIENT_SEND_HELLO, 0, ann.index, ann.joinValues)
        + lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, ann.index, Bytes(48, 0xFF));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(send(fd, segment.data(), segment.size(), MSG_NOSIGNAL), (ssize_t)segment.size());
    std::string in;
    bool round = lextest::ReadUntil(fd, 2000, &in, [](const std::string& got) {
        return Find(Records("retval=ok&data=" + got), QORMULTICLIENT_SERVER_NEXT_ROUND) >= 0;
    });
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    ASSERT_TRUE(round) << "no answer to the record sent with the hello";
    EXPECT_LT(ms, 100);
}

namespace {

// The memory the process holds: the allocator's live bytes under a sanitizer (whose quarantine keeps
// freed blocks), the resident size otherwise.
long long HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

std::string Post(int port, const std::string& body)
{
    return lextest::PostFrom(port, WIRE_PATH_MULTIGAME, body, "127.0.0.1", 5000);
}

} // namespace

TEST(PartyServerMemory, StatisticsLookupsOfManyLargeIdsKeepNothing)
{
    lexserver::GameServerSettings settings = Settings();
    // A host store that knows no one, as the server program's database answers strangers.
    settings.loadLife = [](const std::string&, lexserver::GameServerLifeStats*) { return false; };
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    auto id = [](int i) {
        std::string s(200 * 1024, 'A');
        snprintf(&s[0], 12, "%011d", i);
        s[11] = 'A';
        return s;
    };
    for (int i = 0; i < 5; ++i) // the server's buffers and the test's own reach their working size
        ASSERT_NE(Post(server.HttpPort(), "action=getstats&id=" + id(i) + "&installguid=x").find("retval=ok"),
            std::string::npos);
    long long before = HeldBytes();
    for (int i = 5; i < 405; ++i)
        ASSERT_NE(Post(server.HttpPort(), "action=getstats&id=" + id(i) + "&installguid=x").find("200 OK"),
            std::string::npos)
            << i;
    long long grown = HeldBytes() - before;
    server.Stop();
    printf("400 statistics lookups of 200 kB ids: the process holds %lld kB more\n", grown / 1024);
    EXPECT_LT(grown, 10LL * 1024 * 1024) << "held " << grown / 1024 << " kB more after 400 lookups";
}
