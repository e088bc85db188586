// Fixed objects paint into the background: a picture (CTile) or a single pixel (CPixel) is
// painted into the back page as well as the work page, so it stays on screen in every later
// frame without being drawn again. When the back page takes no fixed objects, the object is
// painted into the work page in two consecutive passes instead.
#pragma once
#include "engine/Visual.h"

class CImage;
class CImageSet;
class CVirtPage;

class CFixed : public CVisual {
public:
    CFixed(CKez* kez, DWORD id, DWORD flags);

    using CVisual::Init;
    int Init(int x, int y) override;
    virtual void Draw(CVirtPage* work, CVirtPage* back) = 0;

    int GetDrawCount() const { return m_nDrawCount; }
    void DecDrawCount() { m_nDrawCount--; }

protected:
    int m_nDrawCount; // paint passes left while the back page takes no fixed objects
};

class CTile : public CFixed {
public:
    CTile(CKez* kez, DWORD id, DWORD flags);
    ~CTile() override;

    bool IsValid() override { return m_pImage != nullptr; }
    void Term() override;
    int GetType() override { return KEZTYPE_TILE; }
    using CFixed::Init;
    virtual int Init(int x, int y, const char* setName, DWORD frame);
    virtual int Init(int x, int y, CImageSet* set, DWORD frame);
    virtual int Init(int x, int y, CImage* image);
    void Draw(CVirtPage* work, CVirtPage* back) override;

    // Replace the picture; whether one was found.
    int SetImage(CImageSet* set, DWORD frame);
    int SetImage(const char* setName, DWORD frame);
    CImage* GetImage() const { return m_pImage; }

private:
    CImage* m_pImage; // not owned
};

class CPixel : public CFixed {
public:
    CPixel(CKez* kez, DWORD id, DWORD flags);
    ~CPixel() override;

    void Term() override;
    int GetType() override { return KEZTYPE_PIXEL; }
    using CFixed::Init;
    virtual int Init(int x, int y, BYTE pixel);
    void Draw(CVirtPage* work, CVirtPage* back) override;

    BYTE GetPixel() const { return m_byPixel; }

private:
    BYTE m_byPixel; // a palette index
};
