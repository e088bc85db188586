// The image-script plug-in of the surfaces: archive items of type "JUX" load as pictures wherever a
// picture is expected, the script composing the picture from other archive pictures and text.
#pragma once
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"

// The archive type code of image scripts.
const DWORD REZTYPE_JUX = 0x4A5558;

class CQorJuxDirectSurfCustomImageDecoder : public CDirectSurfCustomImageDecoderBase {
public:
    CQorJuxDirectSurfCustomImageDecoder();
    ~CQorJuxDirectSurfCustomImageDecoder() override;

    // Runs the script in data into image, its pictures read from the game's archives and its text
    // drawn by the game's text renderer; false when the script fails (bad header or version, a
    // missing start picture, an unknown command).
    bool Decode(CxImage& image, unsigned char* data, unsigned int size) override;
};

// The one decoder, made by start-up and deleted by shut-down after the engine has ended.
extern CQorJuxDirectSurfCustomImageDecoder* g_pQorJuxDirectSurfCustomImageDecoder;
