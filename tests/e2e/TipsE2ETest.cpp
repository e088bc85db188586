// The later pop-up tips as a player meets them, under a private X server with a one-phrase database:
// Classic and Strategy games are played (words chained from the grid the log gives, right guesses to
// reach the next levels, shuffles until the turns or tokens run low, waits) until every tip that mode
// deals has shown. Each sign is photographed with its arrows and checked as a player reads it: its
// text, read back from the picture by OCR, is the tip the log names and holds the words the shared
// table says, and each arrow (the red shape that goes with the sign) points at the place the table
// gives for the control the text names. The photographs are kept in $LEX_TOUR_PHOTOS (or the run's
// own folder) as tips-<test>-<tip>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/puzzle/PlayRound.h"
#include "core/word/QorWordMgr.h"
#include "std/HostClock.h"
#include "e2e/OnePhraseDatabase.h"
#include "support/GameUnderX.h"
#include "support/PictureText.h"
#include "support/PopupTipTable.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;

const char kPhrase[] = "the cat naps";
int TileX(int col) { return 452 + 66 * col; }
int TileY(int row) { return 240 + 69 * row; }

// The sign at rest (its picture is 384 x 190 about (200, 287)), its text's place and its OK button.
const int kSignLeft = 8, kSignTop = 192, kSignRight = 392, kSignBottom = 382;
const int kOkX = 130, kOkY = 335;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tips' wording as shipped, by number.
std::map<int, std::string> TipTexts()
{
    std::map<int, std::string> tips;
    std::istringstream in(ReadText(LEX_SOURCE_DIR "/data/info/lang-english.qnf"));
    std::string line;
    int tip = 0;
    while (std::getline(in, line)) {
        if (line.rfind("ID=QIS_POPUP_TIP_", 0) == 0)
            tip = atoi(line.c_str() + 17);
        else if (line.rfind("ID=", 0) == 0)
            tip = 0;
        else if (tip > 0 && line.rfind("val=", 0) == 0)
            tips[tip] = line.substr(4);
    }
    return tips;
}

struct Box {
    int left, top, right, bottom, pixels;
};

// The arrows of a sign: the red shapes that are on the picture with the sign and gone from the
// picture after it, as boxes. The sign's own red button goes with it, and the logo's letters and
// the meter's fill change on their own: those places are left out.
std::vector<Box> Arrows(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without)
{
    const int W = GameUnderX::kWidth, H = GameUnderX::kHeight;
    std::vector<uint8_t> mask((size_t)W * H, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if ((x >= 200 && x < 340 && y >= 312 && y < 358) || (x < 190 && y < 115))
                continue;
            const uint8_t* a = &with[((size_t)y * W + x) * 3];
            const uint8_t* b = &without[((size_t)y * W + x) * 3];
            // The arrows' red (about 229, 91, 80), not the sign's orange, whose green is above 120.
            bool red = a[0] > 180 && a[1] < 115 && a[2] < 115 && a[0] > a[1] + 90;
            int diff = abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]);
            mask[(size_t)y * W + x] = red && diff > 90;
        }
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (!mask[(size_t)y * W + x])
                continue;
            Box b = { x, y, x, y, 0 };
            stack.push_back({ x, y });
            mask[(size_t)y * W + x] = 0;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                b.pixels++;
                b.left = std::min(b.left, px), b.right = std::max(b.right, px);
                b.top = std::min(b.top, py), b.bottom = std::max(b.bottom, py);
                // Neighbours up to two pixels away, so that a shape split by its outline stays one.
                for (int dy = -2; dy <= 2; dy++)
                    for (int dx = -2; dx <= 2; dx++) {
                        int nx = px + dx, ny = py + dy;
                        if (nx >= 0 && ny >= 0 && nx < W && ny < H && mask[(size_t)ny * W + nx]) {
                            mask[(size_t)ny * W + nx] = 0;
                            stack.push_back({ nx, ny });
                        }
                    }
            }
            // An arrow is some 34 to 42 pixels each way.
            if (b.pixels >= 150 && std::min(b.right - b.left, b.bottom - b.top) >= 20
                && std::max(b.right - b.left, b.bottom - b.top) >= 30)
                boxes.push_back(b);
        }
    return boxes;
}

// The distance from a point to an arrow, as the headless check measures it against the arrow's
// 48 x 48 picture: the shape drawn is some 7 pixels inside the picture each way, and it bobs up to 6
// pixels along its way, so its box is grown by 13.
int Distance(const Box& b, int x, int y)
{
    const int grow = 13;
    int dx = std::max({ 0, b.left - grow - x, x - b.right - grow });
    int dy = std::max({ 0, b.top - grow - y, y - b.bottom - grow });
    return std::max(dx, dy);
}

class TipsE2E : public lextest::GameWindowTest {
protected:
    TipsE2E() : GameWindowTest("tips") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the signs (scripts/setup)";
        m_sDir = lextest::MakeTempDir("lextipse2e");
        m_sPhrases = m_sDir + "/one-phrase.dat";
        ASSERT_TRUE(lextest::WriteOnePhraseDatabase(m_sPhrases, "ANIMALS", kPhrase));
        ASSERT_TRUE(m_Words.Init(nullptr, nullptr, false, false, false));
        ASSERT_GT(m_Words.ReadWordTreeFromFile((std::string(LEX_DATA_DIR) + "/Data/wordtree.qwt").c_str()), 0);
        m_Tips = TipTexts();
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }

    bool ClickUntilLog(int x, int y, const std::string& line, int tries = 10)
    {
        int before = m_game.LogCount(line);
        for (int i = 0; i < tries; i++) {
            Serve();
            m_game.Click(x, y);
            // Clicked again only once the game has stood still after the click without the line.
            if (m_game.WaitForLog(line, before + 1, 4000))
                return true;
            m_game.WaitStill();
            if (m_game.LogCount(line) > before)
                return true;
        }
        ADD_FAILURE() << "clicks at " << x << ", " << y << " never brought: " << line;
        return false;
    }
    // Clicks the button that opens the box of the given screen name until it opens, with no tip
    // under it: a sign that came as the button was clicked stands under the box, where it cannot be
    // read, so the box is cancelled, the sign read and closed, and the button clicked again.
    bool OpenBox(int x, int y, const std::string& screen)
    {
        for (int attempt = 0; attempt < 3; attempt++) {
            Serve();
            if (!ClickUntilLog(x, y, "Screen " + screen + " opens"))
                return false;
            m_game.Settle();
            if (m_game.LogCount(kTipShows) == m_nServed)
                return true;
            int closes = m_game.LogCount("Screen " + screen + " closes");
            m_game.Key("Escape", false);
            if (!m_game.WaitForLog("Screen " + screen + " closes", closes + 1))
                break;
        }
        ADD_FAILURE() << "the " << screen << " box never stood without a tip under it";
        return false;
    }
    // From the start of the program through a mode's button to its first level, with its
    // how-to-play pages closed.
    bool StartMode(int mode)
    {
        m_nMode = mode;
        m_sMode = mode == PLAYMODE_CLASSIC ? "classic" : "strategy";
        if (!m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
                { "--phrases", m_sPhrases, "--seed", "5" }))
            return false;
        m_game.Settle();
        if (!ClickUntilLog(231, 602, "Screen MODE opens")
            || !ClickUntilLog(597, mode == PLAYMODE_CLASSIC ? 318 : 408, "CPlayState::Init() - Enter")
            || !m_game.WaitForLog("Screen GAMEPLAY opens"))
            return false;
        m_game.Settle();
        for (int i = 0; i < 15 && m_game.LogCount("Screen GAMEPLAY closes") == 0; i++) {
            m_game.Key("Return");
            m_game.WaitForLog("Screen GAMEPLAY closes", 1, 2000);
        }
        EXPECT_EQ(1, m_game.LogCount("Screen GAMEPLAY closes")) << "the how-to-play pages never closed";
        NewLevel();
        return true;
    }

    // The grid of the level that now stands, from its trace line; a tile a word has used turns to
    // a letter the test does not know ('.').
    void NewLevel()
    {
        std::string log = m_game.Log();
        size_t at = log.rfind("CPlayState - the level stands");
        size_t g = at == std::string::npos ? std::string::npos : log.find(", grid ", at);
        m_Grid.clear();
        if (g != std::string::npos)
            for (int r = 0; r < 7; r++)
                m_Grid.push_back(log.substr(g + 7 + r * 8, 7));
        m_Tried.clear();
    }

    // Every tip sign that has shown since the last call: photographed once it has slid in, checked,
    // and closed with its OK; the picture after it is gone shows which red shapes were its arrows.
    void Serve()
    {
        const std::string key = kTipShows;
        std::string log = m_game.Log();
        std::vector<int> shown;
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
            shown.push_back(atoi(log.c_str() + at + key.size()));
        for (; m_nServed < (int)shown.size(); m_nServed++) {
            int tip = shown[(size_t)m_nServed];
            m_game.MoveMouse(100, 700);
            std::vector<uint8_t> with, without;
            std::string seen;
            EXPECT_TRUE(WaitForSign(&with, &seen))
                << "the sign of tip " << tip << " never came to rest in view (" << seen << ")";
            std::string name = std::string("tips-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()
                + "-" + std::to_string(tip);
            EXPECT_TRUE(lextest::SavePicture(with, GameUnderX::kWidth, GameUnderX::kHeight, m_game.PhotoPath(name), m_sDir));
            // OK, until the sign has gone (a click on a busy machine may come before it takes clicks):
            // photographed once the game stands still after the click, the sign slid away or still
            // in place.
            for (int i = 0; i < 6; i++) {
                m_game.Click(kOkX, kOkY);
                m_game.MoveMouse(100, 700);
                m_game.WaitStill();
                ASSERT_TRUE(m_game.Shot(&without));
                if (SignGone(with, without))
                    break;
            }
            EXPECT_TRUE(SignGone(with, without)) << "the sign of tip " << tip << " never closed";
            m_Seen.insert(tip);
            m_nGatesBeforeClose = m_game.LogCount(kTipGate);
            Check(tip, with, without, name);
        }
    }
    // Waits until the sign stands in view at its place (it slides in, and stands aside while a long
    // word's award is up), then a moment for its arrows; the picture then.
    // When it does not, seen says what the last photographs showed there and what was on top.
    bool WaitForSign(std::vector<uint8_t>* shot, std::string* seen)
    {
        std::vector<uint8_t> last;
        uint32_t start = host::ClockMs();
        int shots = 0;
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            host::ClockSleep(400);
            if (m_game.TopScreen() == "MESSAGEBOX")
                CloseBox(); // the play screen and its sign stand still under a box
            if (!m_game.Shot(shot))
                continue;
            shots++;
            if (SignInView(*shot) && !last.empty() && !SignGone(last, *shot) && SignInView(last)) {
                host::ClockSleep(600);
                return m_game.Shot(shot);
            }
            last = *shot;
        }
        *seen = std::to_string(shots) + " photographs, the last "
            + std::to_string(last.empty() ? 0 : (int)(100 * OrangeShare(last))) + " % orange where the sign stands, "
            + m_game.TopScreen() + " on top";
        return false;
    }
    // How much of the sign's place shows its orange.
    static double OrangeShare(const std::vector<uint8_t>& shot)
    {
        int orange = 0, n = 0;
        for (int y = kSignTop + 10; y < kSignBottom - 10; y += 6)
            for (int x = kSignLeft + 10; x < kSignRight - 10; x += 6, n++) {
                const uint8_t* p = &shot[((size_t)y * GameUnderX::kWidth + x) * 3];
                orange += p[0] > 180 && p[1] > 100 && p[1] < 190 && p[2] < 120;
            }
        return n ? (double)orange / n : 0;
    }
    static bool SignInView(const std::vector<uint8_t>& shot) { return OrangeShare(shot) > 0.5; }
    static bool SignGone(const std::vector<uint8_t>& with, const std::vector<uint8_t>& now)
    {
        int same = 0, n = 0;
        for (int y = kSignTop + 10; y < kSignBottom - 10; y += 6)
            for (int x = kSignLeft + 10; x < kSignRight - 10; x += 6, n++) {
                const uint8_t* a = &with[((size_t)y * GameUnderX::kWidth + x) * 3];
                const uint8_t* b = &now[((size_t)y * GameUnderX::kWidth + x) * 3];
                same += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) < 30;
            }
        return same * 2 < n;
    }
    // What the player reads on the sign and where its arrows point.
    void Check(int tip, const std::vector<uint8_t>& with, const std::vector<uint8_t>& without, const std::string& name)
    {
        SCOPED_TRACE(name);
        std::string read = lextest::ReadPictureText(with, GameUnderX::kWidth, 30, 222, 340, 92, true, m_sDir);
        double best = 0;
        int bestTip = 0;
        for (auto& [n, text] : m_Tips)
            if (lextest::WordsRead(text, read) > best)
                best = lextest::WordsRead(text, read), bestTip = n;
        EXPECT_EQ(bestTip, tip) << "the sign reads: " << read;
        EXPECT_GE(lextest::WordsRead(m_Tips[tip], read), 0.75) << "the sign reads: " << read << "\ninstead of: " << m_Tips[tip];
        // The wording wraps without a lone short word ("it.") on a line of its own.
        std::istringstream lines(read);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> all;
            for (std::string word; words >> word;)
                all.push_back(word);
            int letters = all.size() == 1 ? (int)std::count_if(all[0].begin(), all[0].end(), [](char c) { return isalpha((unsigned char)c) != 0; }) : 0;
            EXPECT_FALSE(all.size() == 1 && letters > 0 && letters <= 4)
                << "the line \"" << line << "\" is a lone short word: " << read;
        }

        std::vector<Box> arrows = Arrows(with, without);
        std::vector<bool> used(arrows.size(), false);
        bool rows = false;
        for (const lextest::PopupTipRow& row : lextest::kPopupTipRows) {
            if (row.nMode != m_nMode || row.nTip != tip)
                continue;
            rows = true;
            // The text names the control: the row's words stand on the sign as read.
            EXPECT_GE(lextest::WordsRead(row.sNames, read), 0.99) << "the sign does not name " << row.sNames << ": " << read;
            if (row.x < 0)
                continue;
            int nearest = 100000;
            for (size_t i = 0; i < arrows.size(); i++) {
                int d = Distance(arrows[i], row.x, row.y);
                if (d <= 45)
                    used[i] = true;
                nearest = std::min(nearest, d);
            }
            EXPECT_LE(nearest, 45) << "no arrow points at " << row.sNames << " (" << row.x << ", " << row.y << ")";
            // A token button's arrow keeps off the grid beside it and reaches the button itself (its
            // point bobs up to 6 pixels off the button's edge and back).
            if (lextest::IsTokenButtonTip(m_nMode, tip))
                for (const Box& b : arrows) {
                    if (Distance(b, row.x, row.y) > 45)
                        continue;
                    EXPECT_GE(b.left, lextest::kGridRight) << "the arrow at " << b.left << "," << b.top << " covers the grid";
                    EXPECT_TRUE(b.left <= row.x + lextest::kTokenButtonHalfWidth
                        && b.right >= row.x - lextest::kTokenButtonHalfWidth
                        && b.top <= row.y + lextest::kTokenButtonHalfHeight + 6
                        && b.bottom >= row.y - lextest::kTokenButtonHalfHeight - 6)
                        << "the arrow " << b.left << "," << b.top << "-" << b.right << "," << b.bottom
                        << " does not reach the button";
                }
        }
        // The first tips (the idle one, the word's first letter) and the category's have no arrow.
        if (tip >= 6 && tip != 14) {
            EXPECT_TRUE(rows) << "tip " << tip << " has no row in the table";
        }
        // A badge tip's arrow points up and right at the tile: its top right corner is on a tile.
        if (tip >= 11 && tip <= 13) {
            ASSERT_EQ(arrows.size(), 1u) << "a badge tip has one arrow";
            used[0] = true;
            int best = 100000;
            for (int c = 0; c < 7; c++)
                for (int r = 0; r < 7; r++)
                    best = std::min(best, std::max(abs(arrows[0].right - TileX(c)), abs(arrows[0].top - TileY(r))));
            EXPECT_LE(best, 24) << "the arrow's point (" << arrows[0].right << ", " << arrows[0].top
                                << ") is on no tile";
        }
        for (size_t i = 0; i < arrows.size(); i++)
            EXPECT_TRUE(used[i]) << "an arrow at " << arrows[i].left << "," << arrows[i].top << "-" << arrows[i].right
                                 << "," << arrows[i].bottom << " points at nothing the tip names";
    }

    // Until the game says the next tip may come after the last sign closed (at most the patience);
    // a box in front, under which the play screen's clock stands, is closed.
    void WaitForTipGate()
    {
        if (m_nGatesBeforeClose < 0)
            return;
        uint32_t start = host::ClockMs();
        while (m_game.LogCount(kTipGate) <= m_nGatesBeforeClose && host::ClockMs() - start < lextest::kPatienceMs) {
            if (m_game.TopScreen() == "MESSAGEBOX")
                CloseBox();
            Idle(250);
        }
        m_nGatesBeforeClose = -1;
    }

    // Waits, serving the tips, for ms or until tip has been seen (0: the whole time). A tip comes
    // after a while of the game's time, which a loaded machine's game runs behind the wall clock:
    // a long wait for a tip goes on to twice ms, which only a tip that never comes waits out.
    bool Idle(uint32_t ms, int tip = 0)
    {
        uint32_t start = host::ClockMs();
        if (tip && ms >= 10000)
            ms *= 2;
        m_game.MoveMouse(100, 700);
        while (host::ClockMs() - start < ms) {
            Serve();
            if (tip && m_Seen.count(tip))
                return true;
            host::ClockSleep(250);
        }
        Serve();
        return tip && m_Seen.count(tip);
    }

    // A word of 3 to 6 letters along neighbouring known tiles that begins with one of the wanted
    // letters (any when empty) not yet tried in this level (or tried again when asked), the longest
    // the grid has when asked;
    // chained and sent. The tiles it used become unknown. False when the grid offers none or the
    // game did not take it.
    bool PlayWord(const std::string& wanted, bool longest = false, bool again = false)
    {
        std::vector<std::pair<int, int>> cells;
        std::string word;
        m_bLongest = longest;
        for (int r = 0; r < 7 && (cells.empty() || longest); r++)
            for (int c = 0; c < 7 && (cells.empty() || longest); c++) {
                char first = r < (int)m_Grid.size() ? m_Grid[r][c] : '.';
                if (first == '.' || (m_Tried.count(first) && !again)
                    || (!wanted.empty() && wanted.find(first) == std::string::npos))
                    continue;
                std::vector<std::pair<int, int>> path;
                std::string text;
                m_Best.clear();
                m_sBest.clear();
                if (Walk(c, r, &path, &text) || !m_Best.empty()) {
                    if (m_bLongest)
                        path = m_Best, text = m_sBest;
                    if (text.size() > word.size())
                        cells = path, word = text;
                }
            }
        if (cells.empty())
            return false;
        std::vector<std::pair<int, int>> points;
        for (auto& cell : cells)
            points.push_back({ TileX(cell.first), TileY(cell.second) });
        bool taken = false;
        for (int attempt = 0; attempt < 2 && !taken; attempt++) {
            // A sign first, and time for the next tip's rules: they wait five seconds of the game's
            // time after a sign, which the game says in its log (a loaded machine's game runs behind
            // the wall clock).
            Serve();
            WaitForTipGate();
            int before = m_game.LogCount("CPlayState - a word was accepted");
            int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
            m_game.Drag(points);
            // Taken or refused before the game stands still after the key.
            m_game.Key("Return");
            taken = m_game.LogCount("CPlayState - a word was accepted") > before;
            if (taken)
                break;
            // A tip called just as the drag began makes the game ignore its first press, and the
            // chain is cut short: one of two letters brings the box that says so, whose OK closes it.
            if (m_game.LogCount("Screen MESSAGEBOX opens") > boxes)
                CloseBox();
            m_game.RightClick(TileX(3), TileY(3)); // drops the chain
            Idle(1000);
        }
        // The tiles a word used flip to letters the test does not know; a word the game would not
        // take is not tried again.
        for (auto& cell : cells)
            m_Grid[(size_t)cell.second][(size_t)cell.first] = '.';
        m_Tried.insert(word[0]);
        Idle(2500); // the tiles flip; a badge one may come with them
        return taken;
    }
    // Closes the box in front with Return (its OK) until the play screen is in front again.
    void CloseBox()
    {
        // Pressed again only once the game stands still with the box up: a late second Return would
        // go to the board (and submit its chain).
        for (int i = 0; i < 6 && m_game.TopScreen() == "MESSAGEBOX"; i++)
            m_game.Key("Return");
    }
    bool Walk(int c, int r, std::vector<std::pair<int, int>>* path, std::string* text)
    {
        if (r < 0 || r >= (int)m_Grid.size() || c < 0 || c >= 7 || m_Grid[r][c] == '.')
            return false;
        for (auto& p : *path)
            if (p == std::make_pair(c, r))
                return false;
        size_t before = text->size();
        *text += m_Grid[r][c];
        if (m_Grid[r][c] == 'Q')
            *text += 'U';
        path->push_back({ c, r });
        if (text->size() <= 6 && m_Words.ExistStartOfWord(text->c_str(), (int)text->size(), 6)) {
            // The board takes a word of three tiles at least: a "QU" tile spells two letters.
            if (path->size() >= 3 && m_Words.ExistWord(text->c_str())) {
                if (!m_bLongest)
                    return true;
                if (text->size() > m_sBest.size())
                    m_Best = *path, m_sBest = *text;
            }
            for (int dr = -1; dr <= 1; dr++)
                for (int dc = -1; dc <= 1; dc++)
                    if ((dr || dc) && Walk(c + dc, r + dr, path, text))
                        return true;
        }
        path->pop_back();
        text->resize(before);
        return false;
    }
    // Plays words beginning with the wanted letters, each letter at most once, until count are taken;
    // when the grid has no more of those, words of any other letter unless strict.
    int PlayWords(const std::string& wanted, int count, bool strict = false)
    {
        int taken = 0;
        for (int tries = 0; taken < count && tries < count + 4; tries++) {
            bool ok = PlayWord(wanted);
            if (!ok && (strict || !PlayWord("")))
                break;
            taken++;
        }
        return taken;
    }

    // The right guess, the level-end sign clicked away, and the next level's grid.
    void GuessToNextLevel(int next)
    {
        // A tip the last word brings (the full meter's) comes once its points have flown: after the
        // rest, so that the guess box does not open over its sign.
        int rights = m_game.LogCount("CPlayState - the guess was right");
        m_game.WaitStill();
        ASSERT_TRUE(OpenBox(938, m_nMode == PLAYMODE_CLASSIC ? 91 : 85, "GUESS"));
        m_game.Type(kPhrase);
        m_game.Key("Return", false);
        ASSERT_TRUE(m_game.WaitForLog("CPlayState - the guess was right", rights + 1));
        m_game.WaitStill("CPlayState - the guess was right"); // the sign has slid in
        ASSERT_TRUE(ClickUntilLog(650, 500, "CPlayState::SetSub_Reset() - ENTER (Level = " + std::to_string(next)));
        ASSERT_TRUE(m_game.WaitForLog("CPlayState - the level stands", next));
        m_game.Settle();
        NewLevel();
    }

    // The counter (turns in Classic, tokens in Strategy) as the game's log last gave it.
    int Counter()
    {
        std::string log = m_game.Log();
        size_t at = log.rfind(": level ");
        int level = 0, score = 0, turns = 99, tokens = 99;
        if (at != std::string::npos)
            sscanf(log.c_str() + at, ": level %d, score %d, turns %d, tokens %d", &level, &score, &turns, &tokens);
        return m_nMode == PLAYMODE_CLASSIC ? turns : tokens;
    }

    // Shuffles until the counter is at most left.
    void ShuffleDownTo(int left)
    {
        const int x = m_nMode == PLAYMODE_CLASSIC ? 953 : 961, y = m_nMode == PLAYMODE_CLASSIC ? 647 : 607;
        for (int i = 0; i < 60; i++) {
            if (Counter() <= left)
                return;
            ClickUntilLog(x, y, "CPlayState - the grid was shuffled");
            Idle(800);
        }
    }

    // Every one of the tips has shown; when one has not, the game's figures and tips as it went.
    void ExpectSeen(std::initializer_list<int> tips)
    {
        std::string story;
        std::istringstream log(m_game.Log());
        for (std::string line; std::getline(log, line);)
            if (line.find("CPlayState - ") != std::string::npos || line.find("CPopupTipState") != std::string::npos)
                story += line + "\n";
        for (int tip : tips)
            EXPECT_TRUE(m_Seen.count(tip)) << m_sMode << " tip " << tip << " never showed; the game went:\n" << story;
    }

    std::string m_sDir, m_sPhrases, m_sMode;
    int m_nMode = PLAYMODE_CLASSIC;
    CQorWordMgr m_Words;
    std::map<int, std::string> m_Tips;
    std::vector<std::string> m_Grid;
    std::set<char> m_Tried;
    std::set<int> m_Seen;
    int m_nServed = 0;
    bool m_bLongest = false;
    std::vector<std::pair<int, int>> m_Best;
    std::string m_sBest;
    // The game's lines that say the next tip may come, as many as stood when the last sign closed;
    // -1 once the next one has come.
    int m_nGatesBeforeClose = -1;
    static constexpr const char* kTipGate = "CPopupTipState - the next tip may come";
    static constexpr const char* kTipShows = "CPopupTipState - tip ";
};

} // namespace

// The first level: words that show most of the phrase (T and A, then others of its letters) bring
// the tip about guessing; a quarter of a minute without a new word brings the one about Shuffle; a
// badge a word leaves on the grid brings its own; long words fill the guess meter (on the next
// level too when the known tiles run out).
TEST_F(TipsE2E, ClassicFirstLevel)
{
    ASSERT_TRUE(StartMode(PLAYMODE_CLASSIC));
    PlayWords("T", 1);
    PlayWords("A", 1);
    PlayWords("CNPSHE", 2);
    Idle(40000, 8);
    // The meter fills with the words' points; when the grid has no more known words, the next
    // level's grid has.
    for (int level = 1; level <= 2 && !m_Seen.count(19); level++) {
        if (level == 2)
            GuessToNextLevel(2);
        for (int i = 0; i < 12 && !m_Seen.count(19); i++)
            if (!PlayWord("", true, true))
                break;
    }
    // The tip about guessing wants most of the phrase showing: when a word above was not taken (a
    // sign that came as its chain began cuts it short) or the meter's words took a new level, more
    // words of the phrase's letters show the rest.
    for (int i = 0; i < 6 && !m_Seen.count(20); i++) {
        if (!PlayWord("TACNPSHE"))
            break;
        Idle(4000, 20);
    }
    Idle(6000);
    ExpectSeen({ 8, 19, 20 });
    EXPECT_TRUE(m_Seen.count(11) || m_Seen.count(12)) << "no badge tip showed";
}

// The next levels: five words of five first letters bring the tracker's tips, one on each level; a
// while on a level the one about themes (from the second) and the one about guessing soon (from the
// third); shuffles down to four turns the one about the turns running out.
TEST_F(TipsE2E, ClassicSecondAndThirdLevels)
{
    ASSERT_TRUE(StartMode(PLAYMODE_CLASSIC));
    GuessToNextLevel(2);
    PlayWords("", 5);
    Idle(40000, 9);
    Idle(30000, 22);
    GuessToNextLevel(3);
    PlayWords("", 5);
    Idle(40000, 10);
    Idle(40000, 21);
    ShuffleDownTo(4);
    Idle(20000, 6);
    ExpectSeen({ 6, 9, 10, 21, 22 });
}

// The first level: words of five consonants and none of a vowel bring the tip about Buy a vowel; a
// vowel bought (or T, C, N, P, S and H) shows most of the phrase, which brings the one about
// guessing; more words leave a token tile (on the second level's grid when the first one's
// known letters run out before one came); a quarter of a minute without a new word brings the one
// about Shuffle.
TEST_F(TipsE2E, StrategyFirstLevel)
{
    ASSERT_TRUE(StartMode(PLAYMODE_STRATEGY));
    const std::string consonants = "BCDFGHJKLMNPQRSTVWXZ";
    int taken = PlayWords("TCNPSH", 5, true);
    if (taken < 5)
        PlayWords(consonants, 5 - taken, true);
    Idle(30000, 15);
    // As the tip says: Buy a vowel, and A, which shows two more letters of the phrase; unless the
    // tip about guessing comes first, once the game says a tip may follow the last.
    WaitForTipGate();
    if (!Idle(3000, 20)) {
        ASSERT_TRUE(OpenBox(961, 280, "VOWEL"));
        ClickUntilLog(291, 415, "CPlayState - a vowel was bought");
        Idle(20000, 20);
    }
    // A word's tiles bring a token tile now and then (about one word in three after the level's
    // first three): words until one has. The tiles a word turns are letters the test does not
    // know, so when the known ones run out first the next level's grid is played on.
    for (int i = 0; i < 6 && !m_Seen.count(13); i++)
        if (!PlayWord(consonants) && !PlayWord(""))
            break;
    Idle(40000, 18);
    Idle(6000);
    if (!m_Seen.count(13)) {
        GuessToNextLevel(2);
        for (int i = 0; i < 10 && !m_Seen.count(13) && Counter() > 3; i++)
            if (!PlayWord("") && !PlayWord("", false, true))
                break;
        Idle(6000, 13);
    }
    ExpectSeen({ 13, 15, 18, 20 });
}

// The next levels: three words of letters the phrase lacks bring the tip about Phrase hint on the
// second level, three words on the third the one about Big word; a while on a level the ones about
// themes and guessing soon; shuffles down to four tokens the one about the tokens running out.
TEST_F(TipsE2E, StrategySecondAndThirdLevels)
{
    ASSERT_TRUE(StartMode(PLAYMODE_STRATEGY));
    GuessToNextLevel(2);
    PlayWords("BDFGJKLMRVWXZ", 3);
    Idle(30000, 16);
    Idle(30000, 22);
    GuessToNextLevel(3);
    PlayWords("", 3);
    Idle(30000, 17);
    Idle(40000, 21);
    ShuffleDownTo(4);
    Idle(20000, 7);
    ExpectSeen({ 7, 16, 17, 21, 22 });
}
