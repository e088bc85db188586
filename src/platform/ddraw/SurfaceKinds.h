// The four kinds of surface the display manager makes: the primary surface (the screen, whose
// pixel format sets the channel shifts), the off-screen surface (blank, or a picture from memory
// or a file), and the overlay and depth-buffer surfaces, which the game never makes and which
// are ordinary 32-bit surfaces here. Each adds only ways to initialise it and a type number.
#pragma once
#include "platform/ddraw/DirectSurf.h"

// A colour-key argument of this value sets no key.
#define SURF_NO_COLORKEY 0xFFFFFFFF

class CPrimarySurf : public CDirectSurf {
public:
    int Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc) override;
    int GetType() override { return 1; }
    virtual int Init(CDirectDrawMgr* mgr, DWORD caps, DWORD flags, DWORD backBuffers);
    // The channel shifts of CDirectSurf from this surface's own pixel format.
    virtual int SetRgbFormat();
    using CDirectSurf::Init;
};

class COffscreenSurf : public CDirectSurf {
public:
    int GetType() override { return 2; }
    virtual int Init(CDirectDrawMgr* mgr, int width, int height, int depth, DWORD caps, DWORD colourKey);
    // A picture file, chosen by its extension; an unknown extension fails.
    int Init(CDirectDrawMgr* mgr, const char* path, DWORD caps, DWORD colourKey);
    // A picture in memory, chosen by its type code (1 BMP, 2 PCX, 4 PID, 5 JPEG, 6 PNG, 7 JPEG
    // 2000, 8 TGA, 9 the custom decoder, 10 a decoded kit image).
    int Init(CDirectDrawMgr* mgr, BYTE* data, int type, DWORD size, DWORD caps, DWORD colourKey);
    using CDirectSurf::Init;
};

class COverlaySurf : public CDirectSurf {
public:
    int GetType() override { return 3; }
    virtual int Init(CDirectDrawMgr* mgr, int width, int height, DWORD caps);
    virtual HRESULT UpdateOverlay(
        tagRECT* sourceRect, CDirectSurf* dest, tagRECT* destRect, DWORD flags, void* fx);
    using CDirectSurf::Init;
};

class CZBufferSurf : public CDirectSurf {
public:
    int Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc) override;
    int GetType() override { return 4; }
    virtual int Init(CDirectDrawMgr* mgr, int width, int height, int a, DWORD b, DWORD flags, DWORD zDepth);
    using CDirectSurf::Init;
};

// Sets the channel shifts of CDirectSurf from three channel masks (the lowest set bit, -1 for an
// empty mask; 8 minus the mask's width) and refills the blend tables.
void SetSurfaceFormatFromMasks(DWORD red, DWORD green, DWORD blue);
