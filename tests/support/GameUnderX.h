// The game as a player meets it, for the window tests: one run of the real program on a private X
// server, with user folders and preferences of its own, driven by mouse and keys from outside (xdotool)
// in the window's own coordinates, watched through its log and photographed. Several can share one
// X server (a Party game needs two).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support/XServer.h"

namespace lextest {

class GameUnderX {
public:
    // The game's window is always this size in windowed mode.
    static const int kWidth = 1024;
    static const int kHeight = 768;

    // name labels this run's photographs and temporary folder ("game", "left", "right").
    explicit GameUnderX(const XServer* x, const std::string& name = "game");
    ~GameUnderX();

    // Writes the preferences (lines "Section:Key=value", kept from an earlier run with the given lines
    // replacing theirs; the log is always on), starts exe --windowed
    // --data dataDir with the extra arguments, its home, data and config folders under this run's own
    // temporary folder and the dummy audio driver, and waits for its window. False, with a failure
    // already reported to the test, when the window never shows.
    bool Start(const std::string& exe, const std::string& dataDir, const std::vector<std::string>& prefs = {},
        const std::vector<std::string>& args = {});
    // Start, then waits for the end of the start-up and presses Space past the logo, so the title is
    // on its way; false when start-up does not finish within the patience.
    bool StartToTitle(const std::string& exe, const std::string& dataDir, const std::vector<std::string>& prefs = {},
        const std::vector<std::string>& args = {});
    // Whether the next Start asks for a window (--windowed, the default) or lets the game start in
    // full screen.
    void SetWindowed(bool windowed) { m_bWindowed = windowed; }
    // The display the next Start gives the game when not the X server's own (an XLink's in front of
    // it); empty gives back the server's.
    void SetGameDisplay(const std::string& display) { m_sGameDisplay = display; }
    // Ends the program with sig and reaps it.
    void Stop(int sig = 9 /* SIGKILL */);
    // Waits at most ms for the program to end on its own; its exit status, or -1 when it is still
    // running (or was killed by a signal).
    int WaitExit(uint32_t ms);
    // Whether the program still runs; once it has ended, its exit status is kept for WaitExit.
    bool Running();

    // Where this run keeps its user files (the phrase database, saved game, log) and its preferences.
    std::string UserFile(const std::string& name) const;
    std::string ConfigFile(const std::string& name) const;
    std::string Log() const;
    // What the program wrote on its standard output and error output, over every run of this game.
    std::string Output() const;
    // The sanitizer reports (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer) in that
    // output, each from its first line on; empty when there is none. Every run is checked for them
    // when the game is let go.
    std::string SanitizerReports() const;

    // One clickable control on show, as the game's log lists it (its trace of the controls, in
    // window coordinates, edges included); group counts the control sets on show, the screen's
    // first and a dialog over it after.
    struct Control {
        int id = -1;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool disabled = false;
        int group = 0;
        int X() const { return (left + right) / 2; }
        int Y() const { return (top + bottom) / 2; }
    };
    // The controls on show at the last trace (id is the command a press posts); only those of the top set (the dialog in front) when
    // top is set.
    std::vector<Control> Controls(bool top = true) const;
    // The screens open now, from the log's lines of opening and closing, the front one last.
    std::vector<std::string> OpenScreens() const;
    // The front screen, "" before the first.
    std::string TopScreen() const;
    // Waits until the front screen is name; false after ms.
    bool WaitForScreen(const std::string& name, uint32_t ms = kPatienceMs) const;
    // Clicks the middle of the control with the id in the top set until the log holds a command
    // more than before or the front screen changes, clicking again only once the game has taken a
    // click and stood still without an answer; false when no such control is on show or nothing
    // came of the clicks.
    bool ClickControl(int id, int tries = 5);

    // The program has begun to shut down: the log says so for this run.
    bool Ending() const;

    // How many times line stands in the log.
    int LogCount(const std::string& line) const;
    // Waits until the log holds line at least count times; false after ms.
    bool WaitForLog(const std::string& line, int count = 1, uint32_t ms = kPatienceMs) const;

    // Destroys the game's window from outside, as another client (a stray tool, a window manager's
    // forced close) can.
    bool DestroyWindow();
    // Sends the window what a window manager sends when its close box is clicked (WM_DELETE_WINDOW).
    bool CloseBox();
    // Moves the window's top left to (x, y) on the screen (no window manager runs, so it stays).
    bool MoveTo(int x, int y);
    // Sizes the window's content to w x h from outside (as a window manager or a tool does) and
    // waits until the game has seen the new size and its screen has come to rest at it; false when
    // it never does.
    bool SizeTo(int w, int h);
    // The window's content, w x h, photographed as RGB triples.
    bool ShotOf(int w, int h, std::vector<uint8_t>* out) const;
    // The window's picture as RGB triples, kWidth x kHeight.
    bool Shot(std::vector<uint8_t>* out) const;
    // Waits until the game has taken every key and click sent to it in this run (its log notes each
    // as it arrives) and its screen has stood still after the last of them and after the last screen
    // that opened or closed (the log says so once nothing has been drawn for a few frames:
    // transitions, fades and slides are over), or after the last line after in this run when that
    // comes later; false when the game ends (or begins to) first or the
    // patience, a guard against a hang, runs out.
    bool WaitStill(const std::string& after = std::string());
    // WaitStill, then the window's photograph; a failure when the game never stood still.
    std::vector<uint8_t> Settle();
    // The settled window, also kept as name.png in $LEX_TOUR_PHOTOS (or this run's folder) for a look
    // by eye.
    std::vector<uint8_t> Photo(const std::string& name);
    // The same without waiting, for a screen that never stands still (a sign with twinkling stars).
    void PhotoNow(const std::string& name) const;
    // The kept photograph's path for name.
    std::string PhotoPath(const std::string& name) const;

    // Input in window coordinates. Click presses and releases the left button at (x, y); Drag presses
    // at the first point, moves through the others (step seconds apart; a player's quick drag takes
    // several tiles within one frame of the game) and releases at the last; Key sends an xdotool key
    // name ("Return", "ctrl+q") and settles unless told not to; Type types text.
    void Click(int x, int y);
    void RightClick(int x, int y);
    // clicks quick left clicks at (x, y), 40 ms apart, as an impatient player makes them.
    void ClickBurst(int x, int y, int clicks);
    // Clicks where the screen is expected to change, as a player would: when the picture the game
    // stands on after taking the click still looks as before (a click that landed while a screen
    // took no input yet is dropped), clicks once more, at most tries times. The settled picture
    // after the last click.
    std::vector<uint8_t> ClickToChange(int x, int y, int tries = 3);
    void Drag(const std::vector<std::pair<int, int>>& points, const char* step = "0.15");
    void Key(const std::string& key, bool settle = true);
    void Type(const std::string& text);
    // Moves the pointer to (x, y) without a click (out of the way of a photograph, or to hover).
    void MoveMouse(int x, int y);

    int X() const { return m_nX; }
    int Y() const { return m_nY; }
    pid_t Pid() const { return m_pid; }
    // The X window's id, as xdotool names it.
    const std::string& Window() const { return m_sWindow; }
    const std::string& Dir() const { return m_sDir; }

    // Gives the window the keyboard focus. Only the window with the focus runs its frames (the game
    // pauses in the background), so a test that keeps two games going moves the focus between them.
    void Focus();

private:
    bool Xdotool(std::vector<std::string> args);
    // After text whose letters beyond ASCII may or may not each come as a key: waits until the game
    // has taken at least m_nInputs inputs and rested after its last one (or taken most), then counts
    // what it took.
    void TakeInputsFromLog(int most);

    const XServer* m_pX;
    std::string m_sName;
    std::string m_sDir;
    std::string m_sWindow;
    pid_t m_pid = -1;
    int m_nExit = -1;
    // Keys and clicks sent in this run, as many as the game's log notes once it has taken them.
    int m_nInputs = 0;
    int m_nX = 0, m_nY = 0;
    bool m_bWindowed = true;
    std::string m_sGameDisplay;
};

// A window test that plays one run of the game on a private X server of its own; a test adds its
// own set-up after this one's and its own ending before it.
class GameWindowTest : public ::testing::Test {
protected:
    explicit GameWindowTest(const std::string& name) : m_game(&m_x, name) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_x.Start(1280, 1024)) << m_x.Error();
        m_x.UseInThisProcess();
    }
    void TearDown() override
    {
        m_game.Stop();
        m_x.Stop();
    }

    XServer m_x;
    GameUnderX m_game;
};

// Three neighbouring tiles of a play grid that spell one of words (upper case), the words tried in
// their order: grid is the play screen's log form, seven rows of seven letters with '/' between them
// (what follows them is not read); each tile's middle in window coordinates, a tile used once; empty when none of the words is there.
// word, when given, gets the word found.
std::vector<std::pair<int, int>> FindThreeLetterWord(
    const std::string& grid, const std::vector<std::string>& words, std::string* word = nullptr);
// Common three-letter words, which a board of seven by seven letters nearly always holds one of.
const std::vector<std::string>& CommonThreeLetterWords();
// A play-screen tile's middle in window coordinates.
inline int PlayTileX(int col) { return 452 + 66 * col; }
inline int PlayTileY(int row) { return 240 + 69 * row; }

} // namespace lextest
