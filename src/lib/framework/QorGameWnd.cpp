// The event translation runs in two stages, as window systems route events: the window's handler
// takes input and window events while the application is in front, and what it leaves goes to the
// application's handler (commands, close requests, activation), which also works in the background.
#include "lib/framework/QorGameWnd.h"

#include <cstdio>

#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/font/QorConvertUTF.h"
#include "platform/host/EventHost.h"
#include "platform/host/SdlEvents.h"
#include "platform/host/SdlWindow.h"
#include "platform/win/MessageReceiver.h"
#include "platform/win/WinUtils.h"

CQorGameWnd* CQorGameWnd::s_pQorGameWnd = nullptr;

namespace {

int lastMouseDeltaX = 0;
int lastMouseDeltaY = 0;

host::CHostWindow* s_pHostWindow = nullptr;
host::CEventSource* s_pEventSource = nullptr;

WORD ModifierFlags(DWORD modifiers)
{
    WORD flags = 0;
    if (modifiers & host::kModControl)
        flags |= kQorMouseControl;
    if (modifiers & host::kModShift)
        flags |= kQorMouseShift;
    return flags;
}

} // namespace

// The receiver the event host hands every record and timer tick to, and the receivers of commands
// and window requests the platform's message layer offers posted and sent messages to. All of the
// game window's registration with the platform is here.
class CQorGameWndEvents : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent& ev) override;

    void OnHostTimer() override
    {
        CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
        if (wnd && wnd->GetGameApp())
            wnd->GetGameApp()->OnUpdate();
    }

    static void Attach(CQorGameWnd* wnd)
    {
        QorEventLoop().Init(&s_handler, wnd->m_pSource);
        SetCommandReceiver(kCommandApp, &s_appCommands);
        SetCommandReceiver(kCommandWindow, &s_wndCommands);
        SetCommandReceiver(kCommandManager, &s_mgrCommands);
        SetWindowReceiver(&s_requests);
    }

    static void Detach()
    {
        SetCommandReceiver(kCommandApp, nullptr);
        SetCommandReceiver(kCommandWindow, nullptr);
        SetCommandReceiver(kCommandManager, nullptr);
        SetWindowReceiver(nullptr);
        QorEventLoop().Term();
    }

private:
    static bool IsInFront(CQorGameWnd* wnd)
    {
        return wnd && wnd->GetGameApp() && wnd->GetGameApp()->IsActive();
    }
    static bool WindowProc(const host::HostEvent& ev);
    static bool GameAppProc(const host::HostEvent& ev);
    static bool MouseProc(CQorGameWnd* wnd, const host::HostEvent& ev);

    class CAppCommands : public CCommandReceiver {
        bool OnCommand(unsigned short notify, unsigned long id, long param) override
        {
            CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
            return wnd && wnd->GetGameApp() && wnd->GetGameApp()->OnCommand(notify, (DWORD)id, param);
        }
    };
    class CWndCommands : public CCommandReceiver {
        bool OnCommand(unsigned short notify, unsigned long id, long param) override
        {
            CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
            return wnd && wnd->OnCommand(notify, (DWORD)id, param);
        }
    };
    class CMgrCommands : public CCommandReceiver {
        bool OnCommand(unsigned short notify, unsigned long id, long param) override
        {
            CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
            return wnd && wnd->GetGameMgr() && wnd->GetGameMgr()->OnCommand(notify, (DWORD)id, param);
        }
    };
    class CRequests : public CWindowReceiver {
        // A posted WM_CLOSE is the close box's request; a closing window takes no more of them.
        bool OnCloseRequest() override
        {
            CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
            return wnd && !wnd->IsClosing() && wnd->OnClose();
        }
        bool OnCollapse() override
        {
            CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
            if (!IsInFront(wnd) || !wnd->GetHostWindow())
                return false;
            wnd->GetHostWindow()->Minimise();
            return true;
        }
    };

    static CQorGameWndEvents s_handler;
    static CAppCommands s_appCommands;
    static CWndCommands s_wndCommands;
    static CMgrCommands s_mgrCommands;
    static CRequests s_requests;
};

CQorGameWndEvents CQorGameWndEvents::s_handler;
CQorGameWndEvents::CAppCommands CQorGameWndEvents::s_appCommands;
CQorGameWndEvents::CWndCommands CQorGameWndEvents::s_wndCommands;
CQorGameWndEvents::CMgrCommands CQorGameWndEvents::s_mgrCommands;
CQorGameWndEvents::CRequests CQorGameWndEvents::s_requests;

bool CQorGameWndEvents::OnHostEvent(const host::HostEvent& ev)
{
    CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
    if (ev.nKind == host::kEventCommand || ev.nKind == host::kEventMessage) {
        // Window messages: the window's first look while in front, then the message layer's routing
        // (commands through DispatchCommand; WM_CLOSE and SC_MINIMIZE to the window's requests).
        if (IsInFront(wnd) && wnd->OnMessageMac(&ev))
            return true;
        if (ev.nKind == host::kEventCommand)
            return wnd && wnd->DispatchCommand(ev.dwCommand, ev.lParam);
        return DeliverHostMessage(ev);
    }
    return WindowProc(ev) || GameAppProc(ev);
}

bool CQorGameWndEvents::WindowProc(const host::HostEvent& ev)
{
    CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
    // A part of the window that something lay over is shown again in the background too: a window
    // manager gives the focus to what covered the window and back only after the window system
    // asked for the uncovered part, which would otherwise show what covered it until the picture
    // there changed.
    // A new size likewise: the picture is shown again at it.
    if (!IsInFront(wnd)) {
        if (!wnd || wnd->IsClosing())
            return false;
        if (ev.nKind == host::kEventPaint)
            return wnd->OnPaint();
        if (ev.nKind == host::kEventSize)
            return wnd->OnSize(0, ev.nX, ev.nY);
        return false;
    }
    if (wnd->OnMessageMac(&ev))
        return true;
    switch (ev.nKind) {
    case host::kEventClose:
        return wnd->OnClose();
    case host::kEventPaint:
        return wnd->OnPaint();
    case host::kEventSize:
        return wnd->OnSize(0, ev.nX, ev.nY);
    case host::kEventKeyDown: {
        // The character follows its key whatever the key handler answered.
        bool key = wnd->OnKeyDown(ev.byChar, ev.byMacKey);
        bool ch = wnd->OnChar(ev.byChar, 0);
        return key || ch;
    }
    case host::kEventKeyUp:
        return wnd->OnKeyUp(ev.byChar, 0);
    case host::kEventText: {
        // Typed text reaches the text fields one code point at a time.
        unsigned long points[sizeof(ev.szText) + 1];
        QorConvertUTF8ToUTF32(ev.szText, points, (int)(sizeof(points) / sizeof(points[0])), lenientConversion);
        bool any = false;
        for (int i = 0; points[i]; i++)
            any = wnd->OnUniChar((UINT)points[i], 0) || any;
        return any;
    }
    case host::kEventMouseDown:
    case host::kEventMouseUp:
    case host::kEventMouseMove:
        return MouseProc(wnd, ev);
    default:
        return false;
    }
}

bool CQorGameWndEvents::MouseProc(CQorGameWnd* wnd, const host::HostEvent& ev)
{
    // Above the picture (the title strip, or outside while the mouse is captured) is not the game's.
    if (ev.nY < 0)
        return false;
    WORD flags = ModifierFlags(ev.dwModifiers);
    if (ev.nKind == host::kEventMouseMove) {
        lastMouseDeltaX += ev.nDX;
        lastMouseDeltaY += ev.nDY;
        return wnd->OnMouseMove(flags, ev.nX, ev.nY);
    }
    // A one-button mouse clicks right with Control held.
    bool right = ev.nButton == host::kButtonRight || ev.nButton == host::kButtonMiddle
        || (ev.nButton == host::kButtonLeft && (ev.dwModifiers & host::kModControl));
    if (ev.nKind == host::kEventMouseUp)
        return right ? wnd->OnRButtonUp(flags, ev.nX, ev.nY) : wnd->OnLButtonUp(flags, ev.nX, ev.nY);
    if (right) {
        flags |= kQorMouseRight;
        if (ev.nClicks > 1 && wnd->OnRButtonDblClick(flags, ev.nX, ev.nY))
            return true;
        return wnd->OnRButtonDown(flags, ev.nX, ev.nY);
    }
    flags |= kQorMouseLeft;
    if (ev.nClicks > 1 && wnd->OnLButtonDblClick(flags, ev.nX, ev.nY))
        return true;
    return wnd->OnLButtonDown(flags, ev.nX, ev.nY);
}

bool CQorGameWndEvents::GameAppProc(const host::HostEvent& ev)
{
    CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
    if (!wnd)
        return false;
    // A closing window takes only commands, and those come through the message layer.
    if (wnd->IsClosing())
        return false;
    switch (ev.nKind) {
    case host::kEventFocus:
        return wnd->OnActivateApp(ev.bActive ? 1 : 0, GetCurrentThreadId());
    case host::kEventClose:
        return wnd->OnClose();
    case host::kEventQuit:
        // The session is ending: close as the close box does, so that the game shuts down in order,
        // but with no way for the game to stay open.
        wnd->m_bSessionEnding = true;
        wnd->OnClose();
        return true;
    default:
        return false;
    }
}

host::CEventHost& QorEventLoop()
{
    return host::MainEventHost();
}

CQorGameWnd::CQorGameWnd()
    : m_pOwnWindow(nullptr)
    , m_pSource(nullptr)
    , m_pOwnSource(nullptr)
{
    CQorGameWnd::Clear();
}

CQorGameWnd::~CQorGameWnd()
{
    CQorGameWnd::Term();
}

void CQorGameWnd::SetHostWindow(host::CHostWindow* window)
{
    s_pHostWindow = window;
}

void CQorGameWnd::SetEventSource(host::CEventSource* source)
{
    s_pEventSource = source;
}

bool CQorGameWnd::GetMainScreenSize(int* width, int* height)
{
    host::CSdlWindow probe;
    host::CHostWindow* window = s_pHostWindow ? s_pHostWindow : &probe;
    host::DisplayMode mode;
    if (!window->GetDesktopMode(&mode)) {
        *width = *height = 0;
        return false;
    }
    *width = mode.nWidth;
    *height = mode.nHeight;
    return true;
}

bool CQorGameWnd::Init(tagCREATESTRUCT* cs, CQorGameApp* app, int show)
{
    if (!cs || !app || s_pQorGameWnd)
        return false;
    m_pGameApp = app;
    m_pGameMgr = app->GetGameMgr();
    s_pQorGameWnd = this;
    m_bClosing = false;

    host::CHostWindow* window = s_pHostWindow;
    if (!window)
        window = m_pOwnWindow = new host::CSdlWindow;
    host::WindowDesc desc;
    desc.szTitle = cs->lpszName ? cs->lpszName : "";
    desc.nWidth = cs->cx;
    desc.nHeight = cs->cy;
    desc.bFullScreen = false;
    desc.bHidden = !show;
    // The window system centres exactly as the creation record's position was computed.
    desc.bCentred = !(cs->x == kQorUseDefaultPos && cs->y == kQorUseDefaultPos);
    if (!window->Open(desc)) {
        fprintf(
            stderr, "CQorGameWnd::Init: cannot open the %d x %d window '%s'\n", cs->cx, cs->cy, desc.szTitle);
        Term();
        return false;
    }
    m_pWindow = window;

    m_pSource = s_pEventSource;
    if (!m_pSource) {
        host::CSdlEvents* input = new host::CSdlEvents;
        m_pSource = m_pOwnSource = input;
        if (!input->Init(window)) {
            fprintf(stderr, "CQorGameWnd::Init: cannot read the window's input\n");
            Term();
            return false;
        }
    }
    CQorGameWndEvents::Attach(this);
    if (show)
        m_pWindow->Show(true);
    return true;
}

void CQorGameWnd::Term()
{
    if (m_pSource)
        CQorGameWndEvents::Detach();
    delete m_pOwnSource;
    m_pOwnSource = nullptr;
    m_pSource = nullptr;
    if (m_pWindow)
        m_pWindow->Close();
    delete m_pOwnWindow;
    m_pOwnWindow = nullptr;
    m_pWindow = nullptr;
    Clear();
}

void CQorGameWnd::Clear()
{
    m_pWindow = nullptr;
    m_pGameApp = nullptr;
    m_pGameMgr = nullptr;
    m_bClosing = false;
    m_bSessionEnding = false;
    // Another window may be the current one (this one failed to start beside it).
    if (s_pQorGameWnd == this)
        s_pQorGameWnd = nullptr;
}

bool CQorGameWnd::OnMessageMac(const host::HostEvent*)
{
    return false;
}

bool CQorGameWnd::OnMessage(DWORD, WPARAM, LPARAM)
{
    return false;
}

bool CQorGameWnd::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CQorGameWnd::OnCreate(tagCREATESTRUCT*)
{
    return false;
}

bool CQorGameWnd::OnClose()
{
    if (m_bClosing)
        return true;
    m_bClosing = true;
    if (IsValid()) {
        m_pWindow->Show(false);
        if (g_MainTimerRef) {
            g_MainTimerRef->StopTimer();
            g_MainTimerRef = nullptr;
        }
        OnDestroy();
    }
    return true;
}

bool CQorGameWnd::OnMove(int, int)
{
    return false;
}

bool CQorGameWnd::OnSize(int, int, int)
{
    return false;
}

bool CQorGameWnd::OnPaint()
{
    return m_pGameMgr ? m_pGameMgr->OnPaint() : false;
}

bool CQorGameWnd::OnChar(int ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnChar(ch, flags) : false;
}

bool CQorGameWnd::OnImeChar(UINT ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnImeChar(ch, flags) : false;
}

bool CQorGameWnd::OnImeComposition(HWND wnd, UINT ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnImeComposition(wnd, ch, flags) : false;
}

bool CQorGameWnd::OnImeStartComposition(HWND wnd, UINT ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnImeStartComposition(wnd, ch, flags) : false;
}

bool CQorGameWnd::OnImeEndComposition(HWND wnd, UINT ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnImeEndComposition(wnd, ch, flags) : false;
}

bool CQorGameWnd::OnUniChar(UINT ch, LONG flags)
{
    return m_pGameMgr ? m_pGameMgr->OnUniChar(ch, flags) : false;
}

bool CQorGameWnd::OnKeyDown(int ch, LONG key)
{
    return m_pGameMgr ? m_pGameMgr->OnKeyDown(ch, key) : false;
}

bool CQorGameWnd::OnKeyUp(int ch, LONG key)
{
    return m_pGameMgr ? m_pGameMgr->OnKeyUp(ch, key) : false;
}

bool CQorGameWnd::OnSysKeyDown(int ch, LONG key)
{
    return m_pGameMgr ? m_pGameMgr->OnSysKeyDown(ch, key) : false;
}

bool CQorGameWnd::OnSysCommand(int cmd)
{
    return m_pGameMgr ? m_pGameMgr->OnSysCommand(cmd) : false;
}

bool CQorGameWnd::OnActivateApp(DWORD active, DWORD)
{
    if (m_pGameApp)
        m_pGameApp->SetActive(active != 0);
    return false;
}

bool CQorGameWnd::OnDestroy()
{
    if (m_pGameApp)
        m_pGameApp->OnDestroy();
    m_pGameMgr = nullptr;
    if (m_pGameApp && m_pGameApp->IsAborting())
        m_pGameApp->DisplayAbortMessage();
    QorEventLoop().Quit();
    return false;
}

bool CQorGameWnd::OnLButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnRButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnLButtonUp(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnRButtonUp(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnMouseMove(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnLButtonDblClick(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::OnRButtonDblClick(WORD, int, int)
{
    return false;
}

bool CQorGameWnd::DispatchCommand(WPARAM wParam, LPARAM lParam)
{
    return DispatchPostedCommand((unsigned long)wParam, (long)lParam);
}

int CQorGameWnd::SendCommand(DWORD id, LPARAM param)
{
    return SendMessage(GetHandle(), WM_COMMAND, id, param);
}

int CQorGameWnd::PostCommand(DWORD id, LPARAM param)
{
    return ::PostMessage(GetHandle(), WM_COMMAND, id, param);
}

int CQorGameWnd::PostMessage(DWORD msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(GetHandle(), (int)msg, wParam, lParam);
}

void CQorGameWnd::GetLastMouseDeltas(int* dx, int* dy)
{
    if (dx)
        *dx = lastMouseDeltaX;
    if (dy)
        *dy = lastMouseDeltaY;
    lastMouseDeltaX = 0;
    lastMouseDeltaY = 0;
}

void CQorGameWnd::RemoveMessage(int msg, int)
{
    int kind = msg == WM_KEYDOWN    ? host::kEventKeyDown
        : msg == kQorMsgLButtonDown ? host::kEventMouseDown
                                    : 0;
    if (!kind)
        return;
    // Input the source still holds is taken first, so that it is dropped as well.
    if (m_pSource)
        m_pSource->Pump(&QorEventLoop());
    QorEventLoop().RemovePending(kind);
}
