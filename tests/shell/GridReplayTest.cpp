// A Classic and a Strategy game played from one seed through the play screen: words found on the
// grid dragged through the letter chain and submitted, the tiles' flips run until they settle, the
// power-ups the words cross used, a shuffle, a bought vowel, a level's end. After every word the
// grid's record (each cell's letter and power-up, and the grid's saved block with the level's
// power-up counts) and the saved game up to its trailer are hashed and held to the record this play
// gave when it was written down; at the end the grid's block is held whole to the bytes its grid
// gives, loaded into a fresh grid and saved again.
// Any change to when the grid draws its letters and power-ups, or to what it saves, shows here.
#include "shell/PlayTestEnv.h"

#include <cinttypes>
#include <cstdio>

#include "game/kit/UtilsSprites.h"
#include "game/puzzle/SaveBytes.h"
#include "game/shell/MessageBoxState.h"

namespace {

using playtest::PlayTest;

uint64_t Fnv(const unsigned char* p, size_t n, uint64_t h = 1469598103934665603ull)
{
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::vector<unsigned char> GridBlock()
{
    std::vector<unsigned char> block(CGridMgr::SAVE_SIZE);
    unsigned char* end = g_GridMgr.Save(block.data());
    EXPECT_EQ(end, block.data() + block.size());
    return block;
}

// The grid as a person reads it: letters row by row, a power-up's id after its letter, then the
// level's used/added counts of each id that has any.
std::string Show(const std::vector<unsigned char>& block)
{
    std::string s;
    for (int row = 0; row < 7; row++) {
        for (int col = 0; col < 7; col++) {
            int letter = g_GridMgr.GetLetterAtCow(col, row);
            s += letter ? (char)LU_LetterToUpperChar(letter) : '.';
            int id = g_GridMgr.GetPowerupAtCow(col, row);
            s += id ? std::to_string(id) : "";
            s += ' ';
        }
        s += '\n';
    }
    const unsigned char* counts = block.data() + 4 + CGridMgr::MAX_CELLS * CGridModel::CELL_SAVE_SIZE;
    for (int id = 0; id < POWERUP_COUNT; id++) {
        int used = GetInt32(counts + id * 8), added = GetInt32(counts + id * 8 + 4);
        if (used || added)
            s += "id " + std::to_string(id) + " used " + std::to_string(used) + " added "
                + std::to_string(added) + "\n";
    }
    return s;
}

class GridReplay : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // A phrase long enough that the words' reveals do not finish it.
        g_PhraseMgr.Term();
        ASSERT_TRUE(g_PhraseMgr.Init());
        ASSERT_NE(
            nullptr, g_PhraseMgr.AddPhrase(1, "things", "a quick brown fox jumps over the lazy dog", "", 0));
        // The game's clock and click pause as a fresh run has them.
        g_dwGameTime = 0;
        g_dwIgnoreClickTime = 0;
        Qor_Randomize(777);
    }

    // The game started and in play, without tips (a tip held back waits with the board's clicks
    // shut off, and a new game sets the profile's tips again).
    void Start(int mode)
    {
        ASSERT_TRUE(StartGame(mode));
        g_User.SetDisableTips(true);
        ASSERT_TRUE(RunUntilPlay());
        Settle();
    }

    // A chain of len cells from (col, row), each beside the one before, none blank or Q (whose tile
    // spells two letters); the neighbours tried in a fixed order.
    bool FindChain(int col, int row, int len, std::vector<std::pair<int, int>>& chain)
    {
        int letter = g_GridMgr.GetLetterAtCow(col, row);
        if (col < 0 || col >= 7 || row < 0 || row >= 7 || letter == 0 || letter == LETTER_Q)
            return false;
        for (auto& c : chain)
            if (c.first == col && c.second == row)
                return false;
        chain.emplace_back(col, row);
        if ((int)chain.size() == len)
            return true;
        for (int dc = -1; dc <= 1; dc++)
            for (int dr = -1; dr <= 1; dr++)
                if ((dc || dr) && FindChain(col + dc, row + dr, len, chain))
                    return true;
        chain.pop_back();
        return false;
    }

    // The word of the step: from the first cell carrying a power-up when there is one (so the
    // words use them), else from a cell that moves with the step; made a word of the dictionary.
    std::vector<std::pair<int, int>> PickWord(int step)
    {
        int len = 3 + step % 3;
        std::vector<std::pair<int, int>> chain;
        for (int i = 0; i < 49 && chain.empty(); i++)
            if (g_GridMgr.GetPowerupAtCow(i / 7, i % 7) != POWERUP_NONE)
                FindChain(i / 7, i % 7, len, chain);
        for (int i = 0; i < 49 && chain.empty(); i++) {
            int cell = (i + step * 5) % 49;
            FindChain(cell % 7, cell / 7, len, chain);
        }
        std::string word;
        for (auto& c : chain)
            word += (char)LU_LetterToLowerChar(g_GridMgr.GetLetterAtCow(c.first, c.second));
        EXPECT_TRUE(g_WordMgr.AddWord(word.c_str())) << word;
        return chain;
    }

    // Frames until the grid's tiles are at rest and the screen is in play again, taking clicks.
    void Settle()
    {
        PlayFor(2000);
        for (int i = 0; i < 200; i++) {
            if (Play() && Play()->GetSubState() == PLAYSUB_PLAY && !g_GridMgr.AreAnyLettersFlipping()
                && !g_GridMgr.IsDoingLetterSpinningSequence() && !Utils_IsIgnoringClicks())
                break;
            PlayFrame(100);
        }
    }

    // The step's record: the grid's cells, its saved block, the whole saved game.
    std::string Record()
    {
        std::vector<unsigned char> block = GridBlock();
        uint64_t h = Fnv(block.data(), block.size());
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++) {
                unsigned char cell[2] = { (unsigned char)g_GridMgr.GetLetterAtCow(col, row),
                    (unsigned char)g_GridMgr.GetPowerupAtCow(col, row) };
                h = Fnv(cell, 2, h);
            }
        if (!Play()) {
            ADD_FAILURE() << "not in play: screen " << Cur() << " box " << CMessageBoxState::m_nID;
            return "";
        }
        EXPECT_TRUE(Play()->SaveToMemory());
        // Without the header's game and play clocks (bytes 516 to 523, after a flag and the
        // picture path: the first game of a process takes a frame longer to open) and the round's
        // trailer (the game's GUID and its wall-clock start).
        EXPECT_EQ(CPlayState::GetSaveSize(), g_dwSaveDataSize);
        const size_t clocks = 4 + 512;
        uint64_t game = Fnv(g_SaveData, clocks);
        game = Fnv(g_SaveData + clocks + 8, g_dwSaveDataSize - clocks - 8 - PLAYROUND_TRAILER_SIZE, game);
        char text[40];
        snprintf(text, sizeof text, "%016" PRIx64 "-%016" PRIx64, h, game);
        return text;
    }

    // Words dragged and submitted, the record after each; a shuffle after word shuffleAt, and a
    // vowel bought after step vowelAt (the phrase then shows it, and the draws that follow read it).
    void PlayWords(
        int words, int shuffleAt, const std::vector<std::string>& expected, int from, int vowelAt = -1)
    {
        for (int step = 0; step < words; step++) {
            int at = from + step;
            if (g_nPlayMode == PLAYMODE_STRATEGY)
                g_TokenMgr.SetCurrentTokens(200);
            std::vector<std::pair<int, int>> chain = PickWord(at);
            ASSERT_FALSE(chain.empty()) << "no word on the grid at step " << at;
            Drag(chain);
            Key(13);
            Settle();
            if (step == shuffleAt) {
                Play()->OnCommand(0, CMD_SHUFFLE, 0);
                Pump();
                Settle();
            }
            if (at == vowelAt) {
                Play()->OnCommand(0, GCMD_BUY_VOWEL, 0);
                Pump();
                ASSERT_EQ(Cur(), (UINT)STATE_VOWEL);
                g_StateMgr.GetCurState()->OnCommand(0, CMD_VOWEL_O, 0);
                Pump();
                Settle();
            }
            std::string record = Record();
            m_records.push_back(record);
            if (at < (int)expected.size()) {
                EXPECT_EQ(expected[at], record) << "step " << at << "\n" << Show(GridBlock());
            }
            ASSERT_NE("", record);
        }
    }

    // The grid's block as its bytes must be, whole, from the grid as Show writes it: the dirty
    // flag (clear), the 20 x 20 cells row by row (letter, column, row, power-up; the cells outside
    // the 7 x 7 grid all zero), then each id's used and added counts, every value 4 bytes little-endian.
    static std::vector<unsigned char> BlockOf(const std::string& shown)
    {
        std::vector<unsigned char> block(CGridMgr::SAVE_SIZE);
        unsigned char* p = block.data() + 4;
        size_t at = 0;
        int letters[7][7] = {}, ids[7][7] = {};
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 7; col++) {
                char ch = shown[at++];
                letters[col][row] = ch == '.' ? 0 : LU_CharToLetter(ch);
                size_t end = shown.find_first_of(" ", at);
                ids[col][row] = end > at ? atoi(shown.substr(at, end - at).c_str()) : 0;
                at = end + 1 + (col == 6); // the space, and the row's newline
            }
        for (int row = 0; row < CGridMgr::MAX_ROWS; row++)
            for (int col = 0; col < CGridMgr::MAX_COLS; col++) {
                bool in = row < 7 && col < 7;
                p = PutInt32(p, in ? letters[col][row] : 0);
                p = PutInt32(p, in ? col : 0);
                p = PutInt32(p, in ? row : 0);
                p = PutInt32(p, in ? ids[col][row] : 0);
            }
        int id, used, added, n;
        while (sscanf(shown.c_str() + at, "id %d used %d added %d\n%n", &id, &used, &added, &n) == 3) {
            PutInt32(p + id * 8, used);
            PutInt32(p + id * 8 + 4, added);
            at += n;
        }
        EXPECT_EQ(at, shown.size()) << "unread: " << shown.substr(at);
        return block;
    }

    // The grid's block saved, held whole to the bytes the expected grid gives, loaded into a fresh
    // grid and saved again to the same bytes.
    void SaveLoadSave(const std::string& expected)
    {
        std::vector<unsigned char> saved = GridBlock();
        std::string shown = Show(saved);
        EXPECT_EQ(expected, shown);
        EXPECT_TRUE(saved == BlockOf(expected)) << "the saved block is not the grid's bytes";
        g_GridMgr.Term();
        GridInit_struct init = { 60, 60, 7, 7, 6, 9, 422, 210 };
        ASSERT_TRUE(g_GridMgr.Init(&init));
        ASSERT_EQ(g_GridMgr.Load(saved.data()), saved.data() + saved.size());
        std::vector<unsigned char> again = GridBlock();
        EXPECT_TRUE(saved == again) << "before\n" << shown << "after\n" << Show(again);
    }

    // Prints the records of a run, to write them down after a deliberate change.
    void Dump()
    {
        if (!getenv("LEX_GRID_REPLAY_DUMP"))
            return;
        for (const std::string& r : m_records)
            printf("        \"%s\",\n", r.c_str());
        printf("    final\n%s", Show(GridBlock()).c_str());
    }

    std::vector<std::string> m_records;
};

const std::vector<std::string> kClassic = {
    "4a6f2ce6777c5a0b-796608ac47441964",
    "4754efcacfe9fdb2-dba2370164959a47",
    "1bf7a35d4a898b48-1878e65f57b23fb2",
    "29e38344f97283b1-c423d99105fbaf21",
    "faa4b637934dbf70-090a923fab893d8e",
    "b10a58cba08a8022-fdcdefff72175752",
    "c15bfce13ff037b5-df88f1fc4a416253",
    "aacb01c7d12fc9af-13245bf7e5bd9b06",
    "ec32dad61835e703-094833182018d284",
    "488ee1dae99d592f-9e3b682cbb44fccc",
    "8e8d3c2b529b14e3-d88135f26d0c8d66",
    "7f1f0d3bbe9f650f-baa2004d933c1d1d",
    "f6456645ee93187f-da406c6f6ffd81ed",
    "bfa43fdd0847f88c-414238a48e15a935",
    "560b0f4b89e417f4-5f26f4a731a0e88d",
    "1c4ca252328ec7ed-72ca4727285b91f3",
    "2e0c4a3c7da92803-e38c3594881fef19",
    "593dbffe1955d181-9bd410ddee806891",
    "8fd940192759e5af-660009dbbc6ab1f1",
    "025cc5aedb12eede-bad7e89907db4ccf",
    "bb59840a76131b0a-9f2a2ffd3277762a",
    "e9d2706245d1b613-8e4a0674b56dd1eb",
    "c1d4eabe4f8530c8-097dc6b4bdc9bfa8",
    "8b60dc9b571eb228-647f3afe25ccdec4",
    "5f00cee9941ed377-7b1a1cf07eba24ee",
    "83445f0eaf11624d-ce06042b4a86f6b0",
    "bb9b27037cb96608-efaff34ea2ccc8c8",
};
const char* const kClassicFinal = "F H P N H Y H \n"
                                  "M B I H A U L \n"
                                  "E P S C L S U \n"
                                  "M R A A1 I M R \n"
                                  "U Q O V T M U \n"
                                  "T L E L Y N O \n"
                                  "D X C P H K P \n"
                                  "id 0 used 40 added 0\n"
                                  "id 1 used 0 added 1\n"
                                  "id 4 used 3 added 1\n"
                                  "id 5 used 3 added 1\n";

const std::vector<std::string> kStrategy = {
    "4a6f2ce6777c5a0b-4e9ee0b17f66b9bc",
    "4754efcacfe9fdb2-17c196b1fb4c7900",
    "1bf7a35d4a898b48-f54048b4ffd28a79",
    "29e38344f97283b1-8f21274309a33b42",
    "850f4d1f8a282cd9-1076e1ad29932623",
    "e9151cb390bc4d33-704208c4e3223b50",
    "a07bb7da2e71a5a0-08dbcc7bf447805b",
    "08408fba9eaedfe0-b5b0c8a332f7fe97",
    "b022af9d4663d803-a577d60dc24e7a6a",
    "9e1ebc2653306950-4f15f08f75df5dec",
    "333f432a62715130-8d045daa81782e5f",
    "495a46eb56790b1d-ffe2d67cca11ddc1",
    "ff3a0e9c6eaef40c-ef7f0276d154f019",
    "f6bf966548da10fb-ffe2033df7b2cb0d",
    "166bf215fd7036e8-4b424cca375bb463",
    "8386fccb74146eea-301ae040af22ce7c",
    "2ccd235b61cdcc01-40a8917a4ecf4e70",
    "933b4d443ce81920-ff1bb1182bf40ad4",
    "31a7cd386aeeafaf-3fcbb2cfcdd263c4",
    "c5de4767817c65e7-2fbb44b7aee52862",
    "8b0c4290278af5a1-70eea920aab2ada5",
    "40072c5c71441fc7-1c0c3939be1285be",
    "1453f4eee0f65e2c-5aaedfdce728663a",
    "99bbd3758ed222ba-47f03b9fca7cd18b",
    "0d93d28325195599-66643caeb31e3020",
    "794ffd6afb5cf159-696d992be79ce912",
};
const char* const kStrategyFinal = "I J B G J T V \n"
                                   "S R A Q U H I \n"
                                   "B Z S Y B O B \n"
                                   "P F L A R C K \n"
                                   "T G I X S Y U \n"
                                   "D A F G U N N \n"
                                   "O C L E D T C \n"
                                   "id 0 used 92 added 0\n"
                                   "id 1 used 1 added 0\n"
                                   "id 4 used 1 added 0\n"
                                   "id 5 used 2 added 0\n"
                                   "id 13 used 6 added 2\n";

TEST_F(GridReplay, ClassicFromSeed777)
{
    Start(PLAYMODE_CLASSIC);
    m_records.push_back(Record());
    EXPECT_EQ(kClassic[0], m_records[0]) << Show(GridBlock());
    PlayWords(15, 9, kClassic, 1);
    // The phrase guessed: the level ends and the next one deals a new grid.
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    for (const char* p = "a quick brown fox jumps over the lazy dog"; *p; p++)
        g_StateMgr.GetCurState()->OnChar(*p, 0);
    g_StateMgr.GetCurState()->OnKeyDown(13, 0);
    Pump();
    for (int i = 0; i < 200 && g_nLevel == 1; i++) {
        PlayFrame(100);
        if (Utils_ExistSpriteID(601)) {
            g_bLeftClick = true;
            g_StateMgr.GetCurState()->OnLButtonDown(1, 10, 10);
        }
    }
    ASSERT_EQ(g_nLevel, 2);
    ASSERT_TRUE(RunUntilPlay());
    Settle();
    m_records.push_back(Record());
    EXPECT_EQ(kClassic[16], m_records[16]) << Show(GridBlock());
    PlayWords(10, 4, kClassic, 17);
    Dump();
    EXPECT_EQ(kClassic.size(), m_records.size());
    SaveLoadSave(kClassicFinal);
}

TEST_F(GridReplay, StrategyFromSeed777)
{
    Start(PLAYMODE_STRATEGY);
    m_records.push_back(Record());
    EXPECT_EQ(kStrategy[0], m_records[0]) << Show(GridBlock());
    PlayWords(25, 12, kStrategy, 1, 6);
    Dump();
    EXPECT_EQ(kStrategy.size(), m_records.size());
    SaveLoadSave(kStrategyFinal);
}

} // namespace
