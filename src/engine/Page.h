// A drawing target of the engine's size (1024 x 768 in this game): its width, height, depth and
// page rectangle. The screen, the work page and the back page are its kinds.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Rect.h"

class CPage : public CKezObj {
public:
    CPage(CKez* kez, DWORD id, DWORD flags);

    bool IsValid() override { return m_nWidth > 0 && CKezObj::IsValid(); }
    using CKezObj::Init;
    void Term() override { m_nWidth = 0; }
    int GetType() override { return KEZTYPE_PAGE; }
    // Stores the size and the page rectangle; false for a size that is not positive.
    virtual int Init(int width, int height, int depth);
    // The same, also asking for a depth of 8, 16, 24 or 32.
    virtual int SetResolution(int width, int height, int depth);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetDepth() const { return m_nDepth; }
    tagRECT* GetRect() { return &m_rcPage; }

protected:
    int m_nWidth;
    int m_nHeight;
    int m_nDepth;
    tagRECT m_rcPage; // right and bottom exclusive
};
