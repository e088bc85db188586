// The game as the player leaves it: the play screen's image taken when the program ends (the game
// manager ends the play screen first) holds the figures the player has at that moment, behind a box
// and while a score is still flying, and a level won on its signs comes back finished, going on
// from the next level as the level-end sign's leaving does.
#include "shell/PlayTestEnv.h"

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/ModeMgr.h"
#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/PlayRound.h"

namespace {

using playtest::PlayTest;

const std::vector<std::string> kCatGrid
    = { "CATQZXJ", "QZXJQZX", "JQZXJQZ", "XJQZXJQ", "ZXJQZXJ", "QZXJQZX", "JQZXJQZ" };

struct Figures {
    int level, score, turns, meter, tokens;
};

class PlayKeptAsLeft : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // The pictures of CAT's thrown score, so that it flies to the meter as in the game.
        for (const char* set : { "GAME_LETTERS_FLYING_LETTERS_C", "GAME_LETTERS_FLYING_LETTERS_A",
                 "GAME_LETTERS_FLYING_LETTERS_T", "GAME_LETTERS_FLYING_NUMBERS_1", "GAME_LETTERS_FLYING_NUMBERS_7",
                 "GAME_LETTERS_FLYING_NUMBERS_5" })
            for (int frame = 1; frame <= 10; frame++)
                AddPicture(set, frame, 30, 40);
    }
    // A game of the mode in play with CAT made on the board (175 points, the score thrown); a game
    // already under way is left and its file removed first.
    void StartWithCat(int mode = PLAYMODE_CLASSIC)
    {
        if (Play()) {
            ASSERT_TRUE(g_StateMgr.SetState(STATE_MESSAGEBOX, 0, nullptr, BASESTATE_NOLOAD));
            unlink(SaveFile().c_str());
        }
        ASSERT_TRUE(StartGame(mode));
        ASSERT_TRUE(RunUntilPlay());
        SetGrid(kCatGrid);
        PlayFrame();
        Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
        Key(13);
        for (int i = 0; i < 10 && g_nScore == 0; i++)
            PlayFrame();
        ASSERT_EQ(g_nScore, 175);
    }
    void Guess(const char* text)
    {
        Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
        ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
        for (const char* p = text; *p; p++)
            g_StateMgr.GetCurState()->OnChar(*p, 0);
        g_StateMgr.GetCurState()->OnKeyDown(13, 0);
        Pump();
        ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    }
    // Ends the program as the game manager does (the play screen first, whatever is in front),
    // then starts afresh and continues the saved game.
    void EndAndContinue()
    {
        ASSERT_NE(g_pPlayState, nullptr);
        g_pPlayState->Term();
        g_StateMgr.Term();
        ASSERT_TRUE(ExistSaveFile()) << "nothing was saved";
        StartAfreshAndContinue();
    }
    // What a new run holds before it reads the saved game: no figures, no saved blocks; then the
    // screens start again and the game is continued.
    void StartAfreshAndContinue()
    {
        Play_SetLevel(0);
        Play_SetScore(0);
        Play_SetTurns(0);
        memset(g_SaveData, 0, sizeof g_SaveData);
        g_dwSaveDataSize = 0;
        ASSERT_TRUE(g_StateMgr.Init(nullptr));
        ASSERT_TRUE(g_GameMgr.LoadGame());
        Pump();
        ASSERT_NE(Play(), nullptr);
    }
    static Figures Now()
    {
        return { g_nLevel, g_nScore, g_nTurns, g_GuessMeter.GetCurrent(),
            g_nPlayMode == PLAYMODE_STRATEGY ? g_TokenMgr.GetCurrentTokens() : 0 };
    }
};

#define EXPECT_FIGURES(a, b, what)                                                                                    \
    do {                                                                                                               \
        EXPECT_EQ((a).level, (b).level) << what;                                                                       \
        EXPECT_EQ((a).score, (b).score) << what;                                                                       \
        EXPECT_EQ((a).turns, (b).turns) << what;                                                                       \
        EXPECT_EQ((a).meter, (b).meter) << what;                                                                       \
        EXPECT_EQ((a).tokens, (b).tokens) << what;                                                                     \
    } while (0)

// The word's points are in the score at once and reach the meter at the end of their flight; a game
// ended behind the guess box while they fly comes back as if they had landed.
TEST_F(PlayKeptAsLeft, AWordsPointsStillFlyingAreKeptBehindTheGuessBox)
{
    StartWithCat();
    ASSERT_FALSE(HasFatalFailure());
    PlayFor(4000);
    ASSERT_FALSE(Utils_ExistSpriteID(201)) << "the score has not landed";
    const Figures landed = Now();
    ASSERT_EQ(landed.meter, 175);

    StartWithCat();
    ASSERT_FALSE(HasFatalFailure());
    PlayFor(300);
    ASSERT_TRUE(Utils_ExistSpriteID(201)) << "the score is no longer flying";
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    for (const char* p = "cat"; *p; p++)
        g_StateMgr.GetCurState()->OnChar(*p, 0);
    EndAndContinue();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
    EXPECT_FIGURES(Now(), landed, "behind the guess box, the score flying");
}

// A right guess ends the level; the program ended at any moment from then on brings the game back
// on the next level with the bonus won, as the sign's leaving leads on in the same run. In Strategy
// the bonus tokens count up one by one after the sign has given them.
TEST_F(PlayKeptAsLeft, AGameEndedOnItsWonLevelGoesOnFromTheNextLevel)
{
    for (int mode : { PLAYMODE_CLASSIC, PLAYMODE_STRATEGY }) {
        SCOPED_TRACE(mode == PLAYMODE_CLASSIC ? "Classic" : "Strategy");
        // The same run: the sign clicked away after its bonus.
        StartWithCat(mode);
        ASSERT_FALSE(HasFatalFailure());
        PlayFor(4000);
        Guess("cat nap");
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 150 && g_nLevel == 1; i++) {
            PlayFrame(100);
            if (Utils_ExistSpriteWithIDAndLogicState(SPRITEID_LEVELENDSIGN, LOGIC_STATE_RUN) && i > 80) {
                g_bLeftClick = true;
                g_xCursor = g_yCursor = 10;
                g_StateMgr.GetCurState()->OnLButtonDown(1, 10, 10);
            }
        }
        ASSERT_EQ(g_nLevel, 2);
        ASSERT_TRUE(RunUntilPlay());
        const Figures next = Now();
        if (mode == PLAYMODE_CLASSIC) {
            EXPECT_EQ(next.score, 175 + 19 * 175);
            EXPECT_EQ(next.turns, g_LevelMgr.GetStartTurns());
        }

        // The moments after the guess: frames of 100 ms after it (-1: until the level-end sign has
        // just given its bonus), the sub-state then.
        struct Row {
            int nFrames;
            int nSubState;
            const char* sWhat;
        };
        const Row rows[] = {
            { 0, PLAYSUB_PLAY, "the guess just taken" },
            { 5, PLAYSUB_OUTRO_REVEAL, "the phrase revealing" },
            { -1, PLAYSUB_OUTRO_BONUS, "the level-end sign giving its bonus" },
            { 80, PLAYSUB_OUTRO_BONUS, "the level-end sign with its bonus" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.sWhat);
            StartWithCat(mode);
            ASSERT_FALSE(HasFatalFailure());
            PlayFor(4000);
            Guess("cat nap");
            ASSERT_FALSE(HasFatalFailure());
            for (int i = 0; i < (row.nFrames < 0 ? 150 : row.nFrames); i++) {
                if (row.nFrames < 0 && g_pModeMgr->IsBonusGiven(GCMD_LEVEL_BONUS))
                    break;
                PlayFrame(100);
            }
            ASSERT_EQ(Play()->GetSubState(), row.nSubState);
            ASSERT_EQ(g_nLevel, 1);
            EndAndContinue();
            ASSERT_FALSE(HasFatalFailure());
            // The next level is set up as after the sign: a new board, its phrase hidden.
            EXPECT_EQ(g_nLevel, 2);
            ASSERT_TRUE(RunUntilPlay());
            EXPECT_GT(g_PhraseDisplay.GetNumHiddenLetters(), 0);
            EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN));
            EXPECT_FIGURES(Now(), next, row.sWhat);
        }
    }
}

// Found letter by letter, the phrase brings the bonus sign's points too, before the level-end
// sign's; both are kept when the program ends before the signs have counted them.
TEST_F(PlayKeptAsLeft, APhraseFoundByLettersKeepsBothBonuses)
{
    StartWithCat();
    ASSERT_FALSE(HasFatalFailure());
    PlayFor(4000);
    g_PhraseDisplay.RevealAllLetters(0);
    for (int i = 0; i < 30 && Play()->GetSubState() == PLAYSUB_PLAY; i++)
        PlayFrame(100);
    ASSERT_TRUE(Utils_ExistSpriteID(SPRITEID_BONUSSIGN));
    const int turns = g_nTurns;
    EndAndContinue();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_nLevel, 2);
    EXPECT_EQ(g_nScore, 175 + SCORERULES_BONUS_SIGN_POINTS + turns * 175);
}

} // namespace

namespace {

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        unsigned char block[4096];
        for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
            bytes.insert(bytes.end(), block, block + n);
        fclose(f);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}

class PlaySavedWhilePlayed : public PlayKeptAsLeft {
protected:
    void SetUp() override
    {
        setenv("LEXITROPE2_SAVE_INTERVAL_MS", "2000", 1);
        PlayKeptAsLeft::SetUp();
    }
    void TearDown() override
    {
        PlayKeptAsLeft::TearDown();
        unsetenv("LEXITROPE2_SAVE_INTERVAL_MS");
    }
    // Frames of 100 ms until the file changes from what it was (at most 20 s); the new file.
    std::vector<unsigned char> UntilWritten(const std::vector<unsigned char>& was, int* frames)
    {
        std::vector<unsigned char> now = FileBytes(SaveFile());
        for (*frames = 0; *frames < 200 && now == was; ++*frames) {
            PlayFrame(100);
            now = FileBytes(SaveFile());
        }
        return now;
    }
    // The program killed with the file as it is: started afresh, the game continued.
    void KilledAndContinued(const std::vector<unsigned char>& file)
    {
        g_StateMgr.Term();
        WriteBytes(SaveFile(), file);
        StartAfreshAndContinue();
    }
};

} // namespace

// While the game is played its file is written: in play once the interval has passed since the
// player did something, and once the level-end sign stands with its bonus. Each write is the file
// leaving at that moment would write, and a program killed with it continues from there.
TEST_F(PlaySavedWhilePlayed, TheFileIsWhatLeavingWouldWriteAndContinuesTheGame)
{
    for (int mode : { PLAYMODE_CLASSIC, PLAYMODE_STRATEGY }) {
        SCOPED_TRACE(mode == PLAYMODE_CLASSIC ? "Classic" : "Strategy");
        StartWithCat(mode);
        ASSERT_FALSE(HasFatalFailure());
        // While the score flies nothing is written; once it has landed the file holds it.
        int frames = 0;
        std::vector<unsigned char> inPlay = UntilWritten(FileBytes(SaveFile()), &frames);
        ASSERT_EQ(inPlay.size(), (size_t)SAVE_DATA_SIZE) << "nothing was written in play";
        EXPECT_FALSE(Utils_ExistSpriteID(201));
        const Figures played = Now();
        EXPECT_EQ(played.score, 175);
        if (mode == PLAYMODE_CLASSIC) {
            EXPECT_EQ(played.meter, 175);
        }
        KilledAndContinued(inPlay);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
        EXPECT_FIGURES(Now(), played, "continued from the file written in play");

        // Nothing more is written while the player does nothing.
        std::vector<unsigned char> idle = FileBytes(SaveFile());
        PlayFor(5000);
        EXPECT_EQ(FileBytes(SaveFile()), idle) << "an idle game was written again";

        // The level won: the file is written once the sign stands with its bonus.
        Guess("cat nap");
        ASSERT_FALSE(HasFatalFailure());
        // (The guess box was opened from play, and the game written as it was then.)
        const std::vector<unsigned char> guessed = FileBytes(SaveFile());
        std::vector<unsigned char> atEnd = UntilWritten(guessed, &frames);
        ASSERT_NE(atEnd, guessed) << "nothing was written at the level's end";
        ASSERT_EQ(Play()->GetSubState(), PLAYSUB_OUTRO_BONUS);
        ASSERT_TRUE(g_pModeMgr->IsBonusGiven(GCMD_LEVEL_BONUS));
        const Figures won = Now();
        if (mode == PLAYMODE_CLASSIC) {
            EXPECT_GT(won.score, played.score) << "no bonus";
        } else {
            EXPECT_GT(won.tokens, played.tokens) << "no bonus";
        }
        EXPECT_EQ(won.level, 1) << "the figures on show were changed by the write";
        EXPECT_TRUE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN));
        KilledAndContinued(atEnd);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(g_nLevel, 2);
        ASSERT_TRUE(RunUntilPlay());
        EXPECT_GT(g_PhraseDisplay.GetNumHiddenLetters(), 0);
        EXPECT_EQ(g_nScore, won.score);
        if (mode == PLAYMODE_STRATEGY) {
            EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), won.tokens);
        }
    }
}
