// The character byte of a key comes with its key-down: the text SDL types for a key (which knows the
// keyboard layout, dead keys and Shift) arrives as a separate event right after the key-down and is
// folded into it, so key and character always travel as one record. Keys that type no text (editing
// keys, Control combinations) keep the byte the key table gives them.
#include "platform/host/SdlEvents.h"

#include <SDL2/SDL.h>
#include <cstdio>

#include "platform/host/HostWindow.h"
#include "platform/host/MacKeyCodes.h"

namespace host {
namespace {

    DWORD ModifiersOf(Uint16 mod)
    {
        DWORD m = 0;
        if (mod & KMOD_SHIFT)
            m |= kModShift;
        if (mod & KMOD_CTRL)
            m |= kModControl;
        if (mod & KMOD_ALT)
            m |= kModOption;
        if (mod & KMOD_GUI)
            m |= kModCommand;
        if (mod & KMOD_CAPS)
            m |= kModCapsLock;
        return m;
    }

    int ButtonOf(Uint8 button)
    {
        switch (button) {
        case SDL_BUTTON_LEFT:
            return kButtonLeft;
        case SDL_BUTTON_RIGHT:
            return kButtonRight;
        case SDL_BUTTON_MIDDLE:
            return kButtonMiddle;
        default:
            return 0;
        }
    }

    DWORD ButtonsHeld(Uint32 state)
    {
        DWORD held = 0;
        if (state & SDL_BUTTON_LMASK)
            held |= 1u << (kButtonLeft - 1);
        if (state & SDL_BUTTON_RMASK)
            held |= 1u << (kButtonRight - 1);
        if (state & SDL_BUTTON_MMASK)
            held |= 1u << (kButtonMiddle - 1);
        return held;
    }

} // namespace

CSdlEvents::CSdlEvents()
    : m_pWindow(nullptr)
    , m_bInit(false)
    , m_dwWakeType(0)
    , m_bWakePending(false)
    , m_pHeld(new SDL_Event)
    , m_bHeld(false)
{
}

CSdlEvents::~CSdlEvents()
{
    Term();
    delete m_pHeld;
}

bool CSdlEvents::Init(CHostWindow* window)
{
    Term();
    // The close box is the window's close request alone, which the game may refuse (a game that
    // cannot be saved stays open); SDL would follow it with its quit event, which is the session's
    // end, refused by nothing.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "host: cannot start SDL events: %s\n", SDL_GetError());
        return false;
    }
    Uint32 type = SDL_RegisterEvents(1);
    if (type == (Uint32)-1) {
        fprintf(stderr, "host: no SDL user event type left for waking the event loop\n");
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    m_dwWakeType = type;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StartTextInput();
    m_pWindow = window;
    m_bInit = true;
    return true;
}

void CSdlEvents::Term()
{
    if (m_bInit)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    m_bInit = false;
    m_bHeld = false;
    m_pWindow = nullptr;
}

bool CSdlEvents::Translate(const SDL_Event& sdl, HostEvent* out) const
{
    switch (sdl.type) {
    case SDL_QUIT:
        *out = MakeEvent(kEventQuit);
        return true;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            *out = MakeEvent(kEventClose);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            *out = MakeEvent(kEventFocus);
            out->bActive = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            *out = MakeEvent(kEventPaint);
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            *out = MakeEvent(kEventSize);
            if (m_pWindow)
                m_pWindow->GetDrawableSize(&out->nX, &out->nY);
            else {
                out->nX = sdl.window.data1;
                out->nY = sdl.window.data2;
            }
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Holding a key gives one key-down, as the game expects.
        if (sdl.key.repeat)
            return false;
        BYTE mac = MacKeyFromScancode(sdl.key.keysym.scancode);
        if (mac == kMacKeyNone)
            return false;
        DWORD mods = ModifiersOf(sdl.key.keysym.mod);
        BYTE ch = MacCharForKey(sdl.key.keysym.scancode, sdl.key.keysym.sym, mods);
        *out = MakeKey(sdl.type == SDL_KEYDOWN ? kEventKeyDown : kEventKeyUp, mac, ch, mods);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = ButtonOf(sdl.button.button);
        if (!button)
            return false;
        int x = sdl.button.x, y = sdl.button.y;
        if (m_pWindow)
            m_pWindow->WindowToPicture(sdl.button.x, sdl.button.y, &x, &y);
        *out = MakeMouse(sdl.type == SDL_MOUSEBUTTONDOWN ? kEventMouseDown : kEventMouseUp, button, x, y,
            ModifiersOf(SDL_GetModState()));
        if (sdl.type == SDL_MOUSEBUTTONDOWN)
            out->nClicks = sdl.button.clicks;
        return true;
    }
    case SDL_MOUSEMOTION: {
        int x = sdl.motion.x, y = sdl.motion.y;
        if (m_pWindow)
            m_pWindow->WindowToPicture(sdl.motion.x, sdl.motion.y, &x, &y);
        *out = MakeMouse(kEventMouseMove, 0, x, y, ModifiersOf(SDL_GetModState()));
        out->nDX = sdl.motion.xrel;
        out->nDY = sdl.motion.yrel;
        out->dwButtons = ButtonsHeld(sdl.motion.state);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        int wx = 0, wy = 0, x, y;
        SDL_GetMouseState(&wx, &wy);
        x = wx;
        y = wy;
        if (m_pWindow)
            m_pWindow->WindowToPicture(wx, wy, &x, &y);
        *out = MakeMouse(kEventMouseWheel, 0, x, y, ModifiersOf(SDL_GetModState()));
        int flip = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        out->nDX = sdl.wheel.x * flip;
        out->nDY = sdl.wheel.y * flip;
        return true;
    }
    default:
        return false;
    }
}

void CSdlEvents::Pump(CEventHost* host)
{
    if (!m_bInit)
        return;
    m_bWakePending.store(false);
    // A key-down waits for the text it types, which SDL queues right behind it.
    HostEvent key;
    bool keyWaiting = false;
    auto take = [&](const SDL_Event& sdl) {
        if (sdl.type == SDL_TEXTINPUT) {
            // A key's own text is folded into its key-down as one byte too, for the screens that read
            // keys; the text itself follows for the fields that take any character.
            if (keyWaiting) {
                key.byChar = Latin1FromUtf8(sdl.text.text);
                host->PostInput(key);
                keyWaiting = false;
            }
            host->PostInput(MakeText(sdl.text.text));
            return;
        }
        if (keyWaiting) {
            host->PostInput(key);
            keyWaiting = false;
        }
        HostEvent ev;
        if (!Translate(sdl, &ev))
            return;
        if (ev.nKind == kEventKeyDown) {
            key = ev;
            keyWaiting = true;
        } else
            host->PostInput(ev);
    };
    if (m_bHeld)
        take(*m_pHeld);
    m_bHeld = false;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl))
        take(sdl);
    if (keyWaiting)
        host->PostInput(key);
}

void CSdlEvents::Wait(DWORD ms)
{
    if (m_bInit && !m_bHeld)
        m_bHeld = SDL_WaitEventTimeout(m_pHeld, (int)ms) == 1;
}

void CSdlEvents::Wake()
{
    if (!m_bInit || m_bWakePending.exchange(true))
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = m_dwWakeType;
    SDL_PushEvent(&ev);
}

} // namespace host
