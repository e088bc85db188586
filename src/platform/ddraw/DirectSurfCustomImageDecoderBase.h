// The plug-in through which the game adds a picture format of its own to the surfaces: its image
// scripts, registered under the archive type "JUX" and the extension ".JUX". A decoder fills an image
// kit picture from the item's bytes; the surface then loads it like any kit picture. One decoder serves
// the whole program, registered by the engine's image manager in the globals below; the alpha
// switches decide whether PNG pictures and kit pictures handed over whole bring their alpha along.
#pragma once
#include "platform/win/WinTypes.h"

class CxImage;

class CDirectSurfCustomImageDecoderBase {
public:
    CDirectSurfCustomImageDecoderBase();
    virtual ~CDirectSurfCustomImageDecoderBase();

    // Fills image (made empty by the caller) from size bytes; true when image now holds the picture.
    virtual bool Decode(CxImage& image, unsigned char* data, unsigned int size) = 0;

    // The archive item type: up to four characters, the first in the highest non-zero byte.
    DWORD GetType() const { return m_dwType; }
    // The file extension with its dot, such as ".JUX"; "" when none.
    const char* GetExtension() const { return m_szExtension; }

protected:
    // For the derived constructor. An extension longer than four characters is cut to four.
    void SetTypeAndExtension(DWORD type, const char* extension);

    DWORD m_dwType;
    char m_szExtension[5];
};

// The registered decoder (null: custom loads fail), the extension that path loaders compare against
// and the archive type that item loaders compare against. The registering code owns the decoder,
// which must outlive every load.
extern CDirectSurfCustomImageDecoderBase* g_pCustomImageDecoder;
extern char g_sCustomImageExtension[8];
extern DWORD g_nCustomImageType;

// Whether a PNG's alpha channel goes into the pixels' alpha bytes: false until the game turns it on at
// start-up, before any picture is loaded.
extern bool g_bLoadPngAlphaMasks;
// Whether the alpha channel of a kit picture handed over whole goes into the pixels: true throughout.
extern bool g_bLoadCxImageAlphaMasks;
