// How the game looks to a player, photographed from outside under a private X server: a Classic game
// played with real words (read off the screen's tiles and found in the game's own dictionary) to a
// chain with its connectors and letters revealed on the board; each theme's play screen and the
// level-end sign after a right guess; a game shuffled out of turns into the final guess and the
// game-over sign; and a contact sheet of a tile's flip frames from the built data. The photographs
// are kept in $LEX_TOUR_PHOTOS for a look by eye; the checks are the ones a player makes: the tiles
// can be read, a theme changes the screen, a sign shows, the flip turns.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/word/QorWordMgr.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;

// A picture read from the built data: w x h RGBA.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPng(const std::string& path, Picture* out)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out->w = (int)image.width;
    out->h = (int)image.height;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Where the built pictures wait to be packed into the archive.
std::string Built(const std::string& path)
{
    return std::string(LEX_BINARY_DIR) + "/rez/" + path;
}

// The play screen's 7 x 7 grid: 60-pixel tiles 66 apart across and 69 down from (422, 210).
const int kCols = 7, kRows = 7, kTile = 60;
int CellLeft(int c)
{
    return 422 + 66 * c;
}
int CellTop(int r)
{
    return 210 + 69 * r;
}

// The tiles at rest, A to Z, as the game draws them.
class TileReader {
public:
    bool Init()
    {
        for (char l = 'A'; l <= 'Z'; l++) {
            Picture p;
            if (!ReadPng(Built(std::string("GAME/IMAGES/LETTERS/BIG/LETTER") + l + "/1.PNG"), &p) || p.w != kTile
                || p.h != kTile)
                return false;
            m_aryTiles.push_back(p);
        }
        return true;
    }
    // The letter of the tile whose top left stands at (x, y) of the window's picture; '?' when no
    // tile at rest matches (a tile turning, chosen, highlighted or covered).
    char Read(const std::vector<uint8_t>& shot, int x, int y) const
    {
        long best = -1;
        char letter = '?';
        for (int i = 0; i < (int)m_aryTiles.size(); i++) {
            const Picture& t = m_aryTiles[i];
            long sum = 0, n = 0;
            for (int ty = 0; ty < t.h; ty += 2)
                for (int tx = 0; tx < t.w; tx += 2) {
                    const uint8_t* p = &t.rgba[(size_t)(ty * t.w + tx) * 4];
                    if (p[3] < 250)
                        continue;
                    const uint8_t* s = &shot[(size_t)((y + ty) * GameUnderX::kWidth + x + tx) * 3];
                    sum += abs(p[0] - s[0]) + abs(p[1] - s[1]) + abs(p[2] - s[2]);
                    n++;
                }
            long mean = n ? sum / n : 1 << 20;
            if (best < 0 || mean < best) {
                best = mean;
                letter = (char)('A' + i);
            }
        }
        return best >= 0 && best < 24 ? letter : '?';
    }

private:
    std::vector<Picture> m_aryTiles;
};

typedef std::vector<std::pair<int, int>> Path;

// How much a letter is worth to a player who wants to see the phrase: one the phrase still hides
// far above all, then the common letters of English.
int Worth(char l, const std::string& hidden)
{
    static const char order[] = "ETAOINSRHLDCUMFPGWYBVKXJQZ";
    const char* p = strchr(order, l);
    return (hidden.find(l) != std::string::npos ? 100 : 0) + (p ? 26 - (int)(p - order) : 0);
}

// The best word the grid spells with neighbouring tiles (each tile once), by the worth of its
// distinct letters, leaving out the words already played; empty when there is none.
class WordFinder {
public:
    bool Init()
    {
        return m_words.Init(nullptr, nullptr, false, false, false)
            && m_words.ReadWordTreeFromFile((std::string(LEX_DATA_DIR) + "/Data/wordtree.qwt").c_str()) > 1000;
    }
    Path Find(const char grid[kRows][kCols], const std::set<std::string>& played, const std::string& hidden)
    {
        m_sHidden = hidden;
        m_pGrid = grid;
        m_pPlayed = &played;
        m_best.clear();
        m_nBestWorth = 0;
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kCols; c++) {
                Path path;
                Walk(c, r, std::string(), &path);
            }
        return m_best;
    }
    std::string Spell(const char grid[kRows][kCols], const Path& path) const
    {
        std::string s;
        for (auto p : path)
            s += grid[p.second][p.first] == 'Q' ? std::string("QU") : std::string(1, grid[p.second][p.first]);
        return s;
    }

private:
    void Walk(int c, int r, std::string word, Path* path)
    {
        char l = m_pGrid[r][c];
        // Words over the QU tile are left out: its chained picture is not the one the chain check reads.
        if (l == '?' || l == 'Q' || std::find(path->begin(), path->end(), std::make_pair(c, r)) != path->end())
            return;
        word += l == 'Q' ? std::string("QU") : std::string(1, l);
        if (word.size() > 7 || !m_words.ExistStartOfWord(word.c_str(), (int)word.size(), 12))
            return;
        path->push_back({ c, r });
        // A word shows its first letter in the phrase (and nothing else of it): one whose first letter
        // is still hidden there, the more of the phrase's letters it holds the better.
        if (path->size() >= 3 && word.size() >= 4 && m_sHidden.find(word[0]) != std::string::npos
            && m_words.ExistWord(word.c_str()) && !m_pPlayed->count(word)) {
            std::set<char> distinct(word.begin(), word.end());
            int worth = 0;
            for (char d : distinct)
                worth += Worth(d, m_sHidden);
            if (worth > m_nBestWorth) {
                m_nBestWorth = worth;
                m_best = *path;
            }
        }
        for (int dr = -1; dr <= 1; dr++)
            for (int dc = -1; dc <= 1; dc++) {
                int nc = c + dc, nr = r + dr;
                if ((dc || dr) && nc >= 0 && nc < kCols && nr >= 0 && nr < kRows)
                    Walk(nc, nr, word, path);
            }
        path->pop_back();
    }

    CQorWordMgr m_words;
    const char (*m_pGrid)[kCols] = nullptr;
    const std::set<std::string>* m_pPlayed = nullptr;
    std::string m_sHidden;
    Path m_best;
    int m_nBestWorth = 0;
};

// The phrase of the first level.
const char kPhrase[] = "A bright red kite";

// The letters of a phrase, each once, in upper case.
std::string PhraseLetters(const char* phrase)
{
    std::string letters;
    for (const char* p = phrase; *p; p++) {
        char l = (char)toupper((unsigned char)*p);
        if (l >= 'A' && l <= 'Z' && letters.find(l) == std::string::npos)
            letters += l;
    }
    return letters;
}

// How many sampled pixels of the rectangle differ clearly between two window pictures.
int AreaDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            size_t i = (size_t)(y * GameUnderX::kWidth + x) * 3;
            if (abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 60)
                n++;
        }
    return n;
}

class Look : public lextest::GameWindowTest {
protected:
    Look() : GameWindowTest("look") {}
    // A game of one known phrase (the database in the user folder is the game's first choice) with
    // the tips switched off in the options, started on the first Classic level with the how-to-play
    // pages closed.
    bool StartClassic()
    {
        std::string source = m_game.Dir() + "/phrases.txt";
        std::string text;
        const char* categories[] = { "SAYINGS", "PLACES", "FOOD", "THINGS", "PEOPLE", "TITLES", "MILESTONES",
            "ANIMALS", "EVENTS", "SPORTS", "PLANTS AND TREES", "MUSIC", "NATURE", "HOUSEHOLD", "ACTIVITIES" };
        for (int i = 0; i < 15; i++)
            text += "category " + std::to_string(i + 1) + " " + categories[i] + "\n";
        text += std::string("THINGS|") + kPhrase + "\n";
        lextest::WriteFile(source, text);
        for (const char* sub : { "/data", "/data/LEXITROPE2" })
            mkdir((m_game.Dir() + sub).c_str(), 0700);
        std::string out;
        EXPECT_EQ(0, lextest::RunTool({ LEX_PHRASEDB_EXE, "--key", std::string(LEX_DATA_DIR) + "/Data/scrambler.key",
                         source, m_game.UserFile("Lexitrope2.dat") },
                         &out, lextest::ErrorOutput::kWithOutput))
            << out;
        if (!m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1" }))
            return false;
        m_game.Settle();
        m_game.Click(91, 719); // Options
        m_game.Settle();
        // Tips off, so no tip sign moves on the screens the test waits to settle; on a loaded machine
        // a click may come before the box takes clicks, so the box is clicked until the tips are off.
        for (int i = 0; i < 10 && m_game.LogCount("Command 42207 ") == 0; i++) {
            m_game.Click(512 - 210 + 80, 384 - 240 + 137); // Show tips
            m_game.WaitStill();
        }
        EXPECT_EQ(1, m_game.LogCount("Command 42207 ")) << "the tips stayed on";
        m_game.Click(512 - 64, 384 - 240 + 480 - 38); // OK
        m_game.Settle();
        m_game.Click(231, 602); // Play
        m_game.Settle();
        m_game.Click(512 + 85, 318); // Classic
        if (!m_game.WaitForLog("CPlayState::Init() - Exit")) {
            ADD_FAILURE() << "the play screen did not open";
            return false;
        }
        m_game.Settle();
        // A first game opens with the how-to-play pages; Resume closes them.
        if (m_game.LogCount("for GAMEPLAY state") > 0) {
            m_game.Click(511, 616);
            m_game.Settle();
        }
        return true;
    }
    // Once the log says what brings a sign, waits until it has come down and the game rests (its
    // stars twinkle on in place) and keeps it as name; how much of the middle of the screen it
    // changed.
    int WaitForSign(const std::string& logLine, const std::vector<uint8_t>& before, const std::string& name)
    {
        EXPECT_TRUE(m_game.WaitForLog(logLine)) << m_game.Log();
        m_game.WaitStill(logLine);
        std::vector<uint8_t> shot;
        EXPECT_TRUE(m_game.Shot(&shot));
        m_game.PhotoNow(name);
        return AreaDifferences(before, shot, 300, 250, 724, 600);
    }
    // Clicks at (x, y) until the game has taken the command there: a click the game took and came
    // to rest after without it was dropped (the screen was not taking clicks yet), so once more.
    void ClickUntilCommand(int x, int y, int command)
    {
        std::string line = "Command " + std::to_string(command) + " ";
        int taken = m_game.LogCount(line);
        for (int i = 0; i < 5 && m_game.LogCount(line) == taken; i++) {
            m_game.Click(x, y);
            m_game.WaitStill();
        }
        EXPECT_GT(m_game.LogCount(line), taken) << "the click at " << x << ", " << y << " was never taken";
    }
    void ExpectCleanLog()
    {
        std::string log = m_game.Log();
        for (const char* bad : { "did not load", "is missing", "failed to load", "Can't load" })
            EXPECT_EQ(log.find(bad), std::string::npos) << bad;
    }
    // The grid as it stands once everything has come to rest, the pointer out of the way; how many
    // tiles could be read.
    int ReadGrid(char grid[kRows][kCols])
    {
        m_game.MoveMouse(150, 520);
        std::vector<uint8_t> shot = m_game.Settle();
        int read = 0;
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kCols; c++) {
                grid[r][c] = m_reader.Read(shot, CellLeft(c), CellTop(r));
                read += grid[r][c] != '?';
            }
        return read;
    }
    void ClickTiles(const Path& path)
    {
        for (auto p : path)
            m_game.Click(CellLeft(p.first) + kTile / 2, CellTop(p.second) + kTile / 2);
    }
    // Whether exactly the path's tiles are lit (orange) in the settled picture. Each tile is sampled
    // left of its letter and off the eight directions a connector can take.
    bool ChainShows(const Path& path)
    {
        m_game.MoveMouse(150, 520);
        std::vector<uint8_t> shot = m_game.Settle();
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kCols; c++) {
                int x = CellLeft(c) + 9, y = CellTop(r) + 21;
                const uint8_t* p = &shot[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
                bool lit = p[0] > p[2] + 80;
                if (lit != (std::find(path.begin(), path.end(), std::make_pair(c, r)) != path.end()))
                    return false;
            }
        return true;
    }
    // Finds a word on the grid and chains it; its spelling, empty when the grid shows none. A click
    // the loaded machine dropped leaves another chain: it is cleared with the right button and the
    // word chained again.
    std::string ChainAWord()
    {
        char grid[kRows][kCols];
        if (ReadGrid(grid) < 40)
            return std::string();
        Path path = m_finder.Find(grid, m_played, m_sHidden);
        if (path.empty())
            return std::string();
        std::string word = m_finder.Spell(grid, path);
        for (int attempt = 0; attempt < 3; attempt++) {
            ClickTiles(path);
            if (ChainShows(path))
                break;
            fprintf(stderr, "the chain of %s did not show; chained again\n", word.c_str());
            m_game.RightClick(CellLeft(path[0].first) + kTile / 2, CellTop(path[0].second) + kTile / 2);
        }
        m_played.insert(word);
        size_t at = m_sHidden.find(word[0]);
        if (at != std::string::npos)
            m_sHidden.erase(at, 1);
        m_last = path.back();
        return word;
    }
    // Pressing the chain's last tile again hands the word in; true once the game has taken it.
    bool SubmitChain()
    {
        int taken = m_game.LogCount("CPlayState - a word was accepted");
        // A click the board did not take (it was still busy) is made again once it rests.
        for (int attempt = 0; attempt < 3; attempt++) {
            m_game.Click(CellLeft(m_last.first) + kTile / 2, CellTop(m_last.second) + kTile / 2);
            m_game.Settle();
            if (m_game.LogCount("CPlayState - a word was accepted") > taken)
                return true;
        }
        return false;
    }

    TileReader m_reader;
    WordFinder m_finder;
    std::set<std::string> m_played;
    // The phrase's letters no word has shown yet.
    std::string m_sHidden = PhraseLetters(kPhrase);
    std::pair<int, int> m_last;
};

} // namespace

TEST_F(Look, AClassicGameMidwayWithAChainAndRevealedLetters)
{
    ASSERT_TRUE(m_reader.Init()) << "the built tile pictures are missing";
    ASSERT_TRUE(m_finder.Init()) << "the built word tree is missing";
    ASSERT_TRUE(StartClassic());
    std::vector<uint8_t> start = m_game.Photo("classic-start");
    char grid[kRows][kCols];
    EXPECT_EQ(kRows * kCols, ReadGrid(grid)) << "not every tile at rest can be read";
    const char kLetterShows[] = "CPhraseLetter - a letter of the phrase shows";
    int shown = m_game.LogCount(kLetterShows);

    // Two words played, then one more chained and left standing: the board shows revealed letters,
    // the grid a chain with its connectors.
    for (int i = 0; i < 2; i++) {
        std::string word = ChainAWord();
        ASSERT_FALSE(word.empty()) << "no word found on the grid";
        ASSERT_TRUE(SubmitChain()) << word << " was not taken\n" << m_game.Log();
    }
    ASSERT_FALSE(ChainAWord().empty()) << "no word found on the grid";
    m_game.MoveMouse(150, 520);
    // The board reveals its letters after the word's score has flown, later still on a loaded
    // machine: the game says when each shows, and the photograph follows.
    EXPECT_TRUE(m_game.WaitForLog(kLetterShows, shown + 1)) << "the game showed no letter of the phrase";
    std::vector<uint8_t> midgame = m_game.Photo("classic-midgame");
    for (int i = 0; i < 5 && AreaDifferences(start, midgame, 230, 60, 860, 120) <= 10; i++)
        midgame = m_game.Photo("classic-midgame");
    EXPECT_GT(AreaDifferences(start, midgame, 230, 60, 860, 120), 10) << "the board revealed no letter";
    EXPECT_GT(AreaDifferences(start, midgame, 30, 260, 370, 320), 10) << "the score did not move";
    EXPECT_GT(AreaDifferences(start, midgame, 422, 210, 884, 690), 200) << "no chain on the grid";
    ExpectCleanLog();
}

TEST_F(Look, EveryThemeAndTheLevelEndSignAfterARightGuess)
{
    ASSERT_TRUE(StartClassic());
    // Each theme by the arrow beside its name: a theme changes the top band and the background.
    std::vector<std::vector<uint8_t>> themes = { m_game.Photo("theme-1") };
    const int kThemeNext = 45046;
    for (int i = 2; i <= 4; i++) {
        ClickUntilCommand(713, 749, kThemeNext);
        m_game.MoveMouse(150, 520);
        themes.push_back(m_game.Photo("theme-" + std::to_string(i)));
    }
    for (size_t i = 0; i < themes.size(); i++)
        for (size_t j = i + 1; j < themes.size(); j++)
            EXPECT_GT(AreaDifferences(themes[i], themes[j], 0, 0, 1024, 200), 500)
                << "themes " << i + 1 << " and " << j + 1 << " look alike";
    ClickUntilCommand(713, 749, kThemeNext); // round to the first again
    m_game.MoveMouse(150, 520);
    std::vector<uint8_t> before = m_game.Settle();

    // The right guess wins the level: the board fills, and the level-end sign comes down.
    m_game.Click(937, 90); // Guess!
    m_game.Photo("guess");
    m_game.Type(kPhrase);
    m_game.Key("Return", false);
    EXPECT_GT(WaitForSign("CPlayState - the guess was right", before, "level-end"), 1000) << "no level-end sign";
    ExpectCleanLog();
}

TEST_F(Look, AGameShuffledOutOfTurnsToTheGameOverSign)
{
    ASSERT_TRUE(m_reader.Init()) << "the built tile pictures are missing";
    ASSERT_TRUE(StartClassic());
    std::vector<uint8_t> start = m_game.Settle();
    // Every shuffle costs a turn; once none is left the final guess opens over the grid. The turns
    // go one shuffle at a time, each once the last has landed, until the grid is covered; the box
    // that warns of the last turns on the way is closed with its OK.
    char grid[kRows][kCols];
    int shuffles = 0;
    for (int boxes = 0; shuffles < 40 && boxes < 5;) {
        if (m_game.TopScreen() == "MESSAGEBOX") {
            m_game.Key("Return");
            boxes++;
            continue;
        }
        if (ReadGrid(grid) < 40)
            break;
        m_game.Click(953, 646); // Shuffle
        shuffles++;
    }
    EXPECT_TRUE(m_game.WaitForLog("CPlayState - the final guess opens"));
    EXPECT_LT(shuffles, 40) << "the turns never ran out";
    m_game.Photo("final-guess");
    // A wrong last guess ends the game.
    m_game.Type("not this one");
    m_game.Key("Return", false);
    EXPECT_GT(WaitForSign("CPlayState - the guess was wrong", start, "game-over"), 1000) << "no game-over sign";
    ExpectCleanLog();
}

// A tile's flip, from the built frames, as one sheet: at rest, squashed to its edge, the back face
// opening and closing, the letter growing back, and the hover glow. The tile's width in the
// picture is the turn: it narrows to almost nothing and widens again, twice.
TEST(LookSheet, TheFlipFramesReadAsATurn)
{
    std::vector<std::string> frames;
    std::vector<int> widths;
    for (int f = 1; f <= 20; f++) {
        std::string path = Built("GAME/IMAGES/LETTERS/BIG/LETTERA/" + std::to_string(f) + ".PNG");
        Picture p;
        ASSERT_TRUE(ReadPng(path, &p)) << path;
        frames.push_back(path);
        int left = p.w, right = -1;
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++)
                if (p.rgba[(size_t)(y * p.w + x) * 4 + 3] >= 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        widths.push_back(right >= left ? right - left + 1 : 0);
    }
    const char* keep = getenv("LEX_TOUR_PHOTOS");
    std::string dir = keep && *keep ? keep : lextest::MakeTempDir("lexflip");
    std::vector<std::string> args = { "montage" };
    args.insert(args.end(), frames.begin(), frames.end());
    args.insert(args.end(), { "-background", "#303040", "-tile", "10x2", "-geometry", "60x60+6+6", dir + "/flip-sheet.png" });
    EXPECT_EQ(0, lextest::RunTool(args, nullptr));
    if (!(keep && *keep))
        lextest::RemoveTree(dir);

    std::string seen;
    for (int w : widths)
        seen += std::to_string(w) + " ";
    // At rest full width; narrowing while it turns away, to an edge; the back face wide again; a
    // second edge; the letter back at full width by frame 18; the glow frame full width.
    EXPECT_GE(widths[0], 54) << seen;
    EXPECT_LT(widths[2], widths[0]) << seen;
    int firstEdge = (int)(std::min_element(widths.begin() + 1, widths.begin() + 8) - widths.begin());
    EXPECT_LT(widths[firstEdge], 12) << seen;
    int backWidest = (int)(std::max_element(widths.begin() + firstEdge, widths.begin() + 13) - widths.begin());
    EXPECT_GE(widths[backWidest], 50) << seen;
    int secondEdge = (int)(std::min_element(widths.begin() + backWidest, widths.begin() + 16) - widths.begin());
    EXPECT_LT(widths[secondEdge], 12) << seen;
    EXPECT_GE(widths[17], 54) << seen;
    EXPECT_GE(widths[19], 54) << seen;
    for (int f = secondEdge + 1; f < 17; f++)
        EXPECT_LE(widths[f], widths[f + 1]) << "the letter does not widen steadily back, frame " << f + 1 << ": " << seen;
}
