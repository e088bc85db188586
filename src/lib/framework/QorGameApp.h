// The root of the application framework: takes the start-up record, creates the one game window
// and the one game manager through factories the game overrides, runs the event loop with the
// 25 ms timer that drives every frame, and tears the pair down again.
#pragma once
#include "lib/framework/QorGameWnd.h"
#include "platform/win/WinTypes.h"

class CQorGameMgr;
namespace host {
class CEventHost;
}

// The start-up record. Its first field holds the record's own size, checked by Init.
struct QorGameAppInit_struct {
    uint32_t dwSize;
    uint32_t dwFlags;
    char** argv;
    char szMgrText[256]; // handed to the manager's Init
    char szAppName[128];
    char szTitle[256]; // empty: the application name
    char szClassName[128];
    int32_t nWidth;
    int32_t nHeight;
};

// Start-up flags the framework reads (the others are carried).
enum {
    kQorAppWindowed = 0x01, // the record's size; otherwise the window covers the screen at 0,0
    kQorAppCentred = 0x04, // with kQorAppWindowed: centred on the screen
    kQorAppNoMenuBar = 0x20, // with kQorAppWindowed: no menu bar
    kQorAppHidden = 0x80, // the window starts hidden
};

// The frame timer's period in ms: 40 frames a second at most.
const DWORD kQorFramePeriodMs = 25;

// The event loop whose frame timer runs, null when none does. Whoever stops the timer clears it,
// so that it is stopped once.
extern host::CEventHost* g_MainTimerRef;

class CQorGameApp {
public:
    CQorGameApp();
    virtual ~CQorGameApp();
    CQorGameApp(const CQorGameApp&) = delete;
    CQorGameApp& operator=(const CQorGameApp&) = delete;

    // Title and application name both name; a window placed by the window system.
    virtual bool Init(char** argv, const char* name);
    virtual bool Init(char** argv, const char* title, const char* appName, char* mgrText, DWORD flags,
        int width, int height);
    // createStruct null: made by FillCreateStruct. wndClass is kept and not used.
    virtual bool Init(QorGameAppInit_struct* init, void** wndClass, tagCREATESTRUCT* createStruct);
    virtual void Term();
    virtual void Clear();
    // Runs frames and events until the window closes; 0 when there is no window.
    virtual int Run();
    // Asks the program to end in order: the window is closed through a posted WM_CLOSE and frames
    // stop at once. The codes are kept for DisplayAbortMessage.
    virtual void Abort(int code1, int code2);
    // One timer tick.
    virtual void OnUpdate();
    // The window went away: the manager goes with it.
    virtual void OnDestroy();
    // The first handler of every command; the framework takes none.
    virtual bool OnCommand(WORD notify, DWORD id, LPARAM param);
    // The key bindings are the event host's table; this says only whether a name was given.
    virtual bool LoadAccelerators(const char* name);
    virtual void DisplayAbortMessage();
    virtual CQorGameWnd* OnCreateGameWindow();
    virtual CQorGameMgr* OnCreateGameManager();
    virtual void OnDestroyGameWindow();
    virtual void OnDestroyGameManager();
    virtual void FillWndClass();
    virtual void FillCreateStruct();

    CQorGameWnd* GetGameWnd() const { return m_pGameWnd; }
    CQorGameMgr* GetGameMgr() const { return m_pGameMgr; }
    void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    void SetUpdating(bool updating) { m_bUpdating = updating; }
    bool IsUpdating() const { return m_bUpdating; }
    bool IsAborting() const { return m_bAborting; }
    void SetAbortCodes(int code1, int code2);
    const QorGameAppInit_struct& GetInitRecord() const { return m_init; }
    const tagCREATESTRUCT& GetCreateStruct() const { return m_createStruct; }

protected:
    CQorGameWnd* m_pGameWnd; // owned
    CQorGameMgr* m_pGameMgr; // owned
    QorGameAppInit_struct m_init;
    void* m_pWndClass;
    tagCREATESTRUCT m_createStruct;
    bool m_bActive; // the application is in front
    bool m_bUpdating; // frames run
    bool m_bAborting;
    int m_nAbortCode1;
    int m_nAbortCode2;
};
