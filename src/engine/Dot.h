// A dynamic object one pixel in size, drawn with a palette index; the dirty-rectangle path erases and
// shows exactly the pixels it touched.
#pragma once
#include "engine/Dynamic.h"

class CDot : public CDynamic {
public:
    CDot(CKez* kez, DWORD id, DWORD flags)
        : CDynamic(kez, id, flags)
        , m_byPixel(0)
    {
    }

    bool IsValid() override { return CDynamic::IsValid(); }
    void Term() override
    {
        m_byPixel = 0;
        CDynamic::Term();
    }
    int GetType() override { return KEZTYPE_DOT; }
    using CDynamic::Init;
    virtual int Init(int x, int y, int z, CLogic* logicTemplate, BYTE pixel)
    {
        m_byPixel = pixel;
        return CDynamic::Init(x, y, z, logicTemplate);
    }
    virtual BYTE GetPixel() const { return m_byPixel; }
    virtual void SetPixel(BYTE pixel) { m_byPixel = pixel; }

    // Sets the pixel when it lies inside the clip rectangle (edges included) or, without one, the page.
    void Draw(CVirtPage* page) override;
    // Whether Draw would set the pixel on this page as the dot stands.
    bool DrawsOn(CVirtPage* page) const;
    // Puts the back page's pixel back where the dot was drawn.
    void Erase(CVirtPage* work, CVirtPage* back) override;
    // Shows where the dot is and where it was: one area when they are near, two when they are not.
    void Swap(CViewPage* view, CVirtPage* work, CVirtPage* back) override;
    void SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back) override;

private:
    template <typename SHOW> void ShowChange(SHOW show);

    BYTE m_byPixel;
};
