// The party game server against players who do not play fair, driven record by record through its
// poll path and its TCP port on 127.0.0.1: a seat is held by its token and not by its numbers, a
// self-reported score earns nothing that the relayed words do not support, a word outside the game's
// dictionary earns nothing, only the letters of checked words end a round early, a record that shares
// the hello's segment is answered at once, and statistics lookups keep no memory.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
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
#include "support/PartyRecords.h"
#include "support/PartyWords.h"
#include "support/TestEnv.h"
#include "game/kit/WebWire.h"
#include "game/online/QorMultiClient.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/ScoreRules.h"
#include "game/puzzle/TileValues.h"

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

// One board's honest figures, and the 1001 updates that report them.
struct Board {
    int phraseId = 0;
    int words = 0, points = 0, phraseLetters = 0;
    std::string shown;
    // A word on cells that multiply its points so, which revealed these letters of the phrase.
    std::string Word(const char* word, int multiplier, const std::string& reveals)
    {
        int cell = CLetterChain::GetPointsForWord(word);
        return Claim(word, cell, words + 1, points + cell * multiplier, phraseLetters + (int)reveals.size(), reveals);
    }
    std::string Claim(const char* word, int cellPoints, int nWords, int nPoints, int nPhraseLetters,
        const std::string& reveals = std::string())
    {
        words = nWords;
        points = nPoints;
        phraseLetters = nPhraseLetters;
        Bytes u(200, 0);
        QorMultiClientPutInt(u.data(), phraseId);
        snprintf((char*)u.data() + 4, 14, "%s", word);
        QorMultiClientPutInt(u.data() + 20, cellPoints);
        memcpy(u.data() + 24, reveals.data(), reveals.size() < 8 ? reveals.size() : 8);
        QorMultiClientPutInt(u.data() + 32, (int)reveals.size());
        QorMultiClientPutInt(u.data() + 64, cellPoints);
        QorMultiClientPutInt(u.data() + 68, nPhraseLetters);
        QorMultiClientPutInt(u.data() + 72, nWords);
        QorMultiClientPutInt(u.data() + 76, nPoints);
        memcpy(u.data() + 80, shown.data(), shown.size() < 26 ? shown.size() : 26);
        QorMultiClientPutInt(u.data() + 112, (int)(shown.size() < 26 ? shown.size() : 26));
        return lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, lextest::Envelope(1001, u));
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

TEST_F(PartyGuard, AForgedWordEarnsNothingAndOnlyCheckedWordsLettersEndTheRound)
{
    Seat ann, bob;
    ASSERT_TRUE(ann.Join(server, "ANNID", "cheat"));
    ASSERT_TRUE(bob.Join(server, "BOBID", "cheat"));
    ASSERT_EQ(ann.phrase, "A STITCH IN TIME");
    Board annBoard, bobBoard;
    annBoard.phraseId = bobBoard.phraseId = ann.phraseId;
    const std::string all = "ACEHIMNST";

    // Ann claims the most a number holds, for a word and in every other way a client can say it;
    // a string of Zs that is no word, with the points its letters would give; a real word worth
    // more than its letters; and a real word that says it revealed letters it does not have.
    const int kMost = 0x7FFFFFFF;
    const int zzz = CLetterChain::GetPointsForWord("ZZZZZZZZZZZZ");
    const int time = CLetterChain::GetPointsForWord("TIME");
    std::string claims = annBoard.Claim("CAT", kMost, 1, kMost, 1) + annBoard.Claim("ZZZ", 100, 2, kMost, 2)
        + annBoard.Claim("DOG", CLetterChain::GetPointsForWord("DOG"), 9, kMost, kMost);
    annBoard = Board();
    annBoard.phraseId = ann.phraseId;
    annBoard.shown = all; // her board says it shows the whole phrase
    claims += annBoard.Claim("ZZZZZZZZZZZZ", zzz, 1, zzz * 4 * 4 * 4 * 4, 1, "A")
        + annBoard.Claim("TIME", time + 25, 2, zzz * 4 * 4 * 4 * 4 + time + 25, 2, "T")
        + annBoard.Claim("TIME", time, 3, zzz * 4 * 4 * 4 * 4 + 2 * time + 25, 5, "SCHN");
    unsigned char stats[QorMultiClient_Player_Update_Stats_Data::SIZE];
    QorMultiClient_Player_Update_Stats_Data sd;
    sd.m_nScore = kMost;
    sd.m_nBestWords = sd.m_nMostPoints = sd.m_nPhraseLetters = sd.m_nMostWords = kMost;
    sd.Put(stats, sizeof(stats));
    claims += lextest::PartyRecord(QORMULTICLIENT_SEND_UPDATE_STATS, 0, 0, Bytes(stats, stats + sizeof(stats)));
    claims += lextest::PartyRecord(QORMULTICLIENT_SEND_END_ROUND, 0, 0, Bytes());
    long refusedBefore = server.Counters().refused.load();
    EXPECT_EQ(Find(ann.Poll(claims), QORMULTICLIENT_SERVER_NEED_STATS), -1);
    EXPECT_GE(server.Counters().refused.load(), refusedBefore + 7);
    EXPECT_EQ(Find(bob.Poll(), QORMULTICLIENT_SERVER_NEED_STATS), -1);

    // Bob's words reveal the phrase letter by letter, each word its first letter; the vowels his
    // cells revealed show on his board (a vowel cell's reveal goes out under the cell's own letter).
    // His board shows it all from Ann's claims already, but the round goes on until his own words
    // have revealed the last consonant.
    bobBoard.shown = all;
    const struct {
        const char* word;
        int multiplier;
        const char* reveals;
    } words[] = { { "STITCH", 1, "S" }, { "TIME", 2, "T" }, { "ACHE", 1, "AH" }, { "ITCH", 1, "I" },
        { "CHIN", 3, "C" }, { "HINT", 1, "H" }, { "NICE", 1, "N" }, { "MICE", 1, "M" } };
    int bobScore = 0;
    for (auto& w : words) {
        bool last = &w == &words[sizeof(words) / sizeof(words[0]) - 1];
        bob.Poll(bobBoard.Word(w.word, w.multiplier, w.reveals)
            + lextest::PartyRecord(QORMULTICLIENT_SEND_END_ROUND, 0, 0, Bytes()));
        bobScore += CLetterChain::GetPointsForWord(w.word) * w.multiplier;
        if (!last) {
            ASSERT_EQ(Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS), -1) << "the round ended after " << w.word;
        }
    }
    ASSERT_GE(Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS), 0);
    for (int i = 0; i < 500 && Find(bob.seen, QORMULTICLIENT_SERVER_DISPLAY_STATS) < 0; ++i) {
        if (Find(bob.seen, QORMULTICLIENT_SERVER_NEED_STATS) >= 0 && Find(ann.seen, QORMULTICLIENT_SERVER_NEED_STATS) >= 0) {
            ann.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, lextest::Envelope(1001, Bytes(200, 0))));
            bob.Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, lextest::Envelope(1001, Bytes(200, 0))));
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
    EXPECT_EQ(annLife.score, 0);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(annLife.medals[m], 0) << "medal " << m;
        EXPECT_EQ(bobLife.medals[m], 1) << "medal " << m;
    }
    EXPECT_EQ(bobLife.score, bobScore);
}

TEST(PartyWordPoints, AWordCountsWhenItIsAWordAGridCanSpellForThePointsItsLettersGive)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    const int cat = CLetterChain::GetPointsForWord("CAT");
    const int jazzy = CLetterChain::GetPointsForWord("JAZZY");
    const int quit = CLetterChain::GetPointsForWord("QUIT");
    const int zzz = CLetterChain::GetPointsForWord("ZZZZZZZZZZZZ");
    const int quest = CLetterChain::GetPointsForWord("QUESTIONNAIRE");
    const int quests = CLetterChain::GetPointsForWord("QUESTIONNAIRES");
    const int inter = CLetterChain::GetPointsForWord("INTERNATIONAL");
    const struct {
        const char* word;
        int cellPoints;
        long long total;
        bool allowed;
    } cases[] = {
        { "CAT", cat, cat, true },
        { "cat", cat, cat, true },
        { "JAZZY", jazzy, jazzy * 2LL * 3 * 4 * 4 * 4, true }, // five cells, each at its best
        { "JAZZY", jazzy, jazzy * 4LL * 4 * 4 * 4 * 4 * 4, false }, // more multipliers than cells
        { "CAT", cat, cat * 5LL, false },
        { "CAT", cat, cat + 1LL, false },
        { "CAT", cat + 1, cat + 1LL, false }, // a word's own points come from its letters
        { "CAT", cat, 0x7FFFFFFF, false },
        { "CAT", cat, -cat, false },
        { "C4T", cat, cat, false },
        { "AT", 0, 0, false },
        { "ZZZZZZZZZZZZ", zzz, zzz, false }, // no word, whatever its arithmetic
        { "QUIT", quit, quit * 4LL * 4 * 4, true }, // three cells, "QU" one of them
        { "QUIT", quit, quit * 4LL * 4 * 4 * 4, false },
        { "QUESTIONNAIRE", quest, quest, true }, // thirteen letters on twelve cells
        { "QUESTIONNAIRE", quests, quests, false }, // its longer form needs thirteen cells
        { "INTERNATIONAL", inter, inter, false }, // thirteen cells: no grid's chain is that long
    };
    for (auto& c : cases)
        EXPECT_EQ(lexserver::PartyWordAllowed(words.get(), c.word, c.cellPoints, c.total), c.allowed)
            << c.word << " " << c.cellPoints << " " << c.total;
    // Without a dictionary nothing counts.
    EXPECT_FALSE(lexserver::PartyWordAllowed(nullptr, "CAT", cat, cat));
}

// Whatever power-ups the game's scoring knows, the server credits the totals they give: every
// choice of ids (a new power-up among them) on the five tiles of a word the server knows.
TEST(PartyWordPoints, EveryTotalTheGamesPowerupsGiveIsCredited)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    const char* word = "JAZZY";
    const int kCells = 5;
    int ids[kCells] = {};
    int checked = 0, refused = 0;
    // Each multiset of ids once: ids[] never decreases along the tiles.
    for (;;) {
        WordScore_struct s = ScoreRules_ScoreWord(word, ids, kCells);
        if (!lexserver::PartyWordAllowed(words.get(), word, s.nPoints, s.nTotal) && refused++ < 5)
            ADD_FAILURE() << "refused " << s.nTotal << " from ids " << ids[0] << " " << ids[1] << " " << ids[2]
                          << " " << ids[3] << " " << ids[4];
        ++checked;
        int i = kCells - 1;
        while (i >= 0 && ids[i] == POWERUP_COUNT - 1)
            --i;
        if (i < 0)
            break;
        ++ids[i];
        for (int j = i + 1; j < kCells; ++j)
            ids[j] = ids[i];
    }
    EXPECT_EQ(0, refused) << "of " << checked;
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
