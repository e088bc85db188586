// SDL's input turned into the event host's records: keys with Mac codes and characters, shortcuts,
// mouse positions in picture pixels, window events, and waking the loop from another thread.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <thread>
#include <vector>

#include "std/HostClock.h"
#include "platform/host/EventHost.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/SdlEvents.h"
#include "platform/host/SdlWindow.h"

using namespace host;

namespace {

// Keeps a copy of each record in the order it arrives, so the tests can look at them after the
// loop has run. Timer calls are ignored and leave no trace in the list.
class CCollect : public CEventHandler {
public:
    bool OnHostEvent(const HostEvent& ev) override
    {
        m_events.push_back(ev);
        return true;
    }
    void OnHostTimer() override { }
    std::vector<HostEvent> m_events;
};

// Builds the event by hand and puts it in SDL's queue. SDL_zero clears the fields not set here,
// and the state follows from the type so the two cannot disagree. SDL_PushEvent returns 1 only if
// the event was queued. A failed ASSERT leaves this helper, not the test that called it.
void PushKey(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

// clicks is SDL's count for the press, 2 for the second of a double click, and has to reach the
// record unchanged.
void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    ev.button.button = button;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = clicks;
    ev.button.x = x;
    ev.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

void PushWindow(Uint8 what)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

} // namespace

TEST(SdlEvents, InputBecomesRecordsInOrder)
{
    CSdlWindow window;
    WindowDesc desc = { "events", 320, 240, false, true, false };
    ASSERT_TRUE(window.Open(desc));
    // The window is opened first, since the input is given a pointer to it, and the event host in
    // turn gets a pointer to the input.
    CSdlEvents input;
    ASSERT_TRUE(input.Init(&window));
    CEventHost events;
    CCollect rec;
    events.Init(&rec, &input);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // what the window system sent on opening

    // Shift gives no record of its own; it shows only in the modifiers and in the character of the
    // keys after it.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    // SDL names the key by its small letter, so the 'A' in the record has to come from the Shift
    // modifier.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 1); // auto-repeat: dropped
    PushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    // A shortcut becomes one command record, with no key record beside it.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL); // shortcut
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, 0); // shortcut
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0); // no Mac key: dropped
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40, 2);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40, 2);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1, 1); // no such button in the game: dropped
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // With a wait of 0, one turn must empty the queue. Thirteen events went in and nine records
    // come out: Shift, the repeat, the key without a Mac code and the extra button leave none.
    events.RunOnce(0);

    // Fields a kind does not use are 0 and are not compared. For the A key, though, macKey 0x00 is
    // its real code and is checked.
    struct {
        int kind;
        int macKey;
        int ch;
        DWORD command;
    } want[] = {
        { kEventKeyDown, 0x00, 'A', 0 },
        { kEventKeyUp, 0x00, 'A', 0 },
        { kEventCommand, 0, 0, kKeyCommandQuit },
        { kEventCommand, 0, 0, kKeyCommandFullScreen },
        { kEventMouseDown, 0, 0, 0 },
        { kEventMouseUp, 0, 0, 0 },
        { kEventFocus, 0, 0, 0 },
        { kEventClose, 0, 0, 0 },
        { kEventQuit, 0, 0, 0 },
    };
    // An ASSERT, because the loop and the fixed indexes 4 and 6 below would read past the end of a
    // shorter list.
    ASSERT_EQ(rec.m_events.size(), sizeof(want) / sizeof(want[0]));
    for (size_t i = 0; i < rec.m_events.size(); i++) {
        const HostEvent& ev = rec.m_events[i];
        EXPECT_EQ(ev.nKind, want[i].kind) << "record " << i;
        if (ev.nKind == kEventKeyDown || ev.nKind == kEventKeyUp) {
            EXPECT_EQ(ev.byMacKey, want[i].macKey);
            EXPECT_EQ(ev.byChar, want[i].ch);
            EXPECT_EQ(ev.dwModifiers, (DWORD)kModShift);
        }
        if (ev.nKind == kEventCommand) {
            EXPECT_EQ(ev.dwCommand, want[i].command);
        }
    }
    EXPECT_EQ(rec.m_events[4].nButton, kButtonRight);
    EXPECT_EQ(rec.m_events[4].nClicks, 2);
    EXPECT_EQ(rec.m_events[4].nX, 30);
    EXPECT_EQ(rec.m_events[4].nY, 40);
    EXPECT_FALSE(rec.m_events[6].bActive);
    // Shift went down and no key-up was pushed for it, so the held keys have to be cleared by the
    // loss of focus itself.
    EXPECT_FALSE(events.IsMacKeyDown(56)); // the focus went: no key is held any more

    // Taken down in the reverse order of setting up, so nothing is closed while something still
    // points to it.
    events.Term();
    input.Term();
    window.Close();
}

TEST(SdlEvents, PostFromAnotherThreadWakesTheWaitingLoop)
{
    CSdlEvents input;
    // No window is needed for posted commands, so a null one must be accepted.
    ASSERT_TRUE(input.Init(nullptr));
    CEventHost events;
    CCollect rec;
    events.Init(&rec, &input);
    DWORD start = ClockMs();
    std::thread t([&events] {
        // The pause gives the main thread time to get into its wait, so that the post has to wake
        // it and is not merely found in the queue.
        ClockSleep(50);
        events.PostCommand(42045, 1);
    });
    // Without a timer the loop would wait the whole 5 s; the post ends the wait.
    while (rec.m_events.empty() && ClockMs() - start < 5000)
        events.RunOnce(5000);
    // The thread uses events by reference, so it must end before Term. Joining before the ASSERT
    // matters too: leaving the test with the thread unjoined would end the whole program.
    t.join();
    ASSERT_EQ(rec.m_events.size(), 1u);
    // The post comes after about 50 ms. The limit leaves room for a slow machine but stays well
    // under the 5 s an unbroken wait would take.
    EXPECT_LT(ClockMs() - start, 2000u);
    events.Term();
    input.Term();
}
