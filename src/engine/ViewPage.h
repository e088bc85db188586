// The screen: the display's primary surface when windowed, its flipping chain in full screen. It
// shows the work page each frame, whole or by rectangles.
#pragma once
#include "engine/Page.h"

class CDirectSurf;
class CVirtPage;

class CViewPage : public CPage {
public:
    CViewPage(CKez* kez, DWORD id, DWORD flags);
    ~CViewPage() override;

    bool IsValid() override { return m_pSurface != nullptr && CPage::IsValid(); }
    void Term() override;
    int GetType() override { return KEZTYPE_VIEWPAGE; }
    using CPage::Init;
    // Opens the display manager windowed or full screen and takes its screen surface.
    int Init(int width, int height, int depth) override;
    int SetResolution(int width, int height, int depth) override;

    int Restore();
    CDirectSurf* GetSurface() const { return m_pSurface; }
    // Shows the work page: a flip in full screen, a blit into the window otherwise.
    int Update();
    int Display() { return Update(); }
    int Display(CVirtPage* page);
    int Display(CVirtPage* page, tagRECT* rect);
    int Display(CVirtPage* page, tagRECT* dest, tagRECT* src);
    int Display(CVirtPage* page, POINT at, tagSIZE size);
    int DisplayWindowed(CVirtPage* page);
    int DisplayWindowed(CVirtPage* page, tagRECT* rect);
    int DisplayWindowed(CVirtPage* page, tagRECT* dest, tagRECT* src);
    int DisplaySafe(CVirtPage*, CPoint&, CSize&) { return 1; }
    // Between these the displays only draw into the screen's picture, and the last release shows
    // it in the window once (see DIRECTDRAW2::HoldPresents). Holds nest.
    void HoldPresents();
    void ReleasePresents();

private:
    CDirectSurf* m_pSurface; // the display manager's; never deleted here
};
