// The three pages of the engine: the screen (view page), the work page every frame is composed on,
// and the back page holding the background. Every frame ends in FullSwap: the screen shows the work
// page, then the work page becomes a copy of the back page again.
#pragma once
#include "engine/KezObj.h"

class CViewPage;
class CVirtPage;
class CPage;
class CRezItm;
class CPageMgr;

// Start-up errors of the pages, recorded through the engine.
enum {
    PAGEERR_VIEW = 2001,
    PAGEERR_WORK = 2002,
    PAGEERR_BACK = 2003,
    PAGEERR_DISPLAY = 3001, // the display manager failed without a code of its own
    PAGEERR_SCREEN = 3002, // no valid screen surface
    PAGEERR_DISPLAYBASE = 32000, // plus the display manager's own code 1001 to 1005
    PAGEERR_WORKSIZE = 4001,
    PAGEERR_OTHERSIZE = 4002,
    PAGEERR_WORKSURFACE = 4003,
    PAGEERR_OTHERSURFACE = 4004,
};

// Shows a composed frame in place of the whole-page show; false leaves the frame to the usual show.
typedef bool (*PageShowFunc)(CPageMgr* pages);

class CPageMgr : public CKezObj {
public:
    CPageMgr(CKez* kez, DWORD id, DWORD flags);
    ~CPageMgr() override;

    bool IsValid() override { return m_pViewPage && m_pWorkPage && m_pBackPage; }
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_PAGEMGR; }
    // Depth 0 takes the desktop's; flag 0x1 leaves the back page without a surface.
    virtual int Init(int width, int height, int depth, DWORD flags);

    CViewPage* GetViewPage() const { return m_pViewPage; }
    CVirtPage* GetWorkPage() const { return m_pWorkPage; }
    CVirtPage* GetBackPage() const { return m_pBackPage; }

    // Presents the frame and starts the next one from the background.
    int FullSwap();
    // While set, every FullSwap shows its frame through show (a transition revealing the screen
    // piece by piece over several frames); null shows whole frames again.
    void SetFrameShow(PageShowFunc show) { m_pfnFrameShow = show; }
    bool HasFrameShow() const { return m_pfnFrameShow != nullptr; }
    // Shows the work page for 1, the back page otherwise.
    int DisplayPage(int which);
    void DisplayClearPage(DWORD colour);
    // One clear and show per buffer of the flipping chain.
    void DisplayClearPages(DWORD colour);
    int CopyViewPage(CVirtPage* target);
    int CopyViewPageToWorkPage();
    int CopyViewPageToBackPage();
    int CopyWorkPageToBackPage();
    int CopyBackPageToWorkPage();
    // Loads a picture into the back page for 2, the work page otherwise.
    int AddPage(const char* path, int which);
    int AddPage(CRezItm* item, int which);
    int AddBackPage(int copy, DWORD flags);
    bool ExistBackPage() const;
    void RemoveBackPage();
    int Restore();
    int SetResolution(int width, int height, int depth);
    int SetWindowed() { return Rebuild(); }
    int SetFullScreen() { return Rebuild(); }
    void DirtySwap();
    void FlirtySwap();

private:
    // Tears the pages and the display down and builds them again in the engine's current mode.
    int Rebuild();
    CVirtPage* PageFor(int which) const;

    CViewPage* m_pViewPage;
    CVirtPage* m_pWorkPage;
    CVirtPage* m_pBackPage;
    PageShowFunc m_pfnFrameShow;
};
