// An off-screen page: the work page on which every frame is composed, and the back page that holds
// the background and is copied into the work page after each frame is shown.
#pragma once
#include "engine/Page.h"

class CDirectSurf;
class CRezItm;

// Page object flags.
enum {
    PAGEFLAG_SYSMEM = 0x10000, // the surface lives in system memory
    PAGEFLAG_NOFIXED = 0x20000, // fixed objects are not painted into this page
};

// The ids the page manager gives its pages.
enum { PAGE_VIEW = 0, PAGE_WORK = 1, PAGE_BACK = 2, PAGE_BORROWED = 99 };

class CVirtPage : public CPage {
public:
    CVirtPage(CKez* kez, DWORD id, DWORD flags);
    ~CVirtPage() override;

    bool IsValid() override { return m_pSurface != nullptr && CPage::IsValid(); }
    void Term() override;
    int GetType() override { return KEZTYPE_VIRTPAGE; }
    int SetResolution(int width, int height, int depth) override;
    using CPage::Init;
    // Makes the page's own surface (the flipping chain's back buffer for the full-screen work page).
    virtual int Init(int width, int height, int depth, DWORD flags);
    // Draws on a surface someone else owns.
    virtual int Init(CDirectSurf* surface);
    // Reloads the page from a picture of the page's size: a file chosen by its extension, or an
    // archive item chosen by its type.
    virtual int Load(const char* path);
    virtual int Load(CRezItm* item);

    int Restore();
    CDirectSurf* GetSurface() const { return m_pSurface; }
    // Fast blits of the source page's rectangle to (0, 0), or of one rectangle to its own place.
    int Copy(CVirtPage* src);
    int CopyRect(CVirtPage* src, tagRECT* rect);
    int Fill(DWORD colour);
    BYTE GetPixel(int x, int y);
    void SetPixel(int x, int y, BYTE value);
    bool CanDrawFixedObjects() const { return m_pSurface && !IsFlagSet(PAGEFLAG_NOFIXED); }

    // Debug drawing for the object manager's overlays, byte by byte as on 8- and 16-bit pages: the
    // outline of a rectangle (edges included) that lies wholly on the page, and a cross of three
    // bytes each side of a point at least four pixels from every edge.
    void DrawRect(const tagRECT* rect, BYTE value);
    void DrawCrossHair(int x, int y);

private:
    CDirectSurf* m_pSurface;
    int m_bOwnsSurface;
};
