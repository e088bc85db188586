// The start-up path creates the window before the manager and unwinds in the reverse order, so a
// failure at any step leaves nothing half made behind.
#include "lib/framework/QorGameApp.h"

#include <cstdio>
#include <cstring>

#include "lib/framework/QorGameMgr.h"
#include "platform/host/EventHost.h"
#include "std/TextCopy.h"

// Start-up funnels into the record form of Init, which copies the record, fills in the window's
// creation data, has the factories make a window and a manager, then starts the window and after
// it the manager. Run hands control to the event loop, and OnUpdate passes a tick to the manager
// while updating is on. Abort posts a close and stops the frames; Term deletes the manager, then
// the window, and resets the state.
host::CEventHost* g_MainTimerRef = nullptr;

namespace {

// Window style and extended style of the creation record; carried for callers, read by nothing.
const LONG kQorWindowStyle = 13;
const DWORD kQorWindowExStyle = 0x2000000;

// A null src leaves dst as it was, so the record has to be zeroed first: a null mgrText then stays
// an empty string.
void CopyText(char* dst, size_t size, const char* src)
{
    if (!src)
        return;
    Qor_CopyText(dst, size, src);
}

} // namespace

CQorGameApp::CQorGameApp()
    : m_bUpdating(false)
{
    memset(&m_init, 0, sizeof(m_init));
    memset(&m_createStruct, 0, sizeof(m_createStruct));
    m_pWndClass = nullptr;
    CQorGameApp::Clear();
}

CQorGameApp::~CQorGameApp()
{
    // By now the derived part is gone, so the OnDestroy calls inside Term run this class's
    // versions; a game with its own teardown has to call Term before destruction.
    CQorGameApp::Term();
}

bool CQorGameApp::Init(char** argv, const char* name)
{
    // The flags are zero, so FillCreateStruct takes the screen's size at 0,0 and the default
    // values passed here as width and height go unused.
    return Init(argv, name, name, nullptr, 0, kQorUseDefaultPos, kQorUseDefaultPos);
}

bool CQorGameApp::Init(
    char** argv, const char* title, const char* appName, char* mgrText, DWORD flags, int width, int height)
{
    QorGameAppInit_struct init;
    memset(&init, 0, sizeof(init));
    init.dwSize = sizeof(init);
    init.dwFlags = flags;
    init.argv = argv;
    CopyText(init.szTitle, sizeof(init.szTitle), title);
    CopyText(init.szAppName, sizeof(init.szAppName), appName);
    CopyText(init.szMgrText, sizeof(init.szMgrText), mgrText);
    init.nWidth = width;
    init.nHeight = height;
    return Init(&init, nullptr, nullptr);
}

bool CQorGameApp::Init(QorGameAppInit_struct* init, void** wndClass, tagCREATESTRUCT* createStruct)
{
    // The size serves as a layout check: a record of another size is turned away before any other
    // field is read.
    if (!init || init->dwSize != sizeof(QorGameAppInit_struct)) {
        fprintf(stderr, "CQorGameApp::Init: start-up record of %u bytes, expected %zu\n",
            init ? init->dwSize : 0u, sizeof(QorGameAppInit_struct));
        return false;
    }
    m_bUpdating = true;
    m_bAborting = false;
    m_nAbortCode1 = m_nAbortCode2 = 0;
    m_init = *init;
    // The texts are the caller's; they are read as terminated strings from here on.
    m_init.szMgrText[sizeof(m_init.szMgrText) - 1] = 0;
    m_init.szAppName[sizeof(m_init.szAppName) - 1] = 0;
    m_init.szTitle[sizeof(m_init.szTitle) - 1] = 0;
    m_init.szClassName[sizeof(m_init.szClassName) - 1] = 0;
    if (!m_init.szTitle[0])
        CopyText(m_init.szTitle, sizeof(m_init.szTitle), m_init.szAppName);

    if (wndClass)
        m_pWndClass = *wndClass;
    else
        FillWndClass();
    if (createStruct)
        m_createStruct = *createStruct;
    else
        FillCreateStruct();
    LoadAccelerators(m_init.szAppName);

    m_pGameWnd = OnCreateGameWindow();
    if (!m_pGameWnd) {
        fprintf(stderr, "CQorGameApp::Init: no game window was made\n");
        return false;
    }
    m_pGameMgr = OnCreateGameManager();
    if (!m_pGameMgr) {
        fprintf(stderr, "CQorGameApp::Init: no game manager was made\n");
        return false;
    }
    if (!m_pGameWnd->Init(&m_createStruct, this, !(m_init.dwFlags & kQorAppHidden))) {
        fprintf(stderr, "CQorGameApp::Init: the game window did not start\n");
        OnDestroyGameWindow();
        return false;
    }
    // The manager's Init refuses a window whose IsValid is false, so this has to follow the
    // window's own Init.
    if (!m_pGameMgr->Init(m_pGameWnd, m_init.szMgrText)) {
        fprintf(stderr, "CQorGameApp::Init: the game manager did not start\n");
        OnDestroyGameManager();
        OnDestroyGameWindow();
        return false;
    }
    return true;
}

void CQorGameApp::Term()
{
    OnDestroyGameManager();
    OnDestroyGameWindow();
    Clear();
}

void CQorGameApp::Clear()
{
    // Drops the pointers without deleting, so the pair has to be destroyed first, as Term does.
    m_pGameWnd = nullptr;
    m_pGameMgr = nullptr;
    m_bActive = false;
    m_bAborting = false;
    m_nAbortCode1 = m_nAbortCode2 = 0;
}

int CQorGameApp::Run()
{
    if (!m_pGameWnd || !m_pGameWnd->IsValid())
        return 0;
    host::CEventHost& loop = QorEventLoop();
    g_MainTimerRef = &loop;
    loop.StartTimer(kQorFramePeriodMs);
    loop.Run();
    if (g_MainTimerRef) {
        g_MainTimerRef->StopTimer();
        g_MainTimerRef = nullptr;
    }
    return 1;
}

void CQorGameApp::Abort(int code1, int code2)
{
    // A repeated Abort ends here, so it cannot replace the codes of the first one.
    if (m_bAborting)
        return;
    m_bAborting = true;
    // Posting lets the handler that called Abort finish before the close is processed; a window
    // already closing is not asked again.
    if (m_pGameWnd && !m_pGameWnd->IsClosing())
        m_pGameWnd->PostMessage(WM_CLOSE, 0, 0);
    m_bUpdating = false;
    SetAbortCodes(code1, code2);
}

void CQorGameApp::OnUpdate()
{
    // Ticks can still arrive between an abort and the close, or after OnDestroy has deleted the
    // manager.
    if (!m_bUpdating || !m_pGameMgr)
        return;
    if (m_bActive)
        m_pGameMgr->OnUpdate();
    else
        m_pGameMgr->OnInactiveUpdate();
}

void CQorGameApp::OnDestroy()
{
    // The window object stays for Term to delete. The manager pointer is nulled here, so Term's
    // own delete of it does nothing.
    OnDestroyGameManager();
}

bool CQorGameApp::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CQorGameApp::LoadAccelerators(const char* name)
{
    return name && *name;
}

void CQorGameApp::DisplayAbortMessage() { }

CQorGameWnd* CQorGameApp::OnCreateGameWindow()
{
    return new CQorGameWnd;
}

CQorGameMgr* CQorGameApp::OnCreateGameManager()
{
    return new CQorGameMgr;
}

void CQorGameApp::OnDestroyGameWindow()
{
    delete m_pGameWnd;
    m_pGameWnd = nullptr;
}

void CQorGameApp::OnDestroyGameManager()
{
    delete m_pGameMgr;
    m_pGameMgr = nullptr;
}

void CQorGameApp::FillWndClass() { }

void CQorGameApp::FillCreateStruct()
{
    // There is no menu bar to load here: the menu's commands come from the event host's key
    // bindings, whatever the flags say.
    memset(&m_createStruct, 0, sizeof(m_createStruct));
    int screenW = 0, screenH = 0;
    if (!CQorGameWnd::GetMainScreenSize(&screenW, &screenH))
        fprintf(stderr, "CQorGameApp::FillCreateStruct: the screen's size is not known\n");
    bool windowed = (m_init.dwFlags & kQorAppWindowed) != 0;
    int w = windowed ? m_init.nWidth : screenW;
    int h = windowed ? m_init.nHeight : screenH;
    int x = 0, y = 0;
    if (windowed && (m_init.dwFlags & kQorAppCentred)) {
        // Half the screen minus half the window: on a screen 1920 wide, a window 800 wide starts
        // at 960 - 400 = 560.
        x = screenW / 2 - w / 2;
        y = screenH / 2 - h / 2;
    } else if (windowed)
        x = y = kQorUseDefaultPos;
    m_createStruct.x = x;
    m_createStruct.y = y;
    m_createStruct.cx = w;
    m_createStruct.cy = h;
    // Points into m_init rather than at a copy, so the record must stay in place as long as the
    // creation data is read.
    m_createStruct.lpszName = m_init.szTitle;
    m_createStruct.lpszClass = m_init.szClassName;
    m_createStruct.style = kQorWindowStyle;
    m_createStruct.dwExStyle = kQorWindowExStyle;
}

void CQorGameApp::SetAbortCodes(int code1, int code2)
{
    m_nAbortCode1 = code1;
    m_nAbortCode2 = code2;
}
