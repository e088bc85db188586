// The event translation: each neutral record from the event host and the Windows-style calls it
// becomes, with their flags and coordinates, what answers it, and what happens while the
// application is in the background or the window is closing.
#include "lib/framework/FrameTestSupport.h"

#include <SDL2/SDL.h>

#include "platform/host/MacKeyCodes.h"
#include "platform/host/SdlEvents.h"

using namespace frametest;
using host::HostEvent;

namespace {

HostEvent Mouse(int kind, int button, int x, int y, DWORD mods = 0, int clicks = 1)
{
    HostEvent ev = host::MakeMouse(kind, button, x, y, mods);
    ev.nClicks = kind == host::kEventMouseDown ? clicks : 0;
    return ev;
}

HostEvent Move(int x, int y, int dx, int dy, DWORD mods = 0)
{
    HostEvent ev = host::MakeMouse(host::kEventMouseMove, 0, x, y, mods);
    ev.nDX = dx;
    ev.nDY = dy;
    return ev;
}

HostEvent Key(int kind, BYTE mac, BYTE ch)
{
    return host::MakeKey(kind, mac, ch, 0);
}

} // namespace

TEST_F(FrameTest, RecordsBecomeWindowsStyleCalls)
{
    using namespace host;
    struct Row {
        const char* name;
        HostEvent ev;
        const char* takes; // the handler that answers true, "" for none
        bool handled;
        const char* calls;
    } rows[] = {
        { "left click", Mouse(kEventMouseDown, kButtonLeft, 10, 20), "", false, "LDown 1 10 20" },
        { "shift click", Mouse(kEventMouseDown, kButtonLeft, 10, 20, kModShift), "LDown", true,
            "LDown 5 10 20" },
        // A one-button mouse clicks right with Control held.
        { "control click", Mouse(kEventMouseDown, kButtonLeft, 3, 4, kModControl), "", false,
            "RDown 10 3 4" },
        { "right click", Mouse(kEventMouseDown, kButtonRight, 3, 4), "", false, "RDown 2 3 4" },
        { "middle click", Mouse(kEventMouseDown, kButtonMiddle, 3, 4, kModShift), "", false, "RDown 6 3 4" },
        { "double click", Mouse(kEventMouseDown, kButtonLeft, 7, 8, 0, 2), "", false,
            "LDbl 1 7 8; LDown 1 7 8" },
        { "double click taken", Mouse(kEventMouseDown, kButtonLeft, 7, 8, 0, 2), "LDbl", true, "LDbl 1 7 8" },
        { "right double click", Mouse(kEventMouseDown, kButtonRight, 7, 8, 0, 3), "", false,
            "RDbl 2 7 8; RDown 2 7 8" },
        // Releases and moves carry only the modifiers.
        { "release", Mouse(kEventMouseUp, kButtonLeft, 1, 2, kModShift), "", false, "LUp 4 1 2" },
        { "control release", Mouse(kEventMouseUp, kButtonLeft, 1, 2, kModControl), "RUp", true, "RUp 8 1 2" },
        { "right release", Mouse(kEventMouseUp, kButtonRight, 1, 2), "", false, "RUp 0 1 2" },
        { "move", Move(100, 200, 3, -4, kModControl | kModShift), "", false, "Move 12 100 200" },
        { "above the picture", Mouse(kEventMouseDown, kButtonLeft, 10, -1), "LDown", false, "" },
        { "wheel", MakeMouse(kEventMouseWheel, 0, 1, 1, 0), "", false, "" },
        // The character always follows its key, whatever the key handler answered.
        { "key", Key(kEventKeyDown, kMacKeyA, 'a'), "", false, "KeyDown 97 0; Char 97 0" },
        { "key taken", Key(kEventKeyDown, kMacKeyQ, 'q'), "KeyDown", true, "KeyDown 113 12; Char 113 0" },
        { "char taken", Key(kEventKeyDown, kMacKeyQ, 'q'), "Char", true, "KeyDown 113 12; Char 113 0" },
        { "latin-1 key", Key(kEventKeyDown, 0x29, 0xE9), "", false, "KeyDown 233 41; Char 233 0" },
        { "key up", Key(kEventKeyUp, kMacKeyA, 'a'), "KeyUp", true, "KeyUp 97 0" },
        { "paint", MakeEvent(kEventPaint), "Paint", true, "Paint" },
        { "size",
            [] {
                HostEvent e = MakeEvent(kEventSize);
                e.nX = 800;
                e.nY = 600;
                return e;
            }(),
            "", false, "Size 0 800 600" },
        // A command goes to the application, the window and the manager until one takes it; the
        // high 16 bits of wParam are the notification code.
        { "command", MakeCommand(0x20000 | 42045, 7), "", false,
            "App.Cmd 2 42045 7; Wnd.Cmd 2 42045 7; Mgr.Cmd 2 42045 7" },
        { "command to app", MakeCommand(42045, 7), "App.Cmd", true, "App.Cmd 0 42045 7" },
        { "command to window", MakeCommand(42045, 7), "Wnd.Cmd", true,
            "App.Cmd 0 42045 7; Wnd.Cmd 0 42045 7" },
        { "command to manager", MakeCommand(42045, 7), "Mgr.Cmd", true,
            "App.Cmd 0 42045 7; Wnd.Cmd 0 42045 7; Mgr.Cmd 0 42045 7" },
        // Posted window messages other than close and minimise find no handler.
        { "key message", MakeMessage(256, 'a', 0), "", false, "" },
        { "maximise", MakeMessage(WM_SYSCOMMAND, kQorSysMaximize, 0), "", false, "" },
    };
    Start();
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        Log().lines.clear();
        Log().takes = { r.takes };
        EXPECT_EQ(Send(r.ev), r.handled);
        EXPECT_EQ(Log().Joined(), r.calls);
    }
    int dx = 0, dy = 0;
    CQorGameWnd::GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
    CQorGameWnd::GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(FrameTest, NothingButARepaintReachesTheGameInTheBackground)
{
    Start(false);
    Log().takes = { "LDown", "KeyDown", "Char", "Paint", "Move" };
    EXPECT_FALSE(Send(Mouse(host::kEventMouseDown, host::kButtonLeft, 1, 1)));
    EXPECT_FALSE(Send(Move(5, 5, 1, 1)));
    EXPECT_FALSE(Send(Key(host::kEventKeyDown, host::kMacKeyA, 'a')));
    EXPECT_FALSE(Send(host::MakeMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0)));
    EXPECT_FALSE(m_screen.IsMinimised());
    EXPECT_EQ(Log().Joined(), "");
    // A part of the window uncovered while another window has the focus is drawn again at once.
    EXPECT_TRUE(Send(host::MakeEvent(host::kEventPaint)));
    EXPECT_EQ(Log().Joined(), "Paint");
    Log().lines.clear();
    int dx = 9, dy = 9;
    CQorGameWnd::GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 0);
    // Commands still arrive: they are the application's.
    EXPECT_FALSE(Send(host::MakeCommand(40014, 0)));
    EXPECT_EQ(Log().Joined(), "App.Cmd 0 40014 0; Wnd.Cmd 0 40014 0; Mgr.Cmd 0 40014 0");
    // Back in front, input flows again.
    SetActive(true);
    EXPECT_TRUE(m_app.IsActive());
    Log().lines.clear();
    EXPECT_TRUE(Send(Mouse(host::kEventMouseDown, host::kButtonLeft, 1, 1)));
    EXPECT_EQ(Log().Joined(), "LDown 1 1 1");
    SetActive(false);
    EXPECT_FALSE(m_app.IsActive());
}

TEST_F(FrameTest, MinimiseMessageCollapsesTheWindow)
{
    Start();
    EXPECT_TRUE(Send(host::MakeMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0)));
    EXPECT_TRUE(m_screen.IsMinimised());
}

TEST_F(FrameTest, DoubleCloseClosesOnce)
{
    Start();
    CQorGameWnd* wnd = m_app.GetGameWnd();
    wnd->PostMessage(WM_CLOSE, 0, 0);
    wnd->PostMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(m_app.Run(), 1);
    // The first request closes and ends the loop; the second is still queued.
    EXPECT_EQ(Log().Joined(), "Close; Destroy");
    EXPECT_EQ(QorEventLoop().GetPendingCount(), 1u);
    EXPECT_TRUE(wnd->IsClosing());
    EXPECT_EQ(m_app.m_nManagersDestroyed, 1);
    EXPECT_EQ(wnd->GetGameMgr(), nullptr);
    EXPECT_FALSE(m_screen.IsShown());
    // Once closing, the application ignores everything but commands, and the close box's second
    // request does nothing.
    Log().lines.clear();
    EXPECT_FALSE(Send(host::MakeMessage(WM_CLOSE, 0, 0)));
    EXPECT_TRUE(Send(host::MakeEvent(host::kEventClose)));
    EXPECT_FALSE(Send(host::MakeEvent(host::kEventFocus)));
    EXPECT_FALSE(Send(host::MakeCommand(42045, 0)));
    EXPECT_EQ(Log().Joined(), "Close; App.Cmd 0 42045 0; Wnd.Cmd 0 42045 0");
    EXPECT_EQ(m_app.m_nManagersDestroyed, 1);
}

TEST_F(FrameTest, CloseWorksInTheBackgroundAndOnSessionEnd)
{
    Start(false);
    EXPECT_TRUE(Send(host::MakeEvent(host::kEventClose)));
    EXPECT_EQ(Log().Joined(), "Close; Destroy");
    EXPECT_TRUE(QorEventLoop().IsQuitting());
    m_app.Term();

    CRecApp app;
    ASSERT_TRUE(app.Init(nullptr, "T", "A", nullptr, kQorAppWindowed, 1024, 768));
    Log().lines.clear();
    EXPECT_TRUE(Send(host::MakeEvent(host::kEventQuit)));
    EXPECT_EQ(Log().Joined(), "Close; Destroy");
    app.Term();
}

TEST_F(FrameTest, PostedCommandsArriveInOrderAndSentOnesAtOnce)
{
    Start();
    CQorGameWnd* wnd = m_app.GetGameWnd();
    Log().takes = { "Mgr.Cmd" };
    wnd->PostCommand(42045, 1);
    wnd->PostCommand(42046, 2);
    EXPECT_EQ(Log().Joined(), "");
    EXPECT_EQ(wnd->SendCommand(42047, 3), 0);
    EXPECT_EQ(Log().lines.back(), "Mgr.Cmd 0 42047 3");
    Log().takes.clear();
    EXPECT_EQ(wnd->SendCommand(42048, 4), -9874);
    Log().lines.clear();
    QorEventLoop().RunFor(0);
    EXPECT_EQ(Log().Joined(),
        "App.Cmd 0 42045 1; Wnd.Cmd 0 42045 1; Mgr.Cmd 0 42045 1; App.Cmd 0 42046 2; Wnd.Cmd 0 42046 2; "
        "Mgr.Cmd 0 42046 2");
}

TEST_F(FrameTest, RemoveMessageDropsPendingKeysOrClicks)
{
    Start();
    CQorGameWnd* wnd = m_app.GetGameWnd();
    // Input the source has not handed over yet is dropped too.
    m_input.Add(0, Key(host::kEventKeyDown, host::kMacKeyA, 'a'));
    m_input.Add(0, Mouse(host::kEventMouseDown, host::kButtonLeft, 1, 1));
    QorEventLoop().Post(Key(host::kEventKeyDown, host::kMacKeyQ, 'q'));
    QorEventLoop().Post(Key(host::kEventKeyUp, host::kMacKeyQ, 'q'));
    wnd->RemoveMessage(WM_COMMAND, 0);
    EXPECT_EQ(QorEventLoop().GetPendingCount(), 2u);
    wnd->RemoveMessage(WM_KEYDOWN, 0);
    QorEventLoop().RunFor(0);
    EXPECT_EQ(Log().Joined(), "KeyUp 113 0; LDown 1 1 1");
    Log().lines.clear();
    QorEventLoop().Post(Mouse(host::kEventMouseDown, host::kButtonLeft, 1, 1));
    QorEventLoop().Post(Mouse(host::kEventMouseUp, host::kButtonLeft, 1, 1));
    wnd->RemoveMessage(kQorMsgLButtonDown, 0);
    QorEventLoop().RunFor(0);
    EXPECT_EQ(Log().Joined(), "LUp 0 1 1");
}

namespace {

void PushSdl(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

SDL_Event SdlKey(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint8 repeat = 0)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = sym;
    return ev;
}

SDL_Event SdlText(const char* utf8)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_TEXTINPUT;
    strncpy(ev.text.text, utf8, sizeof(ev.text.text) - 1);
    return ev;
}

} // namespace

// SDL's own key and text events through the real input source: the typed text decides the
// character, one byte of Latin-1 or nothing, and a held key's repeats never arrive.
TEST_F(FrameTest, TypedTextArrivesAsOneLatin1Byte)
{
    host::CSdlEvents sdl;
    ASSERT_TRUE(sdl.Init(nullptr));
    CQorGameWnd::SetEventSource(&sdl);
    Start();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    struct {
        const char* name;
        SDL_Scancode sc;
        SDL_Keycode sym;
        const char* text; // null: the key types no text
        const char* calls;
    } rows[] = {
        { "letter", SDL_SCANCODE_A, SDLK_a, "a", "KeyDown 97 0; Char 97 0; KeyUp 97 0" },
        // The layout's text wins over the key's own guess: a French keyboard's 2 key types é.
        { "accented", SDL_SCANCODE_2, SDLK_2, "\xC3\xA9", "KeyDown 233 19; Char 233 0; KeyUp 50 0" },
        { "upper latin-1", SDL_SCANCODE_Y, SDLK_y, "\xC3\xBF", "KeyDown 255 16; Char 255 0; KeyUp 121 0" },
        { "no-break space", SDL_SCANCODE_SPACE, SDLK_SPACE, "\xC2\xA0",
            "KeyDown 160 49; Char 160 0; KeyUp 32 0" },
        // Beyond Latin-1 the key types nothing the game can hold.
        { "cyrillic", SDL_SCANCODE_SEMICOLON, 0x436, "\xD0\xB6", "KeyDown 0 41; Char 0 0; KeyUp 0 0" },
        { "euro", SDL_SCANCODE_E, SDLK_e, "\xE2\x82\xAC", "KeyDown 0 14; Char 0 0; KeyUp 101 0" },
        { "two characters", SDL_SCANCODE_E, SDLK_e, "e\xCC\x81", "KeyDown 0 14; Char 0 0; KeyUp 101 0" },
        // Keys that type no text keep their own byte.
        { "backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr, "KeyDown 8 51; Char 8 0; KeyUp 8 0" },
        { "return", SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, "KeyDown 13 36; Char 13 0; KeyUp 13 0" },
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        Log().lines.clear();
        PushSdl(SdlKey(SDL_KEYDOWN, r.sc, r.sym));
        if (r.text)
            PushSdl(SdlText(r.text));
        // Holding the key: SDL repeats the key and its text; neither reaches the game.
        PushSdl(SdlKey(SDL_KEYDOWN, r.sc, r.sym, 1));
        if (r.text)
            PushSdl(SdlText(r.text));
        PushSdl(SdlKey(SDL_KEYUP, r.sc, r.sym));
        QorEventLoop().RunFor(0);
        EXPECT_EQ(Log().Joined(), r.calls);
    }
    // Text that follows no key (an input method's own) is not the game's.
    Log().lines.clear();
    PushSdl(SdlText("x"));
    QorEventLoop().RunFor(0);
    EXPECT_EQ(Log().Joined(), "");
    m_app.Term();
}

// The accelerator menu's shortcuts are the event host's key bindings: the key press arrives as the
// menu item's command, through the same dispatch as a posted one, and the key itself does not.
TEST_F(FrameTest, ShortcutKeysArriveAsTheirCommands)
{
    Start();
    m_input.AddKeyPress(0, host::kMacKeyQ, 0x11, host::kModControl);
    m_input.AddKeyPress(0, host::kMacKeyF1, 16, 0);
    QorEventLoop().RunFor(0);
    EXPECT_EQ(Log().Joined(),
        "App.Cmd 0 40002 0; Wnd.Cmd 0 40002 0; Mgr.Cmd 0 40002 0; KeyUp 17 0; "
        "App.Cmd 0 42060 0; Wnd.Cmd 0 42060 0; Mgr.Cmd 0 42060 0; KeyUp 16 0");
}
