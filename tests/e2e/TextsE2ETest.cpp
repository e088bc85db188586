// What the game tells a player, photographed under a private X server with a one-phrase database:
// the how-to-play pages of Classic and Strategy, the current-word panel with a word chained (its
// letters and its points must be on the panel's dark inset) and cleared again (nothing of them left), the in-game menu and the end-game box, the game-over
// sign of a game ended from the menu, the quit box and the saved-game box after it, the first tip
// signs of both modes with their arrows, Party's box when no server answers, Party's panel and the
// box that says the link to the party was lost when its server goes away mid-round; the front end's boxes (the profile list and its name and delete boxes, the clear-high-
// scores box, the creation screen's help and its submit refusal), with a name typed in accented
// letters; the too-short-word box under its heading, and the phrase-not-sent box whole over the
// creation screen's fields. The photographs are kept in $LEX_TOUR_PHOTOS for a look by eye; the checks are the ones a
// player makes: the panel shows the word, a sign or a box stands where it should, a name keeps its
// letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "std/HostClock.h"
#include "e2e/OnePhraseDatabase.h"
#include "support/GameUnderX.h"
#include "support/PictureText.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;

const char kPhrase[] = "the cat naps";
int TileX(int col) { return 452 + 66 * col; }
int TileY(int row) { return 240 + 69 * row; }

// Pixels of the rectangle that are nearly white: the panel's text is white on a dark plate.
int WhitePixels(const std::vector<uint8_t>& shot, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) {
            const uint8_t* p = &shot[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
            n += p[0] > 225 && p[1] > 225 && p[2] > 225;
        }
    return n;
}

// Pixels of the rectangle where two photographs differ by more than a faint shade, with the box
// that holds them.
int ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int top, int right,
    int bottom, std::string* where = nullptr)
{
    int n = 0, l = right, t = bottom, r = left, u = top;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) {
            size_t i = ((size_t)y * GameUnderX::kWidth + (size_t)x) * 3;
            if (abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) <= 40)
                continue;
            n++;
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), u = std::max(u, y + 1);
        }
    if (where)
        *where = n ? std::to_string(l) + "," + std::to_string(t) + "-" + std::to_string(r) + "," + std::to_string(u)
                   : "";
    return n;
}

class TextsE2E : public lextest::GameWindowTest {
protected:
    TextsE2E() : GameWindowTest("texts") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_sDir = lextest::MakeTempDir("lextextse2e");
        m_sPhrases = m_sDir + "/one-phrase.dat";
        ASSERT_TRUE(lextest::WriteOnePhraseDatabase(m_sPhrases, "ANIMALS", kPhrase));
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }
    bool ClickUntilLog(int x, int y, const std::string& line)
    {
        int before = m_game.LogCount(line);
        // A click the game took and came to rest after without the line was dropped: once more.
        for (int i = 0; i < 10; i++) {
            m_game.Click(x, y);
            // A click that ends the program is answered in its last lines.
            if (!m_game.WaitStill() && (!m_game.Running() || m_game.Ending()))
                return m_game.WaitForLog(line, before + 1);
            if (m_game.LogCount(line) > before)
                return true;
        }
        ADD_FAILURE() << "clicks at " << x << ", " << y << " never brought: " << line;
        return false;
    }
    // From the start of the program through a mode's button to its first level, whose how-to-play
    // pages are open (the profile is new).
    bool StartMode(int y)
    {
        if (!m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
                { "--phrases", m_sPhrases, "--seed", "5" }))
            return false;
        m_game.Settle();
        return ClickUntilLog(231, 602, "Screen MODE opens") && ClickUntilLog(597, y, "CPlayState::Init() - Enter")
            && m_game.WaitForLog("Screen GAMEPLAY opens");
    }
    // Every how-to-play page, photographed, paged with its Next button; the pages close after.
    void PhotographPages(const std::string& mode, int pages)
    {
        m_game.Settle();
        for (int page = 1; page <= pages; page++) {
            m_game.Photo("texts-" + mode + "-page-" + std::to_string(page));
            if (page < pages)
                m_game.ClickToChange(512 + 155, 384 + 270 - 36);
        }
        m_game.Key("Return");
    }
    // A path of three neighbouring tiles spelling a common word, read off the grid the log gives
    // ("grid" and seven rows of seven letters), or the first three tiles of row 0.
    std::vector<std::pair<int, int>> FindWord() const
    {
        std::string log = m_game.Log();
        size_t at = log.rfind(", grid ");
        return FindWordOn(at == std::string::npos ? "" : log.substr(at + 7, 7 * 8 - 1), TileX(0), TileY(0), 66, 69);
    }
    // The same on a grid of seven rows of seven letters ('/' between rows) whose top left tile's
    // middle is (x0, y0), dx and dy apart.
    static std::vector<std::pair<int, int>> FindWordOn(const std::string& grid, int x0, int y0, int dx, int dy)
    {
        auto tileX = [&](int col) { return x0 + dx * col; };
        auto tileY = [&](int row) { return y0 + dy * row; };
        static const char* const kWords[] = { "CAT", "ACT", "TAB", "BAT", "CAN", "NAP", "PAN", "TAP", "PAT", "PET",
            "BET", "BIT", "CUT", "PUT", "TUB", "BUT", "SUB", "BUS", "CUP", "CAR", "BAR", "RAP", "PIN", "SIP", "TIP",
            "PIT", "COT", "POT", "TOP", "MAD", "MUD", "DOG", "PEN", "NET", "TEN", "SUN", "RUN", "FUN", "GUN", "SEA",
            "EAR", "ARE", "ERA", "TEA", "EAT", "ATE", "SAT", "RAT", "ART", "OAR", "ORE", "ROE", "TOE", "NOT", "TON",
            "SON", "ONE", "USE", "SUE", "RUE", "FIG", "FOG", "LOG", "LEG", "GEL", "AGE", "SAG", "GAS", "MAY", "YAM",
            "SAY", "LAY", "SLY", "FLY", "FRY", "TRY", "ILL", "AIR", "SIR", "FIR", "FUR", "OUR", "YOU", "YES" };
        if (grid.size() == 7 * 8 - 1)
            for (const char* w : kWords)
                for (int c0 = 0; c0 < 7; c0++)
                    for (int r0 = 0; r0 < 7; r0++) {
                        if (grid[r0 * 8 + c0] != w[0])
                            continue;
                        for (int c1 = c0 - 1; c1 <= c0 + 1; c1++)
                            for (int r1 = r0 - 1; r1 <= r0 + 1; r1++) {
                                if (c1 < 0 || c1 > 6 || r1 < 0 || r1 > 6 || grid[r1 * 8 + c1] != w[1])
                                    continue;
                                for (int c2 = c1 - 1; c2 <= c1 + 1; c2++)
                                    for (int r2 = r1 - 1; r2 <= r1 + 1; r2++)
                                        if (c2 >= 0 && c2 <= 6 && r2 >= 0 && r2 <= 6 && grid[r2 * 8 + c2] == w[2]
                                            && !(c2 == c0 && r2 == r0))
                                            return { { tileX(c0), tileY(r0) }, { tileX(c1), tileY(r1) },
                                                { tileX(c2), tileY(r2) } };
                            }
                    }
        ADD_FAILURE() << "no common word on the grid " << grid;
        return { { tileX(0), tileY(0) }, { tileX(1), tileY(0) }, { tileX(2), tileY(0) } };
    }
    // A word chained and its panel, which must hold the word and its points after the chain and be
    // empty before.
    void ChainAndPhotograph(const std::string& mode)
    {
        m_game.Settle();
        std::vector<uint8_t> before = m_game.Photo("texts-" + mode + "-panel-empty");
        m_game.Drag(FindWord());
        m_game.MoveMouse(200, 300);
        std::vector<uint8_t> after = m_game.Photo("texts-" + mode + "-panel-chained");
        int empty = WhitePixels(before, 30, 397, 272, 437), chained = WhitePixels(after, 30, 397, 272, 437);
        EXPECT_GT(chained, empty + 150) << "the current-word panel shows no word: " << empty << " -> " << chained;
        // The points line below the word.
        int emptyPoints = WhitePixels(before, 30, 450, 272, 492), points = WhitePixels(after, 30, 450, 272, 492);
        EXPECT_GT(points, emptyPoints + 60) << "the current-word panel shows no points: " << emptyPoints << " -> "
                                            << points;
        // Both lines stand on the dark inset, whose bottom is at 523: the empty panel is dark from
        // above the word to below the points' descenders and shadow (which reach 512), and the
        // panel's frame below the inset and the strip under the panel are as they were.
        std::string light;
        for (int x : { 90, 151, 210 })
            for (int y = 425; y < 518; y++) {
                const uint8_t* p = &before[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
                if (std::max({ p[0], p[1], p[2] }) >= 90 && light.empty())
                    light = std::to_string(x) + ", " + std::to_string(y);
            }
        EXPECT_EQ("", light) << "the panel is not dark under its lines";
        std::string where;
        EXPECT_EQ(0, ChangedPixels(before, after, 25, 524, 350, 546, &where))
            << "the word's lines spill over the panel's frame at " << where;
        // Dropping the chain clears the panel: its place and the strip under it come back as the
        // empty panel's photograph shows them (shadows and descenders gone too). The right part,
        // where Submit and a tip's arrow may stand, is left out.
        int changed = -1;
        for (int i = 0; changed != 0 && i < 3; i++) {
            m_game.RightClick(TileX(3), TileY(3)); // drops the chain
            changed = ChangedPixels(before, m_game.Settle(), 25, 386, 350, 546, &where);
        }
        m_game.PhotoNow("texts-" + mode + "-panel-cleared");
        EXPECT_EQ(0, changed) << "the cleared panel keeps marks at " << where;
    }
    // The tip sign a game puts up on its own: the log names the tip when it shows; once it has slid in
    // it is photographed with its arrow, and its OK button closes it.
    void PhotographTip(const std::string& mode, int tip)
    {
        m_game.MoveMouse(100, 700);
        std::string line = "CPopupTipState - tip " + std::to_string(tip) + " shows";
        // Another tip may come first (one for a power-up tile the grid was dealt, say): it is closed
        // with its OK and the wait goes on, since only one sign shows at a time.
        const std::string anyTip = "CPopupTipState - tip ";
        int wanted = m_game.LogCount(line) + 1, others = m_game.LogCount(anyTip) - m_game.LogCount(line);
        // The tips come on the game's own clock; the patience only guards against a hang.
        uint32_t start = host::ClockMs();
        while (m_game.LogCount(line) < wanted && host::ClockMs() - start < lextest::kPatienceMs) {
            host::ClockSleep(250);
            if (m_game.LogCount(anyTip) - m_game.LogCount(line) > others) {
                others = m_game.LogCount(anyTip) - m_game.LogCount(line);
                m_game.WaitStill(anyTip); // slid in
                m_game.Click(130, 335); // that sign's OK button
                m_game.MoveMouse(100, 700);
            }
        }
        ASSERT_GE(m_game.LogCount(line), wanted) << "tip " << tip << " never showed";
        m_game.WaitStill(line); // slid in (its arrow bobs on)
        m_game.PhotoNow("texts-tip-" + mode + "-" + std::to_string(tip));
        m_game.Click(130, 335); // the sign's OK button
        m_game.WaitStill();
    }
    // The first two tips of a new player's first level: the idle tip (no arrow), then, with a word
    // chained and left, the one whose arrow points at Submit.
    void PhotographFirstTips(const std::string& mode)
    {
        m_game.Settle();
        // The how-to-play pages close; on a loaded machine a key may come before they take keys.
        for (int i = 0; i < 15 && m_game.LogCount("Screen GAMEPLAY closes") == 0; i++)
            m_game.Key("Return");
        ASSERT_EQ(1, m_game.LogCount("Screen GAMEPLAY closes")) << "the how-to-play pages never closed";
        PhotographTip(mode, 2);
        m_game.Settle();
        m_game.Drag(FindWord());
        PhotographTip(mode, 3);
    }
    std::string m_sDir, m_sPhrases;
};

} // namespace

TEST_F(TextsE2E, ClassicPagesPanelMenuAndTheEndedGame)
{
    ASSERT_TRUE(StartMode(318));
    PhotographPages("classic", 11);
    ChainAndPhotograph("classic");

    // The in-game menu and its end-game box, each with its title; Yes ends the game, and the sign
    // says the player ended it.
    m_game.Key("Escape");
    ASSERT_TRUE(m_game.WaitForLog("Screen MENU opens"));
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> menu = m_game.Photo("texts-box-menu");
    // The tips button says what it does whether tips are on or off: they are on in a new profile.
    if (lextest::CanReadPictureText()) {
        std::string read = lextest::ReadPictureText(menu, GameUnderX::kWidth, 380, 370, 264, 50, true, m_sDir)
            + lextest::ReadPictureText(menu, GameUnderX::kWidth, 380, 370, 264, 50, false, m_sDir);
        EXPECT_GE(lextest::WordsRead("Show all tips again", read), 0.75) << read;
        EXPECT_LT(lextest::WordsRead("Turn tips back on", read), 0.5) << read;
    }
    ASSERT_TRUE(ClickUntilLog(512, 184 + 128 + 4 * 43, "Screen MESSAGEBOX opens"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-endgame");
    m_game.Key("Return", false); // Yes
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is over"));
    m_game.WaitStill("CPlayState - the game is over"); // the sign has slid in
    m_game.PhotoNow("texts-classic-game-over-ended");
}

TEST_F(TextsE2E, StrategyPagesAndPanel)
{
    ASSERT_TRUE(StartMode(408));
    PhotographPages("strategy", 10);
    ChainAndPhotograph("strategy");

    // The quit box, its question inside the panel and its buttons on it.
    ASSERT_TRUE(m_game.ClickControl(CMD_PLAY_QUIT_DIALOG));
    ASSERT_TRUE(m_game.WaitForScreen("QUIT"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-quit");

    // Back at the title the game is kept; a new game asked for over it brings the saved-game box.
    ASSERT_TRUE(m_game.ClickControl(CMD_QUIT_TO_TITLE));
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_TITLE_PLAY));
    ASSERT_TRUE(m_game.WaitForScreen("MODE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_MODE_STRATEGY));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-saved-game");
}

// Party with every service on a port where nothing listens: the box that says the server could not
// be reached, its title and wording inside its panel.
TEST_F(TextsE2E, PartyWithoutAServerSaysSoInABox)
{
    std::string data = m_sDir + "/gamedata";
    ASSERT_TRUE(lextest::DataFolderWith(data,
        "[servers]\nhighscore=localhost:9\nimagegrid=localhost\nphrases=localhost:9\nmultigame=localhost:9\n"
        "tellfriend=localhost:9\n\n[locale]\nregion=northamerica\n"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, data, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
        { "--phrases", m_sPhrases }));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_TITLE_PLAY));
    ASSERT_TRUE(m_game.WaitForScreen("MODE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_MODE_PARTY));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX", 60000));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-party-no-server");
}

TEST_F(TextsE2E, FrontEndBoxesAndANameInAccentedLetters)
{
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
        { "--phrases", m_sPhrases }));
    m_game.Settle();

    // The profile list, then a new profile named in Latin-1 letters; the euro sign is refused in words.
    ASSERT_TRUE(m_game.ClickControl(CMD_CHANGE_PROFILE));
    ASSERT_TRUE(m_game.WaitForScreen("USERLIST"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-profiles");
    ASSERT_TRUE(m_game.ClickControl(CMD_USERLIST_NEW));
    ASSERT_TRUE(m_game.WaitForScreen("USERNAME"));
    m_game.Settle();
    // A Spanish keyboard, so the accented letters have keys of their own (a key xdotool has to lend
    // for a letter is changed back before the game reads it): n-tilde and c-cedilla, with and
    // without Shift; the euro sign (AltGr+E) is refused.
    ASSERT_EQ(0, system(("setxkbmap -display " + m_x.Display() + " -layout es").c_str()));
    host::ClockSleep(500);
    m_game.Type("Zo Mu\xC3\xB1oz \xC3\x87\xC3\xA7");
    m_game.Type("\xE2\x82\xAC");
    m_game.PhotoNow("texts-box-profile-name-notice");
    host::ClockSleep(3000); // the notice has gone
    m_game.Photo("texts-box-profile-name");
    m_game.Key("Return");
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-title-accented-name");

    // The delete box names the profile in the same face as every other box's title; No keeps it.
    ASSERT_TRUE(m_game.ClickControl(CMD_CHANGE_PROFILE));
    ASSERT_TRUE(m_game.WaitForScreen("USERLIST"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-profiles-two");
    ASSERT_TRUE(m_game.ClickControl(CMD_USERLIST_DELETE));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-delete-player");
    ASSERT_TRUE(m_game.ClickControl(MB_NO));
    m_game.Settle();
    if (m_game.TopScreen() == "USERLIST") {
        ASSERT_TRUE(m_game.ClickControl(CMD_USERLIST_ACCEPT));
    }
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));

    // Options, and its box that asks before the high scores are cleared; No leaves them.
    m_game.ClickToChange(91, 719); // Options
    ASSERT_TRUE(m_game.WaitForScreen("OPTIONS"));
    ASSERT_TRUE(m_game.ClickControl(CMD_OPTIONS_CLEAR_RECORDS));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-clear-scores");
    ASSERT_TRUE(m_game.ClickControl(MB_NO));
    m_game.Settle();
    for (int i = 0; i < 3 && m_game.TopScreen() != "TITLE"; i++)
        m_game.Key("Escape");
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));

    // The creation screen: its help, a long credit on the board, and Submit without a credit.
    m_game.ClickToChange(924, 59); // Create phrases
    ASSERT_TRUE(m_game.WaitForScreen("CREATE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_HELP));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-create-help");
    m_game.Key("Return");
    ASSERT_TRUE(m_game.WaitForScreen("CREATE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_CATEGORY_FIRST + 1));
    m_game.Type("over the hills");
    m_game.Key("Tab");
    m_game.Type("Somebody with a very long name indeed, Esq., of the Hills");
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-create-long-credit");
    for (int i = 0; i < 60; i++)
        m_game.Key("BackSpace", false);
    m_game.Settle();
    m_game.Key("Return");
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    m_game.Photo("texts-box-create-no-credit");
    m_game.Key("Return");

    // The name is stored as it was typed, in UTF-8, when the game ends.
    m_game.Key("ctrl+q", false);
    EXPECT_EQ(0, m_game.WaitExit(30000));
    std::string stored;
    for (const std::string& path : { m_game.UserFile("Lexitrope2.ini"), m_game.ConfigFile("preferences") }) {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        stored += all.str();
    }
    EXPECT_NE(stored.find("=Zo Mu\xC3\xB1oz \xC3\x87\xC3\xA7\n"), std::string::npos) << stored;
}

TEST_F(TextsE2E, TheFirstTipsOfAClassicGameWithTheirArrows)
{
    ASSERT_TRUE(StartMode(318));
    PhotographFirstTips("classic");
}

TEST_F(TextsE2E, TheFirstTipsOfAStrategyGameWithTheirArrows)
{
    ASSERT_TRUE(StartMode(408));
    PhotographFirstTips("strategy");
}

// A Party round whose server goes away: the player's panel while the round runs (the score patch
// over its shaded row must not show), then the box that says the link was lost, its title and
// wording as the player reads them, and its OK taking the player back to the lobby, as it says,
// with the name the player joined with.
TEST_F(TextsE2E, PartyWhoseServerGoesAwaySaysSoAndGoesBackToTheLobby)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the box (scripts/setup)";
    std::string phrases = m_sDir + "/party-phrases.txt";
    ASSERT_TRUE(lextest::WriteFile(phrases, "Test|TEA|Party test\n"));
    lextest::ServerUnderTest server;
    int port = server.Start({ LEX_SERVER_EXE, "--port", "0", "--data", m_sDir + "/server.db", "--key",
        LEX_SOURCE_DIR "/data/online/scrambler.key", "--phrases", phrases });
    ASSERT_GT(port, 0) << server.Error();
    std::string data = m_sDir + "/gamedata", host = "localhost:" + std::to_string(port);
    ASSERT_TRUE(lextest::DataFolderWith(data,
        "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host + "\nmultigame=" + host
            + "\ntellfriend=" + host + "\n\n[locale]\nregion=northamerica\n"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, data, { "Misc:DisableWorldRecords=1" }));
    m_game.Settle();

    // Play, Party, a name in the lobby and Join; the first party game's how-to-play page is closed.
    m_game.ClickToChange(231, 602);
    m_game.ClickToChange(597, 498);
    ASSERT_TRUE(m_game.WaitForLog("CJoinState::Init() - Exit"));
    m_game.Settle();
    m_game.Click(362, 150);
    for (int i = 0; i < 12; i++)
        m_game.Key("BackSpace", false);
    m_game.Type("Ann");
    m_game.MoveMouse(100, 700);
    m_game.Photo("texts-party-lobby");
    m_game.Click(511, 468);
    ASSERT_TRUE(m_game.WaitForLog("Party grid: ", 1, 90000));
    ASSERT_TRUE(m_game.WaitForLog("Screen GAMEPLAY opens"));
    m_game.ClickToChange(511, 616);
    m_game.MoveMouse(600, 700);
    m_game.WaitStill();
    m_game.PhotoNow("texts-party-panel");

    // A word: the player's row shows its points and the score, and the patches that clear the old
    // figures blend with the row's shading (no flat block over the shaded row or its border).
    std::string log = m_game.Log();
    size_t at = log.rfind("Party grid: ");
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
    char rows[128] = "";
    ASSERT_EQ(5, sscanf(log.c_str() + at + 12, "%d %d %d %d %127s", &x0, &y0, &dx, &dy, rows));
    int grids = m_game.LogCount("Party grid: ");
    m_game.Drag(FindWordOn(rows, x0, y0, dx, dy));
    m_game.Key("Return", false);
    EXPECT_TRUE(m_game.WaitForLog("Party grid: ", grids + 1)) << "the word was not taken";
    m_game.MoveMouse(600, 700);
    m_game.WaitStill("Party grid: "); // the points have flown in
    std::vector<uint8_t> scored;
    ASSERT_TRUE(m_game.Shot(&scored));
    m_game.PhotoNow("texts-party-panel-scored");
    // The score's place on the row's border and on its shaded inset reads as its neighbours do.
    for (int y : { 200, 205, 216 }) {
        const uint8_t* in = &scored[((size_t)y * GameUnderX::kWidth + 250) * 3];
        const uint8_t* out = &scored[((size_t)y * GameUnderX::kWidth + 230) * 3];
        EXPECT_LT(abs(in[0] - out[0]) + abs(in[1] - out[1]) + abs(in[2] - out[2]), 24)
            << "a patch shows at the score's place, row " << y;
    }

    // The server goes; the game's polls go unanswered until it gives the link up.
    server.Stop();
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX", 120000)) << "no box after the server went";
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> box = m_game.Photo("texts-box-party-connection-lost");
    std::string read = lextest::ReadPictureText(box, GameUnderX::kWidth, 212, 234, 600, 300, true, m_sDir)
        + lextest::ReadPictureText(box, GameUnderX::kWidth, 212, 234, 600, 300, false, m_sDir);
    EXPECT_GE(lextest::WordsRead("Connection lost", read), 0.99) << read;
    EXPECT_GE(lextest::WordsRead("The connection to the party was lost. You are back in the lobby.", read), 0.8) << read;

    // OK: the lobby, as the box says.
    int lobbies = m_game.LogCount("CJoinState::Init() - Exit");
    m_game.Key("Return", false);
    EXPECT_TRUE(m_game.WaitForLog("CJoinState::Init() - Exit", lobbies + 1)) << "OK did not lead back to the lobby";
    // With the server gone the lobby cannot read the record again, and says so over the lobby.
    int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
    m_game.Focus();
    ASSERT_TRUE(m_game.WaitForLog("Screen MESSAGEBOX opens", boxes + 1, 2 * lextest::kPatienceMs))
        << "the lobby did not say it could not refresh the record";
    m_game.Settle();
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> refresh = m_game.Photo("texts-box-party-record-not-refreshed");
    read = lextest::ReadPictureText(refresh, GameUnderX::kWidth, 212, 234, 600, 300, false, m_sDir);
    EXPECT_GE(lextest::WordsRead("Your party statistics could not be refreshed from the server right now.", read), 0.8)
        << read;
    ASSERT_TRUE(m_game.ClickControl(MB_OK));
    EXPECT_TRUE(m_game.WaitForScreen("JOIN"));
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> lobby = m_game.Photo("texts-party-back-in-the-lobby");
    // The lobby keeps the name the player joined with (the server's record has it too).
    std::string name = lextest::ReadPictureText(lobby, GameUnderX::kWidth, 168, 132, 388, 36, false, m_sDir);
    EXPECT_GE(lextest::WordsRead("Ann", name), 0.99) << "the lobby's name field reads: " << name;
}

// A chain of two tiles submitted: the box that says words need three letters stands under the
// game's own heading, as every notice does, not under a blank title plate.
TEST_F(TextsE2E, TheTooShortWordBoxHasItsHeading)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the box (scripts/setup)";
    ASSERT_TRUE(StartMode(318));
    m_game.Settle();
    m_game.Key("Return"); // the how-to-play pages
    m_game.Settle();
    m_game.Drag({ { TileX(0), TileY(0) }, { TileX(1), TileY(0) } });
    m_game.Key("Return", false);
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> box = m_game.Photo("texts-box-too-short");
    // The heading's script letters are white on the orange plate (which the reader cannot read).
    EXPECT_GT(WhitePixels(box, 360, 236, 664, 280), 300) << "the title plate is blank";
    std::string body = lextest::ReadPictureText(box, GameUnderX::kWidth, 262, 280, 500, 200, true, m_sDir);
    EXPECT_GE(lextest::WordsRead("Words need at least three letters", body), 0.8) << body;
}

// Submit on the creation screen with a phrase server that does not answer: the box that says the
// phrase could not be sent shows its whole sentence, with none of the screen's fields drawn over it.
TEST_F(TextsE2E, ThePhraseNotSentBoxStandsOverTheCreationScreensFields)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the box (scripts/setup)";
    std::string data = m_sDir + "/gamedata";
    ASSERT_TRUE(lextest::DataFolderWith(data,
        "[servers]\nhighscore=localhost:9\nimagegrid=localhost\nphrases=localhost:9\nphrasesubmitpassword=words\n"
        "multigame=localhost:9\ntellfriend=localhost:9\n\n[locale]\nregion=northamerica\n"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, data, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
        { "--phrases", m_sPhrases }));
    m_game.Settle();
    m_game.ClickToChange(924, 59); // Create phrases
    ASSERT_TRUE(m_game.WaitForScreen("CREATE"));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_CATEGORY_FIRST + 1));
    m_game.Type("over the hills");
    m_game.Key("Tab");
    m_game.Type("Ann");
    m_game.Key("Return", false);
    ASSERT_TRUE(m_game.WaitForLog("Create: the phrase did not reach the server"));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> box = m_game.Photo("texts-box-create-not-sent");
    std::string read = lextest::ReadPictureText(box, GameUnderX::kWidth, 262, 280, 500, 200, true, m_sDir);
    EXPECT_GE(lextest::WordsRead("Your phrase could not be sent. Please check your connection and try again.", read), 0.8)
        << read;
}

// A game with points ended while the high-score server does not answer: its notice is no question,
// and the check on it says what it does (the game stops asking the server, as the option No
// online high scores).
TEST_F(TextsE2E, TheHighScoreServersNoticeSaysWhatItsCheckDoes)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the box (scripts/setup)";
    std::string data = m_sDir + "/gamedata";
    ASSERT_TRUE(lextest::DataFolderWith(data,
        "[servers]\nhighscore=localhost:9\nimagegrid=localhost\nphrases=localhost:9\nmultigame=localhost:9\n"
        "tellfriend=localhost:9\n\n[locale]\nregion=northamerica\n"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, data, { "Content:NeverDownload=1" },
        { "--phrases", m_sPhrases, "--seed", "5" }));
    m_game.Settle();
    ASSERT_TRUE(ClickUntilLog(231, 602, "Screen MODE opens") && ClickUntilLog(597, 318, "CPlayState::Init() - Enter")
        && m_game.WaitForLog("Screen GAMEPLAY opens"));
    m_game.Settle();
    m_game.Key("Return"); // the how-to-play pages
    m_game.Settle();
    m_game.Drag(FindWord()); // a word, so that the game has points to list
    m_game.Key("Return");
    m_game.Settle();
    m_game.Key("Escape");
    ASSERT_TRUE(m_game.WaitForLog("Screen MENU opens"));
    ASSERT_TRUE(ClickUntilLog(512, 184 + 128 + 4 * 43, "Screen MESSAGEBOX opens"));
    m_game.Key("Return", false); // Yes, end it
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is over"));
    for (int i = 0; i < 20 && m_game.TopScreen() != "SCORENAME"; i++) {
        m_game.WaitStill("CPlayState - the game is over");
        m_game.Click(512, 600); // past the sign
    }
    ASSERT_TRUE(m_game.WaitForScreen("SCORENAME")) << "no score-name box (no points?)";
    m_game.Settle();
    m_game.Key("Return", false);
    // Past the working box: the notice is up once its check is on show.
    bool notice = false;
    for (uint32_t start = host::ClockMs(); !notice && host::ClockMs() - start < lextest::kPatienceMs;) {
        for (const GameUnderX::Control& c : m_game.Controls())
            notice = notice || c.id == CMD_RECORDS_ONLINE_ON;
        host::ClockSleep(100);
    }
    ASSERT_TRUE(notice) << "the notice never came";
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> box = m_game.Photo("texts-box-highscores-no-answer");
    std::string read = lextest::ReadPictureText(box, GameUnderX::kWidth, 252, 180, 520, 400, true, m_sDir)
        + lextest::ReadPictureText(box, GameUnderX::kWidth, 252, 180, 520, 400, false, m_sDir);
    EXPECT_GE(lextest::WordsRead("No online high scores from now on", read), 0.8) << read;
    EXPECT_LT(lextest::WordsRead("Don't ask me again", read), 0.5) << read;
}
