// The screen walk: the sanitized game under a private X server, driven as a player would, opens
// every screen and box of its screen table that a player can reach and presses every control on
// each at least once, finding the controls through the game's own trace of what it shows (never by
// their pictures). Each area of the game is a test of its own, so they run side by side. After
// every way out of the program (a button, Escape, the close box, Ctrl+Q, SIGTERM) the user folder
// holds the preferences and the profiles, and a game under way is offered again at the next start.
// A screen or control the walk did not reach fails it, and so does any sanitizer report.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/StateMgr.h"
#include "std/HostClock.h"
#include "e2e/OnePhraseDatabase.h"
#include "support/GameUnderX.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using Control = lextest::GameUnderX::Control;

const char kPhrase[] = "the cat naps";
// The phrase service refuses every request unless it and the game share these.
const char kGetPassword[] = "walk-get";
const char kSubmitPassword[] = "walk-submit";

// Which area's walk opens each screen of the table. A screen added to the table without a row here
// or in kUnreached fails ScreenWalkCoverage.
const std::map<std::string, std::string> kAreaOf = {
    { "LOGO", "FrontEnd" },
    { "LOADING", "FrontEnd" },
    { "TITLE", "FrontEnd" },
    { "OPTIONS", "FrontEnd" },
    { "SCORES", "FrontEnd" },
    { "USERLIST", "FrontEnd" },
    { "USERNAME", "FrontEnd" },
    { "CREATE", "FrontEnd" },
    { "MESSAGEBOX", "FrontEnd" },
    { "MODE", "Classic" },
    { "PLAY", "Classic" },
    { "GAMEPLAY", "Classic" },
    { "MENU", "Classic" },
    { "GUESS", "Classic" },
    { "QUIT", "Classic" },
    { "SCORENAME", "Classic" },
    { "VOWEL", "Strategy" },
    { "WORKINGSENDRECOVERYEMAIL", "OnlineWithAServer" },
    { "WORKINGGENERATEQORID", "PartyWithoutAServer" },
    { "JOIN", "OnlineWithAServer" },
    { "DOWNLOAD", "OnlineWithAServer" },
    { "GAMECODE", "OnlineWithAServer" },
    { "ADDEMAIL", "OnlineWithAServer" },
    { "GETSTATS", "OnlineWithAServer" },
    { "WORKINGADDEMAIL", "OnlineWithAServer" },
    { "WORKINGGETSTATS", "OnlineWithAServer" },
    { "WORKINGJOINGAME", "OnlineWithAServer" },
};

// Screens of the table a player of this build does not meet, and why.
const std::map<std::string, const char*> kUnreached = {
    { "SELECT", "named in the table, never made" },
    { "LOGO2", "the second splash is off in the shipped build settings" },
    { "EMAILCAPTURE", "the newsletter box is off in the shipped build settings" },
    { "TELLFRIEND", "the tell-a-friend button is off in the shipped build settings" },
    { "WORKINGTELLAFRIEND", "the tell-a-friend button is off in the shipped build settings" },
    { "NOCOMM", "no screen opens it" },
    { "POPUPTIP", "nothing posts the command that shows a tip as a dialog; tips show as signs" },
    { "NETCHECK", "the more-games button is off in the shipped build settings" },
    { "NONET", "the more-games button is off in the shipped build settings" },
};

// A screen's name without the controls that tell its boxes apart ("MESSAGEBOX 42036,42037").
std::string Base(const std::string& name) { return name.substr(0, name.find(' ')); }

bool InArea(const std::string& screen, const std::string& area)
{
    auto it = kAreaOf.find(Base(screen));
    return it != kAreaOf.end() && it->second == area;
}

std::string Key(const Control& c) { return std::to_string(c.left) + "," + std::to_string(c.top); }

// The walk of one area: what it reached, how it gets back to a screen, and its checks.
class ScreenWalk : public lextest::GameWindowTest {
protected:
    ScreenWalk() : GameWindowTest("walk") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_sDir = lextest::MakeTempDir("lexwalk");
        m_sPhrases = m_sDir + "/one-phrase.dat";
        ASSERT_TRUE(lextest::WriteOnePhraseDatabase(m_sPhrases, "ANIMALS", kPhrase));
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }

    bool Start()
    {
        bool ok = m_game.StartToTitle(LEX_GAME_EXE, m_sData.empty() ? LEX_DATA_DIR : m_sData,
            { "Misc:DisableWorldRecords=1", m_bOfferDownload ? "Content:NeverDownload=0" : "Content:NeverDownload=1" },
            { "--phrases", m_sPhrases, "--seed", "5" });
        if (ok) {
            m_visited.insert("LOGO");
            ok = m_game.WaitForScreen("TITLE");
        }
        Note();
        return ok;
    }

    // The screen in front; the message boxes, which share one screen, are told apart by their
    // commands, so that each has a route and presses of its own. Empty commands while the trace of
    // its controls has not come yet.
    std::string Front(std::vector<Control>* shown = nullptr) const
    {
        std::string top = m_game.TopScreen();
        std::vector<Control> controls;
        std::string log = m_game.Log();
        size_t at = log.rfind("Controls on ");
        // The trace names the screen it was written on; a stale one says nothing of this screen.
        if (!top.empty() && at != std::string::npos && log.compare(at + 12, top.size() + 1, top + ":") == 0)
            controls = m_game.Controls();
        if (shown)
            *shown = controls;
        if (top != "MESSAGEBOX")
            return top;
        std::vector<int> ids;
        for (const Control& c : controls)
            ids.push_back(c.id);
        std::sort(ids.begin(), ids.end());
        std::string name = top;
        for (size_t i = 0; i < ids.size(); i++)
            name += (i ? "," : " ") + std::to_string(ids[i]);
        return name;
    }

    // Whether the game's last trace of its controls was written for the screen in front: a screen's
    // line of opening or closing comes a frame before the trace of what the screen in front shows.
    bool Traced() const
    {
        std::string top = m_game.TopScreen(), log = m_game.Log();
        size_t at = log.rfind("Controls on ");
        return !top.empty() && at != std::string::npos && log.compare(at + 12, top.size() + 1, top + ":") == 0;
    }

    // Waits until the trace of the controls is the front screen's (the patience guards against a
    // hang); false when it never came or the program ended first.
    bool WaitTraced()
    {
        for (uint32_t start = host::ClockMs(); host::ClockMs() - start < lextest::kPatienceMs;) {
            if (Traced())
                return true;
            if (!m_game.Running() || m_game.Ending())
                return false;
            host::ClockSleep(50);
        }
        return false;
    }

    // The controls on the front screen, once the game has traced them.
    std::vector<Control> FrontControls()
    {
        return WaitTraced() ? m_game.Controls() : std::vector<Control>();
    }

    // Keeps the front screen and its controls in the record.
    std::string Note()
    {
        std::vector<Control> fresh;
        // A screen just opened may not have traced its controls yet.
        WaitTraced();
        std::string name = Front(&fresh);
        std::string top = Base(name);
        if (top.empty())
            return top;
        m_visited.insert(top);
        m_visited.insert(name);
        std::vector<std::string> open = m_game.OpenScreens();
        std::string log0 = m_game.Log();
        size_t play = log0.rfind("Screen PLAY opens");
        m_bGameUnderWay = std::find(open.begin(), open.end(), "PLAY") != open.end() && play != std::string::npos
            && log0.find("CPlayState - the game is over", play) == std::string::npos
            && (log0.find("CPlayState - the level stands", play) != std::string::npos
                || log0.find("CPlayState - a saved game was continued", play) != std::string::npos);
        std::vector<Control> controls = m_game.Controls();
        if (top == "MODE" && m_bCheckContinue) {
            bool offered = false;
            for (const Control& c : controls)
                offered = offered || c.id == CMD_MODE_CONTINUE;
            EXPECT_TRUE(offered) << "the mode dialog does not offer to continue the saved game";
            m_bCheckContinue = false;
        }
        // A control left to another step counts as left wherever the layout puts it.
        for (const Control& c : fresh)
            if (!c.disabled) {
                m_seen[name].insert(Key(c));
                if (m_skipIds[name].count(c.id))
                    m_skipped[name].insert(Key(c));
            }
        return name;
    }

    // After the program ended on its own: the user folder holds what it must; then it starts again.
    void Ended(const std::string& how)
    {
        int rc = m_game.WaitExit(lextest::kPatienceMs);
        EXPECT_EQ(rc, 0) << "the game did not end cleanly after " << how;
        m_exits.insert(how);
        CheckFolder(how);
        m_nRestarts++;
        ASSERT_TRUE(Start()) << "after " << how;
    }

    void CheckFolder(const std::string& how)
    {
        std::string prefs;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &bytes)) << how << ": no preferences";
        prefs.assign(bytes.begin(), bytes.end());
        EXPECT_NE(prefs.find("User0:"), std::string::npos) << how << ": no profile in the preferences";
        std::string log = m_game.Log();
        size_t run = log.rfind("CGameMgr::Init() - Enter");
        for (const char* line : { "Options saved", "Profiles saved" })
            EXPECT_NE(log.find(line, run == std::string::npos ? 0 : run), std::string::npos) << how << ": " << line;
        if (m_bGameUnderWay) {
            EXPECT_TRUE(HasSavedGame()) << how << ": the game under way was not saved";
            m_bCheckContinue = true;
        }
        m_bGameUnderWay = false;
    }

    bool HasSavedGame() const
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_game.UserFile(""), ec))
            if (entry.path().extension() == ".sav" && entry.file_size(ec) > 0)
                return true;
        return false;
    }

    // Ends the program by an outside way and checks what it left.
    void EndBy(const std::string& how)
    {
        if (how == "SIGTERM")
            kill(m_game.Pid(), SIGTERM);
        else if (how == "the close box")
            CloseBox();
        else
            m_game.Key(how, false);
        Ended(how);
    }

    // What a window manager sends when the close box is clicked.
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

    // Waits until the game has come to rest after the last input (a press may open, close or
    // replace several screens); a box still working on its own is waited out by the caller.
    void Calm() { m_game.WaitStill(); }

    // Presses the control at key on the front screen; false when it is not on show or the game
    // took no command from it. A click that lands during a screen's opening is dropped, so it is
    // clicked again, at most three times.
    bool Press(const std::string& key)
    {
        std::string top = Front();
        for (const Control& c : FrontControls())
            if (Key(c) == key) {
                m_tries[top + " " + key]++;
                std::string command = "\nCommand " + std::to_string(c.id) + " ";
                bool took = false;
                // Clicked again only on the screen it was meant for: one gone by itself in the
                // meantime leaves another's control under the pointer.
                for (int i = 0; i < 3 && !took && (i == 0 || Front() == top); i++) {
                    int before = m_game.LogCount(command), screens = m_game.LogCount("\nScreen ");
                    m_game.Click(c.X(), c.Y());
                    // The game has taken the click and answered it once it rests after it.
                    m_game.WaitStill();
                    // A control without a command of its own (a list, a text entry) shows only in
                    // what it changes.
                    took = !m_game.Running() || m_game.Ending() || m_game.LogCount(command) > before
                        || (c.id == 0 && m_game.LogCount("\nScreen ") > screens);
                }
                if (took || c.id == 0 || m_tries[top + " " + key] >= 3)
                    m_pressed[top].insert(key);
                Calm();
                return took;
            }
        return false;
    }

    // Presses the control that posts command on the front screen.
    bool PressCommand(int command)
    {
        for (const Control& c : FrontControls())
            if (c.id == command)
                return Press(Key(c));
        return false;
    }

    // A step of a way to a screen: on screen, act takes the player one screen nearer.
    struct Step {
        std::string screen;
        std::function<void()> act;
    };

    // The walk's own bound, inside the window tests' time limit, so that a walk too slow for its
    // machine still says what it reached and missed.
    bool OutOfTime()
    {
        const char* budget = getenv("LEX_WALK_SECONDS");
        uint32_t limit = (budget && *budget ? (uint32_t)atoi(budget) : 480) * 1000;
        if (host::ClockMs() - m_nBegin < limit)
            return false;
        if (!m_bOutOfTime)
            ADD_FAILURE() << "the walk ran out of its " << limit / 1000 << " s";
        m_bOutOfTime = true;
        return true;
    }

    // Follows route until its last screen is in front; a screen off the route is left by Escape.
    bool Reach(const std::vector<Step>& route, const std::string& target)
    {
        for (int i = 0; i < 16; i++) {
            if (OutOfTime())
                return false;
            if (!m_game.Running() || m_game.Ending())
                Ended("a control");
            std::string top = Note();
            if (top == "PLAY" && GameOver()) {
                // The game-over sign stands until it is clicked; the game goes on to the scores.
                m_visited.insert("the game-over sign");
                m_game.Click(650, 500);
                Calm();
                continue;
            }
            // A box's plain name is any box of that screen.
            if (top == target || Base(top) == target)
                return true;
            bool acted = false;
            for (const Step& s : route)
                if (s.screen == top || s.screen == Base(top)) {
                    s.act();
                    acted = true;
                    break;
                }
            if (!acted && (top.compare(0, 7, "WORKING") == 0 || top == "LOADING" || top == "NETCHECK" || top == "MESSAGEBOX")) {
                // A box that works on its own closes by itself (the patience guards against a hang).
                for (uint32_t start = host::ClockMs();
                     m_game.TopScreen() == Base(top) && m_game.Running() && host::ClockMs() - start < lextest::kPatienceMs;)
                    host::ClockSleep(100);
                continue;
            }
            // A box off the route is answered No, Cancel or OK, the way it closes with nothing done.
            if (!acted && Base(top) == "MESSAGEBOX")
                for (int answer : { MB_NO, MB_CANCEL, MB_OK })
                    if (!acted && PressCommand(answer)) {
                        acted = true;
                        m_exits.insert("an answer on " + top);
                    }
            if (!acted) {
                m_game.Key("Escape", false);
                m_exits.insert("Escape on " + top);
            }
            Calm();
        }
        if (OutOfTime())
            return false;
        ADD_FAILURE() << "could not get to " << target << " (in front: " << m_game.TopScreen() << ")";
        return false;
    }

    // Presses every control of target once, coming back by route after each; screens a press opens
    // are noted, and their routes kept for a walk of their own. skip: controls left to a later step
    // of the walk (one that ends the game, say).
    void PressAll(const std::vector<Step>& route, const std::string& target, const std::set<int>& skip = {},
        const std::function<void()>& arrive = {})
    {
        for (int round = 0; round < 40; round++) {
            if (!Reach(route, target))
                return;
            if (arrive)
                arrive();
            // The box in front, by its own name when target names only its screen.
            std::string here = Note();
            m_skipIds[here].insert(skip.begin(), skip.end());
            const Control* next = nullptr;
            std::vector<Control> controls = m_game.Controls();
            for (const Control& c : controls)
                if (!c.disabled && skip.count(c.id))
                    m_skipped[here].insert(Key(c));
            for (const Control& c : controls)
                if (!c.disabled && !skip.count(c.id) && !m_pressed[here].count(Key(c))) {
                    next = &c;
                    break;
                }
            if (!next)
                return;
            std::string key = Key(*next);
            int command = next->id;
            bool took = Press(key);
            if (!m_game.Running() || m_game.Ending()) {
                Ended("a control");
                continue;
            }
            std::string now = Note();
            if (took && now != here && !m_routes.count(now)) {
                std::vector<Step> to = route;
                to.push_back({ here, [this, command] { PressCommand(command); } });
                m_routes[now] = to;
            }
        }
    }

    // Presses the buttons of every box of screen that a press opened (pressing one may open another).
    void PressBoxes(const std::string& screen)
    {
        std::set<std::string> done;
        for (bool more = true; more;) {
            more = false;
            std::vector<std::string> names;
            for (const auto& r : m_routes) {
                // A box whose buttons were all pressed on the way needs no walk of its own.
                bool left = m_seen[r.first].empty();
                for (const std::string& k : m_seen[r.first])
                    left = left || !m_pressed[r.first].count(k);
                if (Base(r.first) == screen && !done.count(r.first) && left)
                    names.push_back(r.first);
            }
            for (const std::string& name : names) {
                done.insert(name);
                more = true;
                if (OutOfTime())
                    return;
                PressAll(m_routes[name], name);
            }
        }
    }

    // The way to a screen a press opened on the walk.
    const std::vector<Step>& RouteTo(const std::string& screen)
    {
        static const std::vector<Step> none;
        auto it = m_routes.find(screen);
        EXPECT_NE(it, m_routes.end()) << "no press opened " << screen;
        return it == m_routes.end() ? none : it->second;
    }

    // The list of what the walk saw, and its checks: every screen of the area reached, every
    // control seen on a screen of the area pressed.
    void Report(const std::string& area)
    {
        // The game's log beside the build, for a look at a walk that failed.
        lextest::WriteFile(std::string(LEX_BINARY_DIR) + "/walk-" + area + ".log", m_game.Log());
        // Screens that open and close on their own (the loading screen, the working boxes) are
        // seen in the log.
        std::string log = m_game.Log();
        for (size_t at = log.find("Screen "); at != std::string::npos; at = log.find("Screen ", at + 1)) {
            size_t end = log.find(" opens\n", at);
            if (end != std::string::npos && log.find('\n', at) > end)
                m_visited.insert(log.substr(at + 7, end - at - 7));
        }
        printf("Screen walk, %s: %d restarts; left by: ", area.c_str(), m_nRestarts);
        for (const std::string& e : m_exits)
            printf("[%s] ", e.c_str());
        printf("\n");
        for (const std::string& s : m_visited) {
            printf("  %s%s:", s.c_str(), InArea(s, area) ? "" : " (another area's)");
            for (const std::string& k : m_pressed[s])
                printf(" %s", k.c_str());
            printf("\n");
        }
        for (const auto& row : kAreaOf)
            if (row.second == area) {
                EXPECT_TRUE(m_visited.count(row.first)) << "the walk missed the screen " << row.first;
            }
        // A control the walk left to another step, or another area, counts only if never pressed and
        // never left.
        // A working box closes by itself when its request ends, so whether the walk meets its button
        // in time is the server's speed, not the game's; its buttons are tested headless
        // (OnlineDialogs.WorkingBoxesStartFailEscapeTimeOutAndAnimate).
        for (const auto& seen : m_seen)
            if (InArea(seen.first, area) && seen.first.rfind("WORKING", 0) != 0) {
                for (const std::string& k : seen.second)
                    EXPECT_TRUE(m_pressed[seen.first].count(k) || m_skipped[seen.first].count(k))
                        << "the walk missed the control at " << k << " on " << seen.first;
            }
    }

    std::string m_sDir, m_sPhrases, m_sData;
    std::set<std::string> m_visited, m_exits;
    std::map<std::string, std::set<std::string>> m_seen, m_pressed, m_skipped;
    std::map<std::string, std::set<int>> m_skipIds;
    std::map<std::string, std::vector<Step>> m_routes;
    std::map<std::string, int> m_tries;
    int m_nRestarts = 0;
    bool m_bGameUnderWay = false;
    bool m_bCheckContinue = false;
    bool m_bTyped = false;
    bool m_bOfferDownload = false;
    uint32_t m_nBegin = host::ClockMs();
    bool m_bOutOfTime = false;

    // The game's data with a machine-side information file that points every service at port.
    void PointServicesAt(int port)
    {
        m_sData = m_sDir + "/gamedata";
        std::string host = "localhost:" + std::to_string(port);
        std::string config = "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host
            + "\nmultigame=" + host + "\ntellfriend=" + host + "\nphrasegetpassword=" + kGetPassword
            + "\nphrasesubmitpassword=" + kSubmitPassword + "\n\n[locale]\nregion=northamerica\n";
        ASSERT_TRUE(lextest::DataFolderWith(m_sData, config));
    }

    // The game on the play screen has ended: its game-over sign is up.
    bool GameOver() const
    {
        std::string log = m_game.Log();
        size_t play = log.rfind("Screen PLAY opens");
        return play != std::string::npos && log.find("CPlayState - the game is over", play) != std::string::npos;
    }

    // Waits until the board in front takes moves: its level stands (or a saved one was continued).
    void BoardReady()
    {
        // The patience guards against a hang.
        for (uint32_t start = host::ClockMs(); host::ClockMs() - start < lextest::kPatienceMs && m_game.Running();) {
            std::string log = m_game.Log();
            size_t play = log.rfind("Screen PLAY opens");
            if (play == std::string::npos || log.find("CPlayState - the level stands", play) != std::string::npos
                || log.find("CPlayState - a saved game was continued", play) != std::string::npos)
                break;
            host::ClockSleep(100);
        }
        // The letters fall in for a moment more, and the how-to-play pages may follow.
        m_game.WaitStill();
    }

    // To the play screen by route, with its board in front and taking moves (the first game's
    // how-to-play pages, which open over it, are closed first).
    bool OnBoard(const std::vector<Step>& route)
    {
        for (int i = 0; i < 3; i++) {
            if (!Reach(route, "PLAY"))
                return false;
            BoardReady();
            Calm();
            if (m_game.TopScreen() == "PLAY") {
                Note();
                return true;
            }
        }
        ADD_FAILURE() << "the board did not stay in front";
        return false;
    }

    // Makes a three-letter word on the board in front, for points to the game's name.
    bool MakeWord()
    {
        std::string log = m_game.Log();
        size_t at = log.find(", grid ", log.rfind("CPlayState - the level stands"));
        std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(
            at == std::string::npos ? "" : log.substr(at + 7, 7 * 8 - 1), lextest::CommonThreeLetterWords());
        if (path.empty())
            return false;
        int made = m_game.LogCount("CPlayState - a word was accepted");
        m_game.Drag(path);
        // The word is taken, or refused, before the game stands still after the key.
        m_game.Key("Return");
        return m_game.LogCount("CPlayState - a word was accepted") > made;
    }

    // From the play screen, when its board takes moves, by the control that posts command.
    std::vector<Step> From(std::vector<Step> route, int command)
    {
        route.push_back({ "PLAY", [this, command] {
            BoardReady();
            PressCommand(command);
        } });
        return route;
    }

    // From the title through the mode dialog to a new game of the mode.
    std::vector<Step> PlayRoute(int mode)
    {
        return { { "TITLE", [this] { PressCommand(CMD_TITLE_PLAY); } },
            { "MODE", [this, mode] { PressCommand(mode); } } };
    }
};

} // namespace

TEST(ScreenWalkCoverage, EveryScreenOfTheTableHasAnAreaOrAReason)
{
    std::set<std::string> table;
    for (UINT id = 0; id < 256; id++) {
        std::string name = CStateMgr::GetStateName(id);
        if (name == "Unknown")
            continue;
        table.insert(name);
        EXPECT_TRUE(kAreaOf.count(name) || kUnreached.count(name))
            << "the screen " << name << " is in no area of the walk and has no reason to be left out";
    }
    for (const auto& row : kAreaOf)
        EXPECT_TRUE(table.count(row.first)) << row.first << " is no longer a screen of the table";
    for (const auto& row : kUnreached)
        EXPECT_TRUE(table.count(row.first)) << row.first << " is no longer a screen of the table";
}

TEST_F(ScreenWalk, FrontEnd)
{
    ASSERT_TRUE(Start());
    // Play opens the mode dialog, which the play areas walk.
    PressAll({}, "TITLE", { CMD_TITLE_PLAY });
    for (const char* screen : { "OPTIONS", "SCORES", "USERLIST", "CREATE" })
        PressAll(RouteTo(screen), screen, {}, [this, screen] {
            if (std::string(screen) == "CREATE" && !m_bTyped) {
                m_game.Type("a b");
                m_bTyped = true;
            }
        });
    // The boxes while there is one profile (deleting it is refused then).
    PressBoxes("MESSAGEBOX");
    // Every tab of the high scores, each shown in turn (the first again at the end).
    ASSERT_TRUE(Reach(RouteTo("SCORES"), "SCORES"));
    std::string log = m_game.Log();
    size_t at = log.rfind("Scores tabs:");
    ASSERT_NE(at, std::string::npos);
    std::vector<Control> tabs;
    std::string line = log.substr(at + 12, log.find('\n', at) - at - 12);
    for (size_t p = 0; p < line.size();) {
        Control t;
        if (sscanf(line.c_str() + p, " %d@%d,%d,%d,%d", &t.id, &t.left, &t.top, &t.right, &t.bottom) == 5)
            tabs.push_back(t);
        size_t next = line.find(' ', p + 1);
        p = next == std::string::npos ? line.size() : next;
    }
    EXPECT_GE(tabs.size(), 2u);
    if (!tabs.empty())
        tabs.push_back(tabs.front());
    for (size_t i = 0; i < tabs.size(); i++) {
        const Control& t = tabs[i];
        std::string shows = "Scores tab " + std::to_string(t.id) + " shows";
        int before = m_game.LogCount(shows);
        // A tab shows as the game takes the click, before it stands still after it.
        for (int k = 0; k < 3 && m_game.LogCount(shows) == before; k++) {
            m_game.Click(t.X(), t.Y());
            m_game.WaitStill();
        }
        // The first may be the one that shows on opening; after another, each must show.
        if (i > 0) {
            EXPECT_GT(m_game.LogCount(shows), before) << "the scores tab " << t.id << " did not show";
        }
        m_pressed["SCORES"].insert("tab " + std::to_string(t.id));
    }
    // A new profile's name, typed before its buttons are pressed.
    PressAll(RouteTo("USERNAME"), "USERNAME", {}, [this] {
        m_game.Type("Walker");
    });
    // The profile list has a row for the new profile now; then the boxes that only two profiles show.
    PressAll(RouteTo("USERLIST"), "USERLIST");
    PressBoxes("MESSAGEBOX");
    for (const char* how : { "ctrl+q", "the close box", "SIGTERM" }) {
        Reach({}, "TITLE");
        EndBy(how);
    }
    Report("FrontEnd");
}

TEST_F(ScreenWalk, Classic)
{
    ASSERT_TRUE(Start());
    std::vector<Step> play = PlayRoute(CMD_MODE_CLASSIC);
    // The mode dialog's buttons start a game; the quit dialog goes back to the title from it.
    std::vector<Step> mode = play;
    mode.push_back({ "PLAY", [this] { PressCommand(CMD_PLAY_QUIT_DIALOG); } });
    mode.push_back({ "QUIT", [this] { PressCommand(CMD_QUIT_TO_TITLE); } });
    PressAll(mode, "MODE", { CMD_MODE_STRATEGY, CMD_MODE_PARTY });
    // The first game opens its how-to-play pages over the board; Help opens them again.
    PressAll(From(play, CMD_HELP), "GAMEPLAY");
    // A word for points (the game they go to ends later with a name asked for), while the board is
    // as it stood.
    if (OnBoard(play)) {
        EXPECT_TRUE(MakeWord()) << "no word made on the board";
    }
    // Every control of the board but the quit dialog's, which comes last, and the tip sign's two
    // buttons: the sign shows once, at a moment of the game's choosing that the walk may be past, and
    // its buttons are pressed by the tip tests; tips turned off would hide the rest of the walk's.
    PressAll(play, "PLAY", { CMD_PLAY_QUIT_DIALOG, CMD_TIP_SIGN_OK, CMD_TIP_SIGN_OFF }, [this] { BoardReady(); });
    std::vector<Step> menu = From(play, CMD_PLAY_MENU), guess = From(play, GCMD_GUESS);
    PressAll(menu, "MENU", { CMD_MENU_ENDGAME, CMD_MENU_QUIT, CMD_MENU_QUITCONFIRM });
    PressAll(guess, "GUESS");
    // The right guess: the level-end sign, clicked away to the next level.
    if (Reach(guess, "GUESS")) {
        m_game.Type(kPhrase);
        m_game.Key("Return", false);
        EXPECT_TRUE(m_game.WaitForLog("CPlayState - the guess was right"));
        const std::string level2 = "SetSub_Reset() - ENTER (Level = 2";
        if (m_game.WaitForLog("bonus points")) {
            m_visited.insert("the level-end sign");
            // Clicked once it has slid in; a click it took no input for yet is clicked again.
            m_game.WaitStill("bonus points");
            for (int i = 0; i < 5 && !m_game.LogCount(level2) && m_game.Running(); i++) {
                m_game.Click(650, 500);
                m_game.WaitStill();
            }
        }
        EXPECT_TRUE(m_game.WaitForLog(level2)) << "no level 2";
        Calm();
    }
    // The game ended from the menu with points to its name: the game-over sign, then the box that
    // asks the name for the high scores.
    if (Reach(menu, "MENU") && PressCommand(CMD_MENU_ENDGAME)) {
        std::string box = Note();
        EXPECT_TRUE(PressCommand(MB_YES)) << "no box to confirm the end of the game (in front: " << box << ")";
        if (Reach({}, "SCORENAME")) {
            Note();
            EXPECT_TRUE(PressCommand(MB_OK));
        }
    }
    // Ways out with a game under way: each must leave it saved and offered at the next start; the
    // second leaves the game continued from the mode dialog.
    if (OnBoard(play))
        EndBy("SIGTERM");
    std::vector<Step> cont = { { "TITLE", [this] { PressCommand(CMD_TITLE_PLAY); } },
        { "MODE", [this] { PressCommand(CMD_MODE_CONTINUE); } } };
    if (OnBoard(cont)) {
        std::string log = m_game.Log();
        EXPECT_NE(log.find("CPlayState - a saved game was continued", log.rfind("Screen PLAY opens")), std::string::npos)
            << "Continue did not continue the saved game";
        EndBy("the close box");
    }
    // Ctrl+Q asks first during play: its box's answers, Yes last.
    if (OnBoard(play)) {
        m_game.Key("ctrl+q", false);
        Calm();
        std::string box = Note();
        m_exits.insert("ctrl+q");
        std::vector<Step> ask = play;
        ask.push_back({ "PLAY", [this] { BoardReady(); Note(); m_game.Key("ctrl+q", false); } });
        PressAll(ask, box);
    }
    // The quit dialog: back to the game, to the title, to the desktop.
    PressAll(From(play, CMD_PLAY_QUIT_DIALOG), "QUIT");
    // The menu's items that end the game: to the game-over sign and the score-name box.
    PressAll(menu, "MENU");
    PressBoxes("MESSAGEBOX");
    if (m_routes.count("SCORENAME"))
        PressAll(RouteTo("SCORENAME"), "SCORENAME");
    if (m_game.LogCount("CPlayState - the game is over"))
        m_visited.insert("the game-over sign");
    EXPECT_TRUE(m_visited.count("the game-over sign"));
    Report("Classic");
}

TEST_F(ScreenWalk, Strategy)
{
    ASSERT_TRUE(Start());
    std::vector<Step> play = PlayRoute(CMD_MODE_STRATEGY);
    play.push_back({ "GAMEPLAY", [this] { m_game.Key("Return", false); } });
    PressAll(play, "PLAY", { CMD_PLAY_QUIT_DIALOG, CMD_PLAY_MENU, CMD_HELP }, [this] { BoardReady(); });
    // A vowel chosen is paid for and its box gone by the time the game stands still, so the next
    // click meant for the box's next vowel cannot land on the board beneath it after all.
    if (Reach(From(play, GCMD_BUY_VOWEL), "VOWEL")) {
        int bought = m_game.LogCount("CPlayState - a vowel was bought");
        EXPECT_TRUE(PressCommand(CMD_VOWEL_A));
        EXPECT_EQ(m_game.TopScreen(), "PLAY") << "the game stood still with the vowel box about to close";
        EXPECT_EQ(m_game.LogCount("CPlayState - a vowel was bought"), bought + 1);
    }
    PressAll(From(play, GCMD_BUY_VOWEL), "VOWEL");
    // Leaving with the game under way, and a new game asked for over the saved one.
    if (Reach(play, "PLAY")) {
        BoardReady();
        Note();
        EndBy("SIGTERM");
    }
    // A new game asked for over the saved one: the game warns once for each profile, in a yes/no box,
    // and No starts the new game.
    std::vector<Step> over = { { "TITLE", [this] { PressCommand(CMD_TITLE_PLAY); } },
        { "MODE", [this] { PressCommand(CMD_MODE_STRATEGY); } } };
    if (Reach(over, "MESSAGEBOX")) {
        std::string box = Note();
        EXPECT_EQ(box, "MESSAGEBOX " + std::to_string(MB_YES) + "," + std::to_string(MB_NO))
            << "no saved-game warning";
        m_visited.insert("the saved-game warning");
        int plays = m_game.LogCount("Screen PLAY opens");
        EXPECT_TRUE(PressCommand(MB_NO));
        EXPECT_TRUE(m_game.WaitForLog("Screen PLAY opens", plays + 1, lextest::kPatienceMs)) << "no new game";
        BoardReady();
        std::string log = m_game.Log();
        size_t play = log.rfind("Screen PLAY opens");
        EXPECT_NE(log.find("CPlayState - the level stands", play), std::string::npos) << "no new game";
        EXPECT_EQ(log.find("CPlayState - a saved game was continued", play), std::string::npos)
            << "No continued the saved game";
    }
    Report("Strategy");
}

TEST_F(ScreenWalk, PartyWithoutAServer)
{
    // Every service on a port where nothing listens.
    PointServicesAt(9);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Start());
    std::vector<Step> party = { { "TITLE", [this] { PressCommand(CMD_TITLE_PLAY); } },
        { "MODE", [this] { PressCommand(CMD_MODE_PARTY); } } };
    // The player's first Party game asks the server for an identity; its failure is said in a box.
    ASSERT_TRUE(Reach(party, "MESSAGEBOX"));
    PressAll(party, "MESSAGEBOX");
    Report("PartyWithoutAServer");
}

TEST_F(ScreenWalk, OnlineWithAServer)
{
    lextest::ServerUnderTest server;
    std::string phrases = m_sDir + "/phrases.txt";
    ASSERT_TRUE(lextest::WriteFile(phrases, std::string("Test|TEA|Walk\nTest|EAT|Walk\n")));
    int port = server.Start({ "env", std::string("LEXITROPE2_GET_PASSWORD=") + kGetPassword,
        std::string("LEXITROPE2_SUBMIT_PASSWORD=") + kSubmitPassword, LEX_SERVER_EXE, "--port", "0", "--data", m_sDir + "/server.db", "--key",
        LEX_SOURCE_DIR "/data/online/scrambler.key", "--phrases", phrases });
    ASSERT_GT(port, 0) << server.Error();
    PointServicesAt(port);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Start());
    // To the lobby, and back to it from a round by the quit dialog and the high scores.
    std::vector<Step> party = { { "TITLE", [this] { PressCommand(CMD_TITLE_PLAY); } },
        { "MODE", [this] { PressCommand(CMD_MODE_PARTY); } }, { "PLAY", [this] { PressCommand(CMD_PLAY_QUIT_DIALOG); } },
        { "QUIT", [this] { PressCommand(CMD_QUIT_TO_TITLE); } }, { "SCORES", [this] { PressCommand(CMD_SCORES_MENU); } } };
    PressAll(party, "JOIN", { CMD_JOIN_JOIN });
    if (m_routes.count("GAMECODE"))
        PressAll(RouteTo("GAMECODE"), "GAMECODE");
    // An address typed in: the server keeps it, or mails the player's identity back to it.
    for (const char* s : { "ADDEMAIL", "GETSTATS" })
        if (m_routes.count(s))
            PressAll(RouteTo(s), s, {}, [this] { m_game.Type("walker@example.com"); });
    PressBoxes("MESSAGEBOX");
    // Into a round, whose board's controls are pressed, and out again.
    std::vector<Step> round = party;
    round.push_back({ "JOIN", [this] { PressCommand(CMD_JOIN_JOIN); } });
    if (Reach(round, "PLAY")) {
        PressAll(round, "PLAY", { CMD_PLAY_QUIT_DIALOG }, [this] { m_game.WaitStill(); });
    }
    Reach(party, "JOIN");
    // The offer to download phrases, made from the second run on, once a run, when the server has
    // some: where Play goes straight to the mode dialog the offer was answered, and the game starts
    // again.
    m_bOfferDownload = true;
    EndBy("SIGTERM");
    // The offer comes once the server has said new phrases wait, which the title asks in the
    // background.
    PressAll({ { "TITLE",
                   [this] {
                       m_game.WaitForLog("CTitleState - the phrase server has new phrases waiting");
                       PressCommand(CMD_TITLE_PLAY);
                   } },
                 { "MODE", [this] { EndBy("SIGTERM"); } } },
        "DOWNLOAD");
    Report("OnlineWithAServer");
}
