// Words dragged through the game's own letter chain on a Party grid, as a player's presses and drags
// make them, reach the party server's referee in the update the game sends, and the referee, which
// replays each word on its own copy of the seat's grid, credits them: the chain, the tiles and the
// referee play one grid by one set of rules. A path the chain would not make is refused.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "PartyRules.h"
#include "core/party/PartyWire.h"
#include "puzzle/PuzzleTestEnv.h"
#include "support/ChainHand.h"
#include "support/PartyBoard.h"
#include "support/PartyWords.h"

namespace {

const char kPhrase[] = "A STITCH IN TIME";
const int kPhraseId = 7;
const int kPace = 1000;

// The local player's side of the words, packed as the game packs its update: the round's figures
// and the path of the last word on the grid model.
struct LocalSeat {
    lextest::PartyBoard board;
    std::vector<unsigned char> sent; // the last update, envelope included
    int words = 0;
};
LocalSeat* g_pSeat = nullptr;

void SeatSetWord(const char* text, int points)
{
    snprintf(g_pSeat->board.figures.sCurWord, 14, "%.13s", text);
    g_pSeat->board.figures.nCurWordPoints = points;
}
bool SeatHasPlayer()
{
    return g_pSeat != nullptr;
}
void SeatNoLetters() { }
void SeatLetter(int) { }
void SeatWordDone(const char* text, int total, int)
{
    PartyMsg_Update_struct& f = g_pSeat->board.figures;
    f.nWords++;
    f.nPoints += total;
    if (total >= f.nBestWordPoints) {
        snprintf(f.sBestWord, 14, "%.13s", text);
        f.nBestWordPoints = total;
    }
    g_pSeat->board.last = PartyWire_LastWordPath(g_GridMgr.GetModel());
    g_pSeat->sent = g_pSeat->board.Update();
    g_pSeat->words++;
}
int SeatAvatarY(int)
{
    return -1;
}
const char* SeatWord()
{
    return g_pSeat->board.figures.sCurWord;
}
const PartyWordHooks_struct kSeatHooks = { SeatSetWord, SeatHasPlayer, SeatNoLetters, SeatLetter, SeatLetter,
    SeatWordDone, SeatAvatarY, SeatWord };

class PartyChainTest : public puzzletest::GridLogicsTest {
protected:
    void SetUp() override
    {
        GridLogicsTest::SetUp();
        ASSERT_NE(lextest::GameWords(), nullptr);
        Play_SetMode(PLAYMODE_PARTY);
        Play_SetLevel(2);
        g_pSeat = &m_seat;
        g_pPartyWordHooks = &kSeatHooks;
        SetPhrase(kPhrase);
        // The server deals the seat's grid; the game deals the same seed and its tiles spin on to it.
        uint64_t deal = lexserver::PartyDeal(&m_server, kPhrase, true);
        m_seat.board.Deal(kPhraseId, deal, kPhrase);
        g_GridMgr.DealModel(deal, kPhrase);
        g_GridMgr.DoLetterSpinningSequence(g_dwGameTime + 50, g_dwGameTime + 2500);
        ASSERT_TRUE(m_hand.Settle());
    }
    void TearDown() override
    {
        g_pPartyWordHooks = nullptr;
        g_pSeat = nullptr;
        GridLogicsTest::TearDown();
    }

    // The update the game sent for its last word, as the server takes it kPace after the one before.
    int Referee()
    {
        m_now += kPace;
        const std::vector<unsigned char>& u = m_seat.sent;
        return lexserver::PartyTakeUpdate(lextest::GameWords().get(), kPhrase, u.data() + 4, (int)u.size() - 4,
            m_now, kPace, &m_server, &m_revealed, nullptr);
    }

    // Whether the server's grid, the game's model and the tiles all hold the same letters and badges.
    bool OneGrid() const
    {
        const CGridModel& model = g_GridMgr.GetModel();
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r) {
                CGridLetter* cell = g_GridMgr.GetGridLetterAtCow(c, r);
                int badge = cell->GetPowerupSprite() ? cell->GetPowerupID() : POWERUP_NONE;
                if (m_server.grid.GetLetter(c, r) != model.GetLetter(c, r) || cell->GetLetter() != model.GetLetter(c, r)
                    || m_server.grid.GetPowerup(c, r) != model.GetPowerup(c, r) || badge != model.GetPowerup(c, r))
                    return false;
            }
        return true;
    }

    lextest::ChainHand m_hand { [this](DWORD ms) { Step(ms); } };
    LocalSeat m_seat;
    lexserver::PartyRoundFigures m_server;
    uint32_t m_revealed = 0;
    int64_t m_now = 0;
};

TEST_F(PartyChainTest, WordsDraggedThroughTheChainAreCreditedByTheReferee)
{
    ASSERT_TRUE(OneGrid());
    int total = 0;
    // Words until one has used a vowel power-up and a few more, so that the power-ups the model
    // places and uses, and the letters the tiles land on under them, are part of what is compared.
    bool usedVowel = false;
    for (int word = 0; word < 12 && !(usedVowel && word >= 4); ++word) {
        PartyWordPath path;
        lextest::PartyBoard finder;
        finder.grid = g_GridMgr.GetModel();
        ASSERT_TRUE(finder.Find(*lextest::GameWords(), &path)) << "word " << word;
        std::string text = lextest::ChainHand::Shown(path);
        ASSERT_TRUE(g_WordMgr.AddWord(text.c_str()) || g_WordMgr.ExistWord(text.c_str())) << text;
        bool vowel = false;
        for (int i = 0; i < path.count; ++i)
            vowel |= LU_IsVowelPowerup(g_GridMgr.GetModel().GetPowerup(path.col[i], path.row[i]));

        m_hand.Drag(path);
        ASSERT_EQ(g_LetterChain.GetNumLinks(), path.count) << text;
        ASSERT_TRUE(m_hand.Submit(path)) << text;
        ASSERT_EQ(m_seat.words, word + 1);

        EXPECT_EQ(Referee(), lexserver::PARTY_UPDATE_CREDITED) << text;
        total = m_seat.board.figures.nPoints;
        EXPECT_EQ(m_server.points, total) << text;
        EXPECT_EQ(m_server.words, word + 1);
        EXPECT_EQ(g_nScore, total);
        ASSERT_TRUE(m_hand.Settle());
        ASSERT_TRUE(OneGrid()) << "after " << text;
        usedVowel |= vowel;
    }
    EXPECT_TRUE(usedVowel);
}

TEST_F(PartyChainTest, APathTheChainWouldNotMakeIsRefused)
{
    // Two tiles of a column and one two rows further down: the chain starts over at the far tile.
    PartyWordPath gapped;
    gapped.deal = g_GridMgr.GetModel().GetDeal();
    gapped.count = 3;
    const int rows[3] = { 0, 1, 3 };
    for (int i = 0; i < 3; ++i) {
        gapped.col[i] = 2;
        gapped.row[i] = (unsigned char)rows[i];
    }
    std::string text = lextest::ChainHand::Shown(gapped);
    ASSERT_TRUE(g_WordMgr.AddWord(text.c_str()) || g_WordMgr.ExistWord(text.c_str()));
    m_hand.Drag(gapped);
    EXPECT_EQ(g_LetterChain.GetNumLinks(), 1);
    EXPECT_FALSE(g_LetterChain.SubmitWord());
    EXPECT_EQ(m_seat.words, 0);

    // An update that claims the word on that path anyway earns nothing and changes nothing.
    PartyMsg_Update_struct& f = m_seat.board.figures;
    snprintf(f.sCurWord, 14, "%.13s", text.c_str());
    for (char* c = f.sCurWord; *c; ++c)
        *c = (char)tolower((unsigned char)*c);
    f.nCurWordPoints = ScoreRules_PointsForWord(text.c_str());
    f.nWords = 1;
    f.nPoints = f.nCurWordPoints;
    m_seat.board.last = gapped;
    m_seat.sent = m_seat.board.Update();
    EXPECT_EQ(Referee(), lexserver::PARTY_UPDATE_REFUSED);
    EXPECT_EQ(m_server.points, 0);
    EXPECT_EQ(m_server.words, 0);
    EXPECT_TRUE(OneGrid());
}

} // namespace
