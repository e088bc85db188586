// A player who leaves: the real program under a private X server, every screen left by every way it
// has (its buttons, Escape, Return, a click beside a box, the window's close box, Ctrl+Q, SIGTERM,
// SIGINT, SIGHUP), with the display switched and the focus lost while a box or sign is up, and
// launched again afterwards. After each end the user folder must hold what the player had (the preferences whole,
// the profiles, no half-written file, the game under way offered again and resumed with its figures,
// a finished game's score in the table), and after each way back the next screen must take input
// and show no box left over.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/kit/CommandIds.h"
#include "std/HostClock.h"
#include "e2e/OnePhraseDatabase.h"
#include "support/GameUnderX.h"
#include "support/PictureText.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using Control = lextest::GameUnderX::Control;

const char kPhrase[] = "the cat naps";

// The figures of a trace line "CPlayState - WHAT: level L, score S, turns T, tokens K".
struct Figures {
    int level = -1, score = -1, turns = -1, tokens = -1;
    bool operator==(const Figures& o) const
    {
        return level == o.level && score == o.score && turns == o.turns && tokens == o.tokens;
    }
};

std::string Text(const Figures& f)
{
    char text[96];
    snprintf(text, sizeof text, "level %d, score %d, turns %d, tokens %d", f.level, f.score, f.turns, f.tokens);
    return text;
}

// A number as the scores screen writes it, with commas between the thousands.
std::string Commas(int n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// How many pixels of the w x h area at (x, y) of a window picture are near white: the text on the
// play screen's signs.
int BrightPixels(const std::vector<uint8_t>& rgb, int x, int y, int w, int h)
{
    int n = 0;
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++) {
            size_t at = ((size_t)row * lextest::GameUnderX::kWidth + (size_t)col) * 3;
            if (at + 2 < rgb.size() && rgb[at] > 200 && rgb[at + 1] > 200 && rgb[at + 2] > 200)
                n++;
        }
    return n;
}

class LeaveE2E : public lextest::GameWindowTest {
protected:
    LeaveE2E() : GameWindowTest("leave") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_sDir = lextest::MakeTempDir("lexleave");
        m_sPhrases = m_sDir + "/one-phrase.dat";
        ASSERT_TRUE(lextest::WriteOnePhraseDatabase(m_sPhrases, "ANIMALS", kPhrase));
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }

    // A launch of the program as far as the title, which must take input.
    bool Launch()
    {
        bool ok = m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
                      { "--phrases", m_sPhrases, "--seed", "5" })
            && m_game.WaitForScreen("TITLE");
        EXPECT_TRUE(ok) << "launch " << m_nLaunches + 1 << " did not reach the title";
        m_nLaunches++;
        return ok;
    }

    // What a window manager sends when the window's close box is clicked.
    void CloseBox()
    {
        Display* dpy = XOpenDisplay(m_x.Display().c_str());
        ASSERT_NE(dpy, nullptr);
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = (Window)strtoul(m_game.Window().c_str(), nullptr, 10);
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
        XFlush(dpy);
        XCloseDisplay(dpy);
    }

    // Another window takes the keyboard focus for a moment, then the game's window has it again.
    void FocusAwayAndBack()
    {
        Display* dpy = XOpenDisplay(m_x.Display().c_str());
        ASSERT_NE(dpy, nullptr);
        Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 1100, 900, 100, 60, 0, 0, 0);
        XMapWindow(dpy, other);
        XSync(dpy, False);
        // The window must be viewable before it can take the focus.
        for (int i = 0; i < 50; i++) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, other, &a) && a.map_state == IsViewable)
                break;
            host::ClockSleep(20);
        }
        XSetInputFocus(dpy, other, RevertToParent, CurrentTime);
        XSync(dpy, False);
        host::ClockSleep(1500);
        XDestroyWindow(dpy, other);
        XSync(dpy, False);
        XCloseDisplay(dpy);
        m_game.Focus();
    }

    // The screen in front after a way out of a screen, once the game has come to rest after it.
    std::string Calm()
    {
        m_game.WaitStill();
        return m_game.TopScreen();
    }

    // Presses the control that posts command on the screen in front, once the screen has come to
    // rest (a box lists its controls a moment after it opens).
    bool Press(int command)
    {
        m_game.WaitStill();
        bool shown = false;
        for (const Control& c : m_game.Controls())
            shown = shown || (c.id == command && !c.disabled);
        bool ok = shown && m_game.ClickControl(command);
        EXPECT_TRUE(ok) << "no control " << command << " took a click on " << m_game.TopScreen();
        return ok;
    }

    // Opens screen by the control command, trying again when the click was dropped.
    bool Open(int command, const std::string& screen)
    {
        for (int i = 0; i < 5; i++) {
            if (m_game.TopScreen() == screen)
                return true;
            m_game.WaitStill();
            m_game.ClickControl(command);
            m_game.WaitStill();
            if (m_game.TopScreen() == screen)
                return true;
        }
        ADD_FAILURE() << "the press " << command << " did not open " << screen << " (in front: " << m_game.TopScreen() << ")";
        return false;
    }

    // Switches the display to the full screen and back, as Alt+Enter or F11 does, with whatever is
    // up left up; true when both switches happened.
    bool SwitchTwice(const std::string& key)
    {
        int switched = m_game.LogCount("\nSwitched to ");
        m_game.Key(key, false);
        bool ok = m_game.WaitForLog("\nSwitched to full screen", 1 + m_nFullScreens);
        if (ok)
            m_nFullScreens++;
        // Full screen until the game has come to rest there.
        m_game.WaitStill("\nSwitched to full screen");
        m_game.Key(key, false);
        ok = ok && m_game.WaitForLog("\nSwitched to ", switched + 2);
        // The window comes back where it stood.
        m_game.MoveTo(m_game.X(), m_game.Y());
        EXPECT_TRUE(ok) << key << " did not switch the display there and back";
        return ok;
    }

    // The figures of the last trace line of what, in the run under way.
    bool Last(const std::string& what, Figures* out) const
    {
        std::string log = m_game.Log();
        std::string key = "CPlayState - " + what;
        size_t at = log.rfind(key);
        if (at == std::string::npos || at < log.rfind("CGameMgr::Init() - Enter"))
            return false;
        std::string line = log.substr(at, log.find('\n', at) - at);
        size_t colon = line.rfind(": level ");
        return colon != std::string::npos
            && sscanf(line.c_str() + colon, ": level %d, score %d, turns %d, tokens %d", &out->level, &out->score,
                   &out->turns, &out->tokens)
            == 4;
    }
    // The figures the game shows now: its last trace line with figures.
    Figures Now() const
    {
        Figures f;
        std::string log = m_game.Log();
        size_t at = log.rfind("CPlayState - ");
        if (at != std::string::npos) {
            std::string line = log.substr(at, log.find('\n', at) - at);
            size_t colon = line.rfind(": level ");
            if (colon != std::string::npos)
                sscanf(line.c_str() + colon, ": level %d, score %d, turns %d, tokens %d", &f.level, &f.score, &f.turns,
                    &f.tokens);
        }
        return f;
    }

    // A new game of the mode, with its first level standing and its how-to-play pages (the first
    // game's) closed by key.
    bool NewGame(int mode, const char* closePages = "Return")
    {
        int stands = m_game.LogCount("CPlayState - the level stands");
        if (!Open(CMD_TITLE_PLAY, "MODE") || !Press(mode))
            return false;
        // Over a saved game the game asks first; No starts the new one.
        m_game.WaitStill();
        if (m_game.LogCount("CPlayState - the level stands") == stands && m_game.TopScreen() == "MESSAGEBOX")
            m_game.ClickControl(MB_NO);
        EXPECT_TRUE(m_game.WaitForLog("CPlayState - the level stands", stands + 1)) << "no level stood";
        ClosePages(closePages);
        return m_game.TopScreen() == "PLAY";
    }

    // The how-to-play pages, when they open over a new game, closed by key until they have closed.
    void ClosePages(const char* key)
    {
        // The pages come a moment after the level stands, which the game waits out before it rests.
        m_game.WaitStill();
        for (int i = 0; i < 10 && m_game.TopScreen() == "GAMEPLAY"; i++)
            m_game.Key(key);
        EXPECT_EQ(Calm(), "PLAY") << key << " did not close the how-to-play pages";
    }

    // Continues the saved game from the mode dialog; false when it is not offered.
    bool Continue(Figures* resumed)
    {
        if (!Open(CMD_TITLE_PLAY, "MODE"))
            return false;
        // The dialog's controls are listed a moment after it opens; Classic is always among them.
        m_game.WaitStill();
        bool listed = false, offered = false;
        for (const Control& c : m_game.Controls()) {
            listed = listed || c.id == CMD_MODE_CLASSIC;
            offered = offered || c.id == CMD_MODE_CONTINUE;
        }
        EXPECT_TRUE(listed) << "the mode dialog lists no Classic";
        if (!offered)
            return false;
        int continued = m_game.LogCount("CPlayState - a saved game was continued");
        Press(CMD_MODE_CONTINUE);
        EXPECT_TRUE(m_game.WaitForLog("CPlayState - a saved game was continued", continued + 1)) << "nothing continued";
        EXPECT_TRUE(Last("a saved game was continued", resumed));
        EXPECT_EQ(Calm(), "PLAY");
        return true;
    }

    // Makes a three-letter word on the board in front, for points; with settle, waits until its
    // score has flown in. When no word is made, m_sNoWord says what the game did meanwhile.
    bool MakeWord(bool settle = true)
    {
        std::string log = m_game.Log();
        size_t at = log.rfind(", grid ");
        std::string grid = at == std::string::npos ? "" : log.substr(at + 7, 7 * 8 - 1);
        // The game logs its grid when a level stands or a game is continued, not after a word: the
        // tiles of the words made since then have turned to letters the log does not hold, so the
        // word is looked for on the others only.
        if (at != m_nGridAt) {
            m_nGridAt = at;
            m_usedTiles.clear();
        }
        for (const auto& tile : m_usedTiles) {
            size_t cell = static_cast<size_t>((tile.second - lextest::PlayTileY(0)) / 69 * 8
                + (tile.first - lextest::PlayTileX(0)) / 66);
            if (cell < grid.size())
                grid[cell] = '.';
        }
        std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(grid, lextest::CommonThreeLetterWords());
        if (path.empty()) {
            m_sNoWord = "no common word on the grid " + grid;
            return false;
        }
        int made = m_game.LogCount("CPlayState - a word was accepted");
        // A chain left from before (a continued game keeps it) is let go first, as a player would
        // with the right button: a press on its last letter would submit it, not start the word.
        m_game.RightClick(lextest::PlayTileX(3), lextest::PlayTileY(3));
        m_game.WaitStill();
        // A drag the board did not take (it was still busy) is made again once it rests; a chain cut
        // short the first time brings a box that says so, whose OK closes it first.
        for (int i = 0; i < 3 && m_game.LogCount("CPlayState - a word was accepted") == made; i++) {
            if (m_game.TopScreen() == "MESSAGEBOX")
                m_game.Key("Return");
            m_game.Drag(path);
            m_game.Key("Return", false);
            m_game.WaitStill();
        }
        // The score flies in a moment after the word.
        if (settle)
            m_game.WaitStill();
        if (m_game.LogCount("CPlayState - a word was accepted") > made) {
            m_usedTiles.insert(m_usedTiles.end(), path.begin(), path.end());
            return true;
        }
        std::string now = m_game.Log();
        std::string since = now.substr(std::min(log.size(), now.size()));
        m_sNoWord = "dragged over the grid " + grid + " to";
        for (auto& p : path)
            m_sNoWord += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
        m_sNoWord += ", " + m_game.TopScreen() + " on top; the log meanwhile:\n"
            + (since.size() > 1500 ? since.substr(since.size() - 1500) : since);
        return false;
    }
    std::string m_sNoWord;
    size_t m_nGridAt = std::string::npos; // where in the log the grid last read stands
    std::vector<std::pair<int, int>> m_usedTiles; // the tiles of the words made on it since

    // Ends the program by an outside way (the close box, SIGTERM, a key) and checks the user folder.
    void End(const std::string& how, const std::string& where)
    {
        if (how == "SIGTERM" || how == "SIGINT" || how == "SIGHUP")
            kill(m_game.Pid(), how == "SIGTERM" ? SIGTERM : how == "SIGINT" ? SIGINT : SIGHUP);
        else if (how == "the close box")
            CloseBox();
        else
            m_game.Key(how, false);
        EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << where << ", left by " << how << ": no clean end";
        CheckFolder(where + ", left by " + how);
    }

    // What every end must leave: whole preferences with the profiles, every store saved, no
    // half-written file, no error in the log.
    void CheckFolder(const std::string& how)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &bytes)) << how << ": no preferences";
        std::string prefs(bytes.begin(), bytes.end());
        EXPECT_NE(prefs.find("\nUser0:Name="), std::string::npos) << how << ": no profile in the preferences";
        EXPECT_NE(prefs.find("\nMisc:NumUsers="), std::string::npos) << how;
        // Every line is a key and its value.
        for (size_t at = 0; at < prefs.size();) {
            size_t end = prefs.find('\n', at);
            std::string line = prefs.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? prefs.size() : end + 1;
            EXPECT_TRUE(line.empty() || (line.find(':') < line.find('=') && line.find('=') != std::string::npos))
                << how << ": a damaged line in the preferences: " << line;
        }
        EXPECT_EQ(prefs.back(), '\n') << how << ": the preferences end mid-line";
        std::error_code ec;
        for (const std::string& dir : { m_game.UserFile(""), m_game.ConfigFile("") })
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                    << how << ": a half-written file was left: " << entry.path();
        std::string log = m_game.Log();
        size_t run = log.rfind("CGameMgr::Init() - Enter");
        run = run == std::string::npos ? 0 : run;
        for (const char* line : { "\nOptions saved", "\nProfiles saved", "\nPhrases saved", "Terminating the log system" })
            EXPECT_NE(log.find(line, run), std::string::npos) << how << ": " << line;
        for (const char* bad : { "\nERROR", "failure", "\nUnable" })
            EXPECT_EQ(log.find(bad, run), std::string::npos)
                << how << ": the log says " << log.substr(log.find(bad, run), 120);
    }

    // The saved game's file, when the profile has one.
    bool HasSavedGame() const
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_game.UserFile(""), ec))
            if (entry.path().extension() == ".sav" && entry.file_size(ec) > 0)
                return true;
        return false;
    }

    // The count of bright pixels in the w x h area at (x, y) once the sign stands (it has slid in
    // and the game rests; its stars fly on).
    int SignText(int x, int y, int w, int h)
    {
        m_game.WaitStill();
        std::vector<uint8_t> shot;
        return m_game.Shot(&shot) ? BrightPixels(shot, x, y, w, h) : 0;
    }

    // The rows of the local table of the mode's high scores as the scores screen lists them
    // ("name|round|best word|score", one a line), from the title and back.
    std::string Scores()
    {
        int shown = m_game.LogCount("Scores tab ");
        if (!Open(CMD_PUSH_SCORENAME, "SCORES"))
            return "";
        m_game.WaitForLog("Scores tab ", shown + 1);
        m_game.WaitStill();
        std::string log = m_game.Log(), rows;
        for (size_t at = log.find("\nScores tab 1, row ", log.rfind("Screen SCORES opens")); at != std::string::npos;
             at = log.find("\nScores tab 1, row ", at + 1)) {
            size_t colon = log.find(": ", at);
            rows += log.substr(colon + 2, log.find('\n', colon) - colon - 2) + "\n";
        }
        Press(CMD_SCORES_MENU);
        EXPECT_TRUE(m_game.WaitForScreen("TITLE"));
        return rows;
    }

    std::string m_sDir, m_sPhrases;
    int m_nLaunches = 0;
    int m_nFullScreens = 0;
};

// One way out of a screen of the front end: press opens screen (0: it is in front already), way
// leaves it (a key, "click beside", "press N", "focus", a display switch), after is the screen in
// front then, which must take the next row's press.
struct FrontEndRow {
    int press;
    const char* screen;
    const char* way;
    const char* after;
};

const FrontEndRow kFrontEnd[] = {
    { CMD_OPTIONS, "OPTIONS", "Escape", "TITLE" },
    { CMD_OPTIONS, "OPTIONS", "press 42033", "TITLE" }, // Cancel
    { CMD_OPTIONS, "OPTIONS", "alt+Return", "OPTIONS" },
    { 0, "OPTIONS", "Return", "TITLE" },
    { CMD_TITLE_PLAY, "MODE", "Escape", "TITLE" },
    { CMD_TITLE_PLAY, "MODE", "click beside", "TITLE" },
    { CMD_TITLE_PLAY, "MODE", "F11", "MODE" },
    { 0, "MODE", "press 42033", "TITLE" }, // its close cross
    { CMD_CHANGE_PROFILE, "USERLIST", "Escape", "TITLE" },
    { CMD_CHANGE_PROFILE, "USERLIST", "press 44073", "USERNAME" }, // New
    { 0, "USERNAME", "alt+Return", "USERNAME" },
    { 0, "USERNAME", "Escape", "USERLIST" },
    { 0, "USERLIST", "press 44071", "TITLE" }, // OK
    { CMD_PUSH_SCORENAME, "SCORES", "Escape", "TITLE" },
    { CMD_PUSH_SCORENAME, "SCORES", "press 42075", "TITLE" }, // Menu
    { CMD_TITLE_CREATE, "CREATE", "press 42186", "TITLE" }, // Menu
    { 0, "TITLE", "focus", "TITLE" },
};

} // namespace

TEST_F(LeaveE2E, FrontEndScreensLeftEveryWayAndTheProgramByEveryEnd)
{
    ASSERT_TRUE(Launch());
    std::vector<uint8_t> title = m_game.Photo("leave-title");
    for (const FrontEndRow& row : kFrontEnd) {
        std::string step = std::string(row.screen) + " left by " + row.way;
        SCOPED_TRACE(step);
        if (row.press && !Open(row.press, row.screen))
            break;
        ASSERT_EQ(Calm(), row.screen);
        std::vector<uint8_t> before = m_game.Settle();
        std::string way = row.way;
        if (way == "click beside")
            m_game.Click(100, 300);
        else if (way.rfind("press ", 0) == 0)
            Press(atoi(way.c_str() + 6));
        else if (way == "focus")
            FocusAwayAndBack();
        else if (way == "alt+Return" || way == "F11")
            SwitchTwice(way);
        else
            m_game.Key(way, false);
        EXPECT_EQ(Calm(), row.after) << step;
        std::string name = "leave-" + std::string(row.screen) + "-" + way;
        for (char& c : name)
            c = c == ' ' || c == '+' ? '-' : c;
        std::vector<uint8_t> after = m_game.Photo(name);
        // A box kept up is drawn whole again; a screen come back to shows no box left over.
        // The title's sparkle and glowing buttons move; a box left over would cover far more.
        int tolerance = std::string(row.after) == "TITLE" ? 700 : 150;
        if (std::string(row.after) == row.screen) {
            EXPECT_LT(lextest::PictureDifferences(before, after), tolerance) << step << ": not as it was (" << name << ")";
        } else if (std::string(row.after) == "TITLE") {
            EXPECT_LT(lextest::PictureDifferences(title, after), tolerance)
                << step << ": the title is not clean (" << name << ")";
        }
    }
    // The ends of the program, each followed by the next launch.
    ASSERT_TRUE(Open(CMD_CHANGE_PROFILE, "USERLIST"));
    ASSERT_TRUE(Press(CMD_USERLIST_NEW));
    ASSERT_TRUE(m_game.WaitForScreen("USERNAME"));
    m_game.Type("Ann");
    End("the close box", "the new-profile box with a name typed");
    ASSERT_TRUE(Launch());
    EXPECT_EQ(m_game.Log().find("Name=Ann"), std::string::npos);
    ASSERT_TRUE(Open(CMD_OPTIONS, "OPTIONS"));
    End("ctrl+q", "the options box");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(Open(CMD_TITLE_CREATE, "CREATE"));
    m_game.WaitStill();
    m_game.Type("a big dog");
    End("SIGTERM", "the phrase creation with a phrase typed");
    ASSERT_TRUE(Launch());
    End("ctrl+q", "the title");
    ASSERT_TRUE(Launch());
    m_game.Photo("leave-title-last");
}

// A Classic game left mid-level by every end: each next launch offers it and resumes it with the
// figures it had, a word's score still flying to its display counted as arrived.
TEST_F(LeaveE2E, ClassicLeftMidLevelByEveryEndResumesWhereItWas)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    struct Row {
        const char* where;
        const char* how;
    };
    const Row rows[] = {
        { "a chain of two letters", "the close box" },
        { "the guess field with letters typed", "SIGTERM" },
        { "the in-game menu", "ctrl+q" },
        { "the quit box, the display switched", "the close box" },
        { "the how-to-play pages", "SIGTERM" },
        { "the guess box opened as a word's score flies", "ctrl+q" },
        { "the in-game menu", "SIGHUP" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        Figures had = Now();
        std::string where = row.where;
        if (where == "a chain of two letters") {
            m_game.Click(452, 240);
            m_game.Click(518, 240);
            m_game.PhotoNow("leave-classic-chain");
        } else if (where == "the guess field with letters typed") {
            Press(GCMD_GUESS);
            EXPECT_TRUE(m_game.WaitForScreen("GUESS"));
            m_game.Type("the c");
            m_game.Photo("leave-classic-guess");
        } else if (where == "the in-game menu") {
            Open(CMD_PLAY_MENU, "MENU");
            m_game.Photo("leave-classic-menu");
        } else if (where == "the quit box, the display switched") {
            Open(CMD_PLAY_QUIT_DIALOG, "QUIT");
            std::vector<uint8_t> before = m_game.Settle();
            SwitchTwice("alt+Return");
            EXPECT_EQ(Calm(), "QUIT");
            std::vector<uint8_t> after = m_game.Photo("leave-classic-quit-switched");
            EXPECT_LT(lextest::PictureDifferences(before, after), 150) << "the quit box is not as it was";
        } else if (where == "the guess box opened as a word's score flies") {
            ASSERT_TRUE(MakeWord(false)) << "no word made: " << m_sNoWord;
            had = Now();
            Open(GCMD_GUESS, "GUESS");
            m_game.PhotoNow("leave-classic-guess-score-flying");
        } else {
            Open(CMD_HELP, "GAMEPLAY");
            FocusAwayAndBack();
            m_game.Photo("leave-classic-pages-refocused");
            EXPECT_EQ(m_game.TopScreen(), "GAMEPLAY");
        }
        End(row.how, row.where);
        EXPECT_TRUE(HasSavedGame()) << row.where << ": the game was not saved";
        ASSERT_TRUE(Launch());
        Figures resumed;
        ASSERT_TRUE(Continue(&resumed)) << row.where << ": the game is not offered again";
        EXPECT_EQ(Text(resumed), Text(had)) << row.where << ": the game did not resume where it was";
        m_game.Photo(std::string("leave-classic-resumed-") + std::to_string(m_nLaunches));
    }
}

// The signs of a Classic game: the level-end sign keeps its figures through a display switch and a
// lost focus, and the game left on it is offered again; a finished game's score is kept when the
// program ends on the game-over sign or in the box that asks the name.
TEST_F(LeaveE2E, ClassicSignsKeepTheirTextAndAFinishedGameItsScore)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    Figures played = Now();
    // The right guess: the level-end sign with its figures in the panel at (430..850, 362..534).
    Press(GCMD_GUESS);
    ASSERT_TRUE(m_game.WaitForScreen("GUESS"));
    m_game.Type(kPhrase);
    m_game.Key("Return", false);
    ASSERT_TRUE(m_game.WaitForLog("bonus points"));
    m_game.WaitStill("bonus points");
    int shown = SignText(652, 362, 200, 172);
    m_game.PhotoNow("leave-levelend");
    EXPECT_GT(shown, 100) << "the level-end sign shows no figures";
    for (const char* way : { "alt+Return", "F11", "focus" }) {
        if (std::string(way) == "focus")
            FocusAwayAndBack();
        else
            SwitchTwice(way);
        int now = SignText(652, 362, 200, 172);
        m_game.PhotoNow(std::string("leave-levelend-") + way);
        EXPECT_GT(now * 2, shown) << "the level-end sign lost its figures after " << way;
    }
    // The sign shows the level won with its bonus counted.
    Figures won = Now();
    EXPECT_EQ(won.level, played.level);
    EXPECT_GT(won.score, played.score) << "no bonus was counted";
    End("SIGTERM", "the level-end sign");
    Figures kept;
    EXPECT_TRUE(Last("the game is kept as left", &kept)) << "the game was not kept as the sign showed it";
    ASSERT_TRUE(Launch());
    Figures resumed;
    // It comes back finished: the next level, set up as the sign's leaving would, with the score won
    // (the turns are the new level's).
    int stands = m_game.LogCount("CPlayState - the level stands");
    ASSERT_TRUE(Continue(&resumed)) << "the game left on the level-end sign is not offered again";
    EXPECT_EQ(resumed.level, played.level + 1);
    EXPECT_EQ(resumed.score, won.score);
    EXPECT_EQ(resumed.tokens, won.tokens);
    EXPECT_EQ(kept.level, resumed.level);
    EXPECT_EQ(kept.score, resumed.score);
    EXPECT_TRUE(m_game.WaitForLog("CPlayState - the level stands", stands + 1)) << "the next level did not stand";
    EXPECT_EQ(Calm(), "PLAY");
    m_game.Photo("leave-levelend-resumed");

    // Ended from the menu: the game-over sign, left by the close box; its score is in the table.
    Open(CMD_PLAY_MENU, "MENU");
    Press(CMD_MENU_ENDGAME);
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    Press(MB_YES);
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is over"));
    Figures over = Now();
    m_game.WaitStill("CPlayState - the game is over"); // the sign has slid in
    // The reason on the sign stands at (493..807, 538..590).
    int reason = SignText(493, 538, 314, 52);
    SwitchTwice("alt+Return");
    EXPECT_GT(SignText(493, 538, 314, 52) * 2, reason) << "the game-over sign lost its reason";
    m_game.PhotoNow("leave-gameover-switched");
    End("the close box", "the game-over sign");
    EXPECT_FALSE(HasSavedGame()) << "a finished game is still saved";
    ASSERT_TRUE(Launch());
    std::string rows = Scores();
    EXPECT_NE(rows.find("|" + Commas(over.score) + "\n"), std::string::npos)
        << "the score of the game left on its game-over sign is not in the table:\n" << rows;

    // A second game, ended again, left in the box that asks for the name with a name of its own
    // typed: the score goes in under that name.
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    Open(CMD_PLAY_MENU, "MENU");
    Press(CMD_MENU_ENDGAME);
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    Press(MB_YES);
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is over", 2));
    Figures second = Now();
    m_game.WaitStill("CPlayState - the game is over");
    for (int i = 0; i < 20 && m_game.TopScreen() != "SCORENAME"; i++) {
        m_game.Click(650, 500);
        m_game.WaitStill();
    }
    ASSERT_EQ(m_game.TopScreen(), "SCORENAME");
    for (int i = 0; i < 12; i++)
        m_game.Key("BackSpace", false);
    m_game.Type("Leaver");
    SwitchTwice("alt+Return");
    m_game.Photo("leave-scorename-switched");
    End("the close box", "the box that asks the name");
    ASSERT_TRUE(Launch());
    rows = Scores();
    EXPECT_NE(rows.find("Leaver|" + std::to_string(second.level) + "|"), std::string::npos)
        << "the score of the game left in the name box is not in the table under the name typed:\n" << rows;
    EXPECT_NE(rows.find("|" + Commas(second.score) + "\n"), std::string::npos) << rows;
    EXPECT_TRUE(m_game.WaitForScreen("TITLE"));
}

// A Strategy game left with the vowel box up, and by the close box in the middle of the level: the
// next launch resumes it with its tokens.
TEST_F(LeaveE2E, StrategyLeftWithTheVowelBoxUpResumesWithItsTokens)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_STRATEGY));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    Figures had = Now();
    Open(GCMD_BUY_VOWEL, "VOWEL");
    FocusAwayAndBack();
    EXPECT_EQ(m_game.TopScreen(), "VOWEL");
    m_game.Photo("leave-strategy-vowel");
    End("the close box", "the vowel box");
    ASSERT_TRUE(Launch());
    Figures resumed;
    ASSERT_TRUE(Continue(&resumed)) << "the Strategy game is not offered again";
    EXPECT_EQ(Text(resumed), Text(had));
    End("SIGTERM", "the Strategy board");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(Continue(&resumed)) << "the Strategy game is not offered again";
    EXPECT_EQ(Text(resumed), Text(had));
}

// The play screen is at rest only once it shows what the player is to read: a word's score has
// reached the meter, and a game left by the quit box's way to the title and continued has rolled
// its counters to the figures it was left with (they roll up from nought as it opens).
TEST_F(LeaveE2E, QuitToTheTitleAndContinuedRestsOnlyWithItsFiguresShown)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the counters (scripts/setup)";
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    int made = m_game.LogCount("CPlayState - a word was accepted");
    ASSERT_TRUE(MakeWord(false)) << "no word made: " << m_sNoWord;
    ASSERT_TRUE(m_game.WaitStill("CPlayState - a word was accepted"));
    std::string log = m_game.Log();
    size_t word = log.rfind("CPlayState - a word was accepted");
    ASSERT_EQ(m_game.LogCount("CPlayState - a word was accepted"), made + 1);
    size_t rest = log.find("\nStill frame", word);
    size_t meter = log.find("\nCommand " + std::to_string(CMD_POINTS_AT_METER) + " ", word);
    EXPECT_LT(meter, rest) << "the screen rested with the word's score still on its way to the meter";
    Figures left = Now();

    Open(CMD_PLAY_QUIT_DIALOG, "QUIT");
    Press(CMD_QUIT_TO_TITLE);
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    Figures resumed;
    ASSERT_TRUE(Continue(&resumed)) << "the game left to the title is not offered again";
    EXPECT_EQ(resumed, left) << Text(resumed) << " against " << Text(left);
    std::vector<uint8_t> shot;
    ASSERT_TRUE(m_game.Shot(&shot));
    m_game.PhotoNow("leave-quit-to-title-continued");
    // The score's seven digits and the turns' two, light on dark.
    auto digits = [&](int x, int y, int w, int h) {
        std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, x, y, w, h, true, m_sDir), only;
        for (char c : read)
            if (isdigit((unsigned char)c))
                only += c;
        return only;
    };
    char score[16], turns[8];
    snprintf(score, sizeof score, "%07d", left.score);
    snprintf(turns, sizeof turns, "%02d", left.turns);
    EXPECT_EQ(digits(38, 264, 324, 52), score) << "the score counter at rest";
    EXPECT_EQ(digits(250, 592, 110, 52), turns) << "the turns counter at rest";
}

// The program killed outright (no chance to save on its way out): after a stretch of play it
// continues with what the game wrote then, and after a level's end from the next level with the
// level's points. The interval between the writes in play is cut to 3 s for the test.
TEST_F(LeaveE2E, KilledAfterPlayAndAfterALevelsEndContinuesWhatWasWritten)
{
    setenv("LEXITROPE2_SAVE_INTERVAL_MS", "3000", 1);
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    int written = m_game.LogCount("CPlayState - the game is saved in play");
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    // The first write may come before the word's points have landed; one of the next holds them.
    Figures inPlay;
    for (int i = 1; i <= 3 && inPlay.score <= 0; i++) {
        ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is saved in play", written + i))
            << "nothing was written in play";
        ASSERT_TRUE(Last("the game is saved in play", &inPlay));
        if (inPlay.score <= 0)
            m_game.Click(452, 240); // something done, for the next write
    }
    EXPECT_GT(inPlay.score, 0) << "the word's points were not written";
    // What a write costs the frame it is made in, for the record.
    const std::string log = m_game.Log(), saved = "CPlayState - the game is saved in play in ";
    for (size_t at = log.find(saved); at != std::string::npos; at = log.find(saved, at + 1))
        printf("a save in play took %d ms\n", atoi(log.c_str() + at + saved.size()));
    m_game.Stop(SIGKILL);
    // The profile's count of games, changed when this one started, was written with the screen.
    std::vector<uint8_t> prefs;
    EXPECT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &prefs));
    EXPECT_NE(std::string(prefs.begin(), prefs.end()).find("\nUser0:NumPlays=1\n"), std::string::npos)
        << "the profile's change was lost";
    ASSERT_TRUE(Launch());
    Figures resumed;
    ASSERT_TRUE(Continue(&resumed)) << "the game killed in play is not offered again";
    EXPECT_EQ(Text(resumed), Text(inPlay)) << "the game killed in play did not continue as written";

    // The right guess; the level-end sign writes the game once it has given its bonus.
    Press(GCMD_GUESS);
    ASSERT_TRUE(m_game.WaitForScreen("GUESS"));
    m_game.Type(kPhrase);
    m_game.Key("Return", false);
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is saved at the level's end")) << "nothing was written at the level's end";
    Figures atEnd;
    ASSERT_TRUE(Last("the game is saved at the level's end", &atEnd));
    EXPECT_EQ(atEnd.level, inPlay.level);
    EXPECT_GT(atEnd.score, inPlay.score) << "the level's bonus was not written";
    m_game.PhotoNow("killed-levelend");
    m_game.Stop(SIGKILL);
    ASSERT_TRUE(Launch());
    int stands = m_game.LogCount("CPlayState - the level stands");
    ASSERT_TRUE(Continue(&resumed)) << "the game killed on the level-end sign is not offered again";
    EXPECT_EQ(resumed.level, atEnd.level + 1) << "the game does not go on from the next level";
    EXPECT_EQ(resumed.score, atEnd.score);
    EXPECT_TRUE(m_game.WaitForLog("CPlayState - the level stands", stands + 1)) << "the next level did not stand";
    unsetenv("LEXITROPE2_SAVE_INTERVAL_MS");
}

// A finished game killed while the box asks for its name: the next launch has the score in the table,
// under the name the box offered, once.
TEST_F(LeaveE2E, KilledWhileTheNameBoxWaitsKeepsTheScore)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    Open(CMD_PLAY_MENU, "MENU");
    Press(CMD_MENU_ENDGAME);
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    Press(MB_YES);
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the game is over"));
    Figures over = Now();
    ASSERT_GT(over.score, 0);
    m_game.WaitStill("CPlayState - the game is over"); // the sign has slid in
    for (int i = 0; i < 20 && m_game.TopScreen() != "SCORENAME"; i++) {
        m_game.Click(650, 500);
        m_game.WaitStill();
    }
    ASSERT_EQ(m_game.TopScreen(), "SCORENAME");
    ASSERT_TRUE(m_game.WaitForLog("CScoreNameState - the score is kept under the name offered while the box waits"));
    m_game.Stop(SIGKILL);
    ASSERT_TRUE(Launch());
    std::string rows = Scores(), score = "|" + Commas(over.score) + "\n";
    size_t at = rows.find(score);
    EXPECT_NE(at, std::string::npos) << "the score of the game killed in the name box is lost:\n" << rows;
    EXPECT_EQ(rows.find(score, at + 1), std::string::npos) << "the score is in the table twice:\n" << rows;
}

// The display going away while the game cannot be saved (a folder stands in the saved game's place):
// the game still ends cleanly, and what it says on the way out is that the save failed, not that the
// game is saved.
TEST_F(LeaveE2E, TheDisplayLostWithTheGameUnsaveableSaysItIsNotSaved)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &bytes));
    std::string prefs(bytes.begin(), bytes.end());
    size_t guid = prefs.find("\nMisc:DefaultUserGuid=");
    ASSERT_NE(guid, std::string::npos) << "no player in the preferences";
    guid += strlen("\nMisc:DefaultUserGuid=");
    std::string save = m_game.UserFile("Lexitrope2_" + prefs.substr(guid, prefs.find('\n', guid) - guid) + ".sav");
    std::error_code ec;
    std::filesystem::remove(save, ec);
    ASSERT_TRUE(std::filesystem::create_directory(save, ec)) << save;
    m_x.Stop();
    EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << "no clean end: " << m_game.Output();
    std::string out = m_game.Output();
    EXPECT_NE(out.find("the display went away"), std::string::npos) << out;
    EXPECT_NE(out.find(save + " is unchanged"), std::string::npos) << "the failed save is not told:\n" << out;
    EXPECT_EQ(out.find("is saved"), std::string::npos) << "the game says it is saved:\n" << out;
    std::filesystem::remove(save, ec);
}

// The display going away (the X server ends with the session), alone and just after SIGTERM, and
// the window destroyed by another client: the game ends once, with a clean status and no sanitizer
// report, and the game under way is saved and continues on the next launch.
TEST_F(LeaveE2E, TheDisplayLostEndsTheGameCleanlyWithItsGameSaved)
{
    enum { kLost, kLostAfterTerm, kWindowDestroyed };
    for (int way : { kLost, kLostAfterTerm, kWindowDestroyed }) {
        SCOPED_TRACE(way == kLost ? "the display lost"
                : way == kLostAfterTerm ? "the display lost after SIGTERM"
                                        : "the window destroyed from outside");
        ASSERT_TRUE(Launch());
        Figures had;
        if (way == kLostAfterTerm) {
            ASSERT_TRUE(Continue(&had)) << "the game is not offered again";
            kill(m_game.Pid(), SIGTERM);
        } else {
            if (way == kLost)
                ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
            else
                ASSERT_TRUE(Continue(&had)) << "the game is not offered again";
            ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
            had = Now();
        }
        if (way == kWindowDestroyed)
            ASSERT_TRUE(m_game.DestroyWindow());
        else
            m_x.Stop();
        EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << "no clean end: " << m_game.Output();
        EXPECT_EQ(m_game.SanitizerReports(), "");
        if (way == kLost) {
            EXPECT_NE(m_game.Output().find("the display went away"), std::string::npos) << m_game.Output();
        }
        EXPECT_TRUE(HasSavedGame()) << "the game was not saved";
        if (way != kWindowDestroyed) {
            ASSERT_TRUE(m_x.Start(1280, 1024)) << m_x.Error();
            m_x.UseInThisProcess();
        }
        ASSERT_TRUE(Launch());
        Figures resumed;
        ASSERT_TRUE(Continue(&resumed)) << "the game is not offered again";
        EXPECT_EQ(Text(resumed), Text(had));
        m_game.Stop(SIGTERM);
    }
    // And at rest on the title, where the game asks little of the display.
    ASSERT_TRUE(Launch());
    m_game.Settle();
    ASSERT_TRUE(m_game.DestroyWindow());
    EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << "the game outlived its window: " << m_game.Output();
    EXPECT_EQ(m_game.SanitizerReports(), "");
}

// The game's connection to its display failing under a write (the server gone while the game sends
// it a frame): a write to a connection that no longer takes any is met with SIGPIPE, whose default
// ends the program on the spot with nothing saved. The game ignores it, sees its write fail, and ends
// as on the display's loss: a clean status, its game saved and offered again.
TEST_F(LeaveE2E, TheDisplayCutUnderAWriteEndsTheGameWithItsGameSaved)
{
    lextest::XLink link;
    ASSERT_TRUE(link.Start(m_x)) << link.Error();
    m_game.SetGameDisplay(link.Display());
    ASSERT_TRUE(Launch());
    std::string status = lextest::ReadText("/proc/" + std::to_string(m_game.Pid()) + "/status");
    size_t ignored = status.find("\nSigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << status;
    unsigned long long mask = strtoull(status.c_str() + ignored + strlen("\nSigIgn:\t"), nullptr, 16);
    EXPECT_TRUE(mask & (1ULL << (SIGPIPE - 1))) << "the game does not ignore SIGPIPE: " << status.substr(ignored, 27);
    ASSERT_TRUE(NewGame(CMD_MODE_CLASSIC));
    ASSERT_TRUE(MakeWord()) << "no word made: " << m_sNoWord;
    Figures had = Now();
    link.Cut();
    // The game writes to its display when it next draws, which at rest it does not (a tip's sign
    // may stand over the board, deaf to the pointer): Escape opens and closes the menu, each time
    // drawing, until the game has ended.
    uint32_t cut = host::ClockMs();
    while (m_game.Running() && host::ClockMs() - cut < lextest::kPatienceMs) {
        // Straight to the window with the focus (the game's, from the play before): the window may
        // go at any moment now, and a failed key is no fault.
        lextest::RunTool({ "xdotool", "key", "Escape" });
        host::ClockSleep(500);
    }
    EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0)
        << "no clean end (ended by a signal, or still running): " << m_game.Output();
    EXPECT_EQ(m_game.SanitizerReports(), "");
    EXPECT_NE(m_game.Output().find("the display went away"), std::string::npos) << m_game.Output();
    EXPECT_TRUE(HasSavedGame()) << "the game was not saved";
    link.Stop();
    m_game.SetGameDisplay("");
    ASSERT_TRUE(Launch());
    Figures resumed;
    ASSERT_TRUE(Continue(&resumed)) << "the game is not offered again";
    EXPECT_EQ(Text(resumed), Text(had));
}
