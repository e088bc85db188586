// The party server's referee on its own: the update it writes of a checked word holds its own count;
// a seat's words are replayed on the
// server's copy of its grid, word for word and shuffle for shuffle; and a forged update (a word not
// on the grid, a multiplier the grid does not hold, a count out of range, a deal never given, a word
// faster than a person drags one) earns nothing and changes nothing.
#include <cctype>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "GameServer.h"
#include "PartyRules.h"
#include "core/party/PartyWire.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyBoard.h"
#include "support/PartyWords.h"

typedef std::vector<unsigned char> Bytes;

namespace {

const char kPhrase[] = "A STITCH IN TIME";
const int kPhraseId = 7;
const int kPace = lexserver::kPartyMinWordMs;

struct Seat {
    lexserver::PartyRoundFigures server;
    lextest::PartyBoard board;
    uint32_t revealed = 0;
    int64_t now = 0;

    Seat()
    {
        uint64_t deal = lexserver::PartyDeal(&server, kPhrase, true);
        board.Deal(kPhraseId, deal, kPhrase);
    }
    // One update as the seat sends it (its envelope stripped), taken by the server kPace later.
    int Send(const Bytes& envelope, std::string* checked = nullptr, int64_t after = kPace)
    {
        now += after;
        return lexserver::PartyTakeUpdate(lextest::GameWords().get(), kPhrase, envelope.data() + 4,
            (int)envelope.size() - 4, now, kPace, &server, &revealed, checked);
    }
    bool SameGrid() const
    {
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r)
                if (server.grid.GetLetter(c, r) != board.grid.GetLetter(c, r)
                    || server.grid.GetPowerup(c, r) != board.grid.GetPowerup(c, r))
                    return false;
        return true;
    }
};

} // namespace

TEST(PartyReferee, TheUpdateTheServerWritesOfACheckedWordIsTheServersCount)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat seat;
    Bytes up = seat.board.Word(*words);
    ASSERT_FALSE(up.empty());
    std::string checked;
    ASSERT_EQ(seat.Send(up, &checked), lexserver::PARTY_UPDATE_CREDITED);
    ASSERT_EQ(checked.size(), (size_t)PartyMsg_Update_struct::WIRE_SIZE);
    PartyMsg_Update_struct got;
    got.Unpack((const unsigned char*)checked.data());
    EXPECT_EQ(got.nPhraseID, kPhraseId);
    EXPECT_STRCASEEQ(got.sCurWord, seat.board.figures.sCurWord);
    EXPECT_EQ(got.nCurWordPoints, seat.board.figures.nCurWordPoints);
    EXPECT_EQ(got.nPoints, seat.board.figures.nPoints);
    EXPECT_EQ(got.nWords, 1);
    EXPECT_STRCASEEQ(got.sBestWord, seat.board.figures.sCurWord);
    // It shows what the word revealed and nothing else: its first letter when the phrase has it.
    char first = (char)toupper((unsigned char)seat.board.figures.sCurWord[0]);
    bool inPhrase = strchr(kPhrase, first) != nullptr;
    EXPECT_EQ(got.nNumShownLetters >= 1, inPhrase);
    for (int i = 0; i < got.nNumShownLetters; ++i)
        EXPECT_TRUE(seat.revealed & (1u << (got.sShownLetters[i] - 'A'))) << got.sShownLetters[i];
}

// Forty words and a few shuffles of an honest board: every word counts, and after each one the
// server's copy of the grid is the board's, letter for letter and power-up for power-up.
TEST(PartyReferee, AnHonestBoardsWordsAndShufflesAreReplayedOnTheServersGrid)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat seat;
    ASSERT_TRUE(seat.SameGrid());
    int powerups = 0, vowelReveals = 0;
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3)
            seat.board.grid.Shuffle();
        Bytes up = seat.board.Word(*words);
        ASSERT_FALSE(up.empty()) << "word " << i;
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r)
                powerups += seat.board.grid.GetPowerup(c, r) != POWERUP_NONE;
        ASSERT_EQ(seat.Send(up), lexserver::PARTY_UPDATE_CREDITED) << "word " << i << " " << seat.board.figures.sCurWord;
        ASSERT_TRUE(seat.SameGrid()) << "after word " << i;
        // The same update again is only a repeat.
        ASSERT_EQ(seat.Send(up), lexserver::PARTY_UPDATE_REPEATED);
    }
    vowelReveals = seat.server.phraseLetters;
    EXPECT_EQ(seat.server.words, 40);
    EXPECT_EQ(seat.server.points, seat.board.figures.nPoints);
    EXPECT_EQ(seat.server.refusedWords, 0);
    EXPECT_GT(powerups, 0) << "no vowel power-up came in forty words";
    printf("40 words, %d power-up cells seen, %d phrase letters revealed, %d points\n", powerups, vowelReveals,
        seat.server.points);
}

// Each forgery follows one honest word and is refused: it earns nothing, reveals nothing, and leaves
// the server's grid and counts where they were, so the board's next honest word still counts.
TEST(PartyReferee, AForgedUpdateEarnsNothingAndChangesNothing)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    const struct {
        const char* what;
        void (*forge)(lextest::UpdateParts& up, const lextest::PartyBoard& board);
    } forgeries[] = {
        { "a dictionary word that is not on the grid",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) {
                snprintf(up.u.sCurWord, 14, "%s", "party");
                up.u.nCurWordPoints = ScoreRules_PointsForWord("PARTY");
            } },
        { "cells that are not a chain",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) {
                up.path.col[1] = up.path.col[0] ^ 4; // two columns off
            } },
        { "a cell off the grid", [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.path.col[0] = 7; } },
        { "a word on the grid with x4 on every cell",
            [](lextest::UpdateParts& up, const lextest::PartyBoard& board) {
                int own = board.figures.nCurWordPoints;
                up.u.nPoints = up.u.nPoints - own + own * 4 * 4 * 4;
            } },
        { "more points for its letters than they give",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.u.nCurWordPoints = 1000000; } },
        { "the word count at the end of its type",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.u.nWords = INT_MAX; } },
        { "a word count below zero", [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.u.nWords = -1; } },
        { "a word count that skips one", [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.u.nWords = 3; } },
        { "points at the end of their type",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.u.nPoints = INT_MAX; } },
        { "a deal the seat was never given",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.path.deal++; } },
        { "shuffles the grid never had",
            [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.path.shuffles = 1000; } },
        { "no path", [](lextest::UpdateParts& up, const lextest::PartyBoard&) { up.hasPath = false; } },
    };
    for (auto& f : forgeries) {
        Seat seat;
        ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED) << f.what;
        lexserver::PartyRoundFigures before = seat.server;
        uint32_t revealedBefore = seat.revealed;
        lextest::PartyBoard honest = seat.board;
        Bytes word = seat.board.Word(*words);
        ASSERT_FALSE(word.empty());
        lextest::UpdateParts parts(word);
        ASSERT_TRUE(parts.hasPath);
        f.forge(parts, seat.board);
        Bytes forged = parts.Message();
        std::string checked;
        EXPECT_EQ(seat.Send(forged, &checked), lexserver::PARTY_UPDATE_REFUSED) << f.what;
        EXPECT_TRUE(checked.empty()) << f.what;
        EXPECT_EQ(seat.server.points, before.points) << f.what;
        EXPECT_EQ(seat.server.words, before.words) << f.what;
        EXPECT_EQ(seat.server.phraseLetters, before.phraseLetters) << f.what;
        EXPECT_EQ(seat.revealed, revealedBefore) << f.what;
        // The board that had not forged it goes on as before.
        seat.board = honest;
        EXPECT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED) << f.what;
    }
}

// A true word sooner than a person can drag one after the last counts for nothing, but the grid
// changed with it as the board's did, so the next word at a person's pace counts again.
TEST(PartyReferee, AWordFasterThanAPersonDragsOneCountsForNothing)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat seat;
    ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED);
    int points = seat.server.points;
    EXPECT_EQ(seat.Send(seat.board.Word(*words), nullptr, kPace - 1), lexserver::PARTY_UPDATE_REFUSED);
    EXPECT_EQ(seat.server.points, points);
    EXPECT_TRUE(seat.SameGrid());
    EXPECT_EQ(seat.Send(seat.board.Word(*words), nullptr, kPace), lexserver::PARTY_UPDATE_CREDITED);
    EXPECT_EQ(seat.server.words, 2);
}

// A board that starts the round over plays a grid of the deal its seat was offered. The offer stays
// the same until the board plays it, however often the state is asked for, so a board that asks
// again before its first word there (its link dropped twice) still has its words credited, and no
// number of asks shows another grid to pick from. A seat with no word yet is offered its own grid;
// a board that starts over counts the round from nothing, and so does the server; and past a few
// fresh grids a round, the seat is offered only the grid it plays, where a board that starts over
// again is still credited for whatever words it finds there.
TEST(PartyReferee, ABoardThatStartsOverPlaysTheDealItWasOfferedAndGainsNothingByIt)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    Seat seat;
    uint64_t first = seat.server.grid.GetDeal();
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_EQ(lexserver::PartyDeal(&seat.server, kPhrase, false), first) << "a seat with no word yet";
    ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED);
    ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED);
    uint64_t offered = lexserver::PartyDeal(&seat.server, kPhrase, false);
    EXPECT_NE(offered, first);
    for (int ask = 0; ask < 5; ++ask)
        EXPECT_EQ(lexserver::PartyDeal(&seat.server, kPhrase, false), offered) << "ask " << ask;
    EXPECT_EQ(seat.server.grid.GetDeal(), first); // the board in play goes on
    // The first deal again is no start over.
    lextest::PartyBoard fresh;
    fresh.Deal(kPhraseId, first, kPhrase);
    int points = seat.server.points;
    EXPECT_NE(seat.Send(fresh.Word(*words)), lexserver::PARTY_UPDATE_CREDITED);
    EXPECT_EQ(seat.server.points, points);
    // The board starts over on the offer and asks again before its first word there.
    seat.board.Deal(kPhraseId, offered, kPhrase);
    EXPECT_EQ(lexserver::PartyDeal(&seat.server, kPhrase, false), offered);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED) << "word " << i;
        ASSERT_TRUE(seat.SameGrid());
    }
    EXPECT_EQ(seat.server.words, 3);
    EXPECT_EQ(seat.server.points, seat.board.figures.nPoints);
    // The fresh grids a round are bounded: then the seat is offered the grid it plays, and a board
    // that would start over on it gains nothing.
    for (int redeal = 1; redeal < lexserver::kPartyMaxRedeals; ++redeal) {
        offered = lexserver::PartyDeal(&seat.server, kPhrase, false);
        ASSERT_NE(offered, seat.server.grid.GetDeal());
        seat.board.Deal(kPhraseId, offered, kPhrase);
        ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED) << "start over " << redeal;
        EXPECT_EQ(seat.server.points, seat.board.figures.nPoints);
    }
    EXPECT_EQ(lexserver::PartyDeal(&seat.server, kPhrase, false), offered);
    EXPECT_EQ(seat.server.words, 1);
    // A board that starts over on that very grid (dealt again from its seed) counts from nothing, and
    // so does the server, whatever the board plays there: a word other than its first on it, then more.
    std::string before = seat.board.figures.sCurWord;
    seat.board.Deal(kPhraseId, offered, kPhrase);
    PartyWordPath path;
    bool found = false;
    for (char c = 'A'; c <= 'Z' && !found; ++c)
        found = c != toupper((unsigned char)before[0]) && seat.board.Find(*words, &path, c);
    ASSERT_TRUE(found);
    ASSERT_EQ(seat.Send(seat.board.Take(path)), lexserver::PARTY_UPDATE_CREDITED) << "after " << before;
    EXPECT_NE(before, seat.board.figures.sCurWord);
    ASSERT_TRUE(seat.SameGrid());
    // Asked again, the board sends its last update once more (as for a mate who joins): nothing new.
    EXPECT_EQ(lexserver::PartyDeal(&seat.server, kPhrase, false), offered);
    int letters = seat.server.phraseLetters;
    EXPECT_EQ(seat.Send(seat.board.Update()), lexserver::PARTY_UPDATE_REPEATED);
    EXPECT_EQ(seat.server.phraseLetters, letters);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(seat.Send(seat.board.Word(*words)), lexserver::PARTY_UPDATE_CREDITED) << "word " << i;
        ASSERT_TRUE(seat.SameGrid());
    }
    EXPECT_EQ(seat.server.words, 4);
    EXPECT_EQ(seat.server.points, seat.board.figures.nPoints);
}

// The server's records that carry a seat's grid and token, written as the server writes them and
// read as the game reads them: the round's record with its number and the seat's deal, and the join
// answer. A reader of the round record that knows no deal stops before it.
TEST(PartyReferee, TheRoundsDealAndTheJoinAnswerReadAsTheyWereWritten)
{
    unsigned char buf[512];
    int n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), 42, "TEA TIME", "Saying", "ann", 9,
        0xFEDCBA9876543210ull);
    ASSERT_GT(n, 0);
    QorMultiClient_Server_Next_Round_Data round;
    ASSERT_TRUE(round.Get(buf, n));
    EXPECT_EQ(round.m_nPhraseID, 42);
    EXPECT_STREQ(round.m_sPhrase, "TEA TIME");
    EXPECT_EQ(round.m_nRound, 9);
    EXPECT_EQ(round.m_nDeal, 0xFEDCBA9876543210ull);
    // Without its last 8 bytes the record is one of a server that deals no grid.
    ASSERT_TRUE(round.Get(buf, n - 8));
    EXPECT_EQ(round.m_nRound, 9);
    EXPECT_EQ(round.m_nDeal, 0u);

    n = QorMultiClient_Server_Join_Answer_Data::Put(buf, sizeof(buf), 517, 0x1122334455667788LL, -5, "127.0.0.1",
        40123, 10000, "517-ABCDEF");
    ASSERT_GT(n, 0);
    QorMultiClient_Server_Join_Answer_Data answer;
    ASSERT_TRUE(answer.Get(buf, n));
    EXPECT_EQ(answer.m_nGameID, 517);
    EXPECT_EQ(answer.m_nJoin1, 0x1122334455667788LL);
    EXPECT_EQ(answer.m_nJoin2, -5);
    EXPECT_STREQ(answer.m_sAddress, "127.0.0.1");
    EXPECT_EQ(answer.m_nPort, 40123);
    EXPECT_EQ(answer.m_nKeepAliveMs, 10000);
    EXPECT_STREQ(answer.m_sSession, "517-ABCDEF");
    EXPECT_FALSE(answer.Get(buf, n - 1)) << "an answer cut short";
    EXPECT_EQ(QorMultiClient_Server_Join_Answer_Data::Put(buf, 20, 1, 2, 3, "127.0.0.1", 4, 5, "s"), 0);
}
