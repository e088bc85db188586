// The game's one window, and the bridge between the event host's records and the Windows-style
// calls the game is written against: mouse buttons with MK_ flags, keys with their Mac character
// and virtual key codes, characters, paint, close, activation and commands. Posted window messages
// come back through here too: WM_COMMAND as a command, WM_CLOSE as a close request.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CQorGameApp;
class CQorGameMgr;
namespace host {
class CEventHost;
class CEventSource;
class CHostWindow;
struct HostEvent;
}

// The Windows window-creation record. The window reads its position, size and name.
struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HANDLE hInstance;
    HANDLE hMenu;
    HANDLE hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// A position left to the window system.
const int kQorUseDefaultPos = (int)0x80000000;

// Mouse-handler flags (the Windows MK_ bits).
enum { kQorMouseLeft = 0x01, kQorMouseRight = 0x02, kQorMouseShift = 0x04, kQorMouseControl = 0x08 };

// The messages RemoveMessage knows, and the zoom box's system command, beside those of Messages.h.
enum { kQorMsgLButtonDown = 513, kQorSysMaximize = 0xF030 };

class CQorGameWnd {
public:
    CQorGameWnd();
    virtual ~CQorGameWnd();
    CQorGameWnd(const CQorGameWnd&) = delete;
    CQorGameWnd& operator=(const CQorGameWnd&) = delete;

    // Opens the window and starts taking events. False without a record or application, when a
    // window is already current, or when the window cannot be opened.
    virtual bool Init(tagCREATESTRUCT* cs, CQorGameApp* app, int show);
    virtual void Term();
    virtual void Clear();

    // Sees every event that reaches the window first; true keeps it from the translation.
    virtual bool OnMessageMac(const host::HostEvent* ev);
    virtual bool OnMessage(DWORD msg, WPARAM wParam, LPARAM lParam);
    virtual bool OnCommand(WORD notify, DWORD id, LPARAM param);
    virtual bool OnCreate(tagCREATESTRUCT* cs);
    // Hides the window, stops the frame timer, destroys the manager and ends the event loop; a
    // second request does nothing.
    virtual bool OnClose();
    virtual bool OnMove(int x, int y);
    virtual bool OnSize(int type, int width, int height);
    virtual bool OnPaint();
    virtual bool OnChar(int ch, LONG flags);
    virtual bool OnImeChar(UINT ch, LONG flags);
    virtual bool OnImeComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeStartComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeEndComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnUniChar(UINT ch, LONG flags);
    virtual bool OnKeyDown(int ch, LONG key);
    virtual bool OnKeyUp(int ch, LONG key);
    virtual bool OnSysKeyDown(int ch, LONG key);
    virtual bool OnSysCommand(int cmd);
    virtual bool OnActivateApp(DWORD active, DWORD threadId);
    virtual bool OnDestroy();
    virtual bool OnLButtonDown(WORD flags, int x, int y);
    virtual bool OnRButtonDown(WORD flags, int x, int y);
    virtual bool OnLButtonUp(WORD flags, int x, int y);
    virtual bool OnRButtonUp(WORD flags, int x, int y);
    virtual bool OnMouseMove(WORD flags, int x, int y);
    virtual bool OnLButtonDblClick(WORD flags, int x, int y);
    virtual bool OnRButtonDblClick(WORD flags, int x, int y);
    // Offers a command to the application, this window and the manager, in that order, until one
    // takes it (through the receivers registered with the platform's message layer). wParam: the
    // notification code in the high 16 bits, the command id in the low 16.
    virtual bool DispatchCommand(WPARAM wParam, LPARAM lParam);

    // WM_COMMAND handled at once: 0 when a handler took it, eventNotHandledErr when none did.
    int SendCommand(DWORD id, LPARAM param);
    // WM_COMMAND, or any window message, handled on a later turn of the event loop.
    int PostCommand(DWORD id, LPARAM param);
    int PostMessage(DWORD msg, WPARAM wParam, LPARAM lParam);

    void SetClosingFlag(bool closing) { m_bClosing = closing; }
    bool IsClosing() const { return m_bClosing; }
    // The session asked the program to end (a signal, a logout): a close the game may not refuse.
    bool IsSessionEnding() const { return m_bSessionEnding; }
    bool IsValid() const { return m_pWindow != nullptr; }
    // The handle the game posts its commands to (g_hWnd) stands for the host window itself.
    HWND GetHandle() const { return reinterpret_cast<HWND>(m_pWindow); }
    host::CHostWindow* GetHostWindow() const { return m_pWindow; }
    CQorGameApp* GetGameApp() const { return m_pGameApp; }
    CQorGameMgr* GetGameMgr() const { return m_pGameMgr; }
    static CQorGameWnd* GetGameWnd() { return s_pQorGameWnd; }

    // The mouse movement summed since the last call.
    static void GetLastMouseDeltas(int* dx, int* dy);
    // Drops pending input: every key-down for WM_KEYDOWN, every mouse-down for WM_LBUTTONDOWN.
    void RemoveMessage(int msg, int unused);

    // The main screen's size in pixels, for placing the window before it exists.
    static bool GetMainScreenSize(int* width, int* height);

    // Tests give the window a stand-in for the screen and for the input before Init; without them
    // Init opens an SDL window and reads SDL's input. Null restores the default.
    static void SetHostWindow(host::CHostWindow* window);
    static void SetEventSource(host::CEventSource* source);

protected:
    host::CHostWindow* m_pWindow; // null before Init and after Term
    CQorGameApp* m_pGameApp;
    CQorGameMgr* m_pGameMgr;
    bool m_bClosing;
    bool m_bSessionEnding;

    static CQorGameWnd* s_pQorGameWnd;

private:
    friend class CQorGameWndEvents;
    // What Init made itself and Term must release.
    host::CHostWindow* m_pOwnWindow;
    host::CEventSource* m_pSource;
    host::CEventSource* m_pOwnSource;
};

// The loop every posted message goes to and whose timer drives the frames.
host::CEventHost& QorEventLoop();
