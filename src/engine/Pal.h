// CPal: one of the engine's named palettes, the 256 colours an 8-bit screen shows, over a palette
// of the display layer. The game draws at 16 or 32 bits and this display makes no palette object,
// so every Init fails here and no palette is ever valid; selecting one at those depths changes
// nothing.
#pragma once
#include "engine/KezObj.h"
#include "platform/ddraw/DDrawTypes.h"

class CDirectPal;

// Flag of Init: force the identity palette; marks the palette with the same object flag.
const DWORD KEZPAL_FORCEIDENTITY = 0x1;

class CPal : public CKezObj {
public:
    CPal(CKez* kez, DWORD id, DWORD flags);
    ~CPal() override;

    bool IsValid() override { return m_pDirectPal != nullptr; }
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_PAL; }
    // From a palette file (.PAL, .BMP or .PCX), 256 red-green-blue triplets, or 256 entries; 1/0.
    virtual int Init(const char* path, DWORD flags);
    virtual int Init(BYTE* rgb, DWORD flags);
    virtual int Init(PALETTEENTRY* entries, DWORD flags);
    // From the last 768 bytes of PCX data.
    virtual int InitPcx(BYTE* data, DWORD size, DWORD flags);
    // Shows the palette on an 8-bit screen; at other depths 1 and nothing done.
    virtual int Select();

    CDirectPal* GetPalette() const { return m_pDirectPal; }

private:
    // Keeps the display layer's new palette (null: 0) and applies the flags.
    int Take(CDirectPal* palette, DWORD flags);

    CDirectPal* m_pDirectPal; // the display manager's, removed from it by Term
};
