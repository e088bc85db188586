// The picture the program shows until the game's screens exist: colour bars over a checkerboard,
// drawn the way the display emulation will draw every frame (a rectangle texture uploaded from
// memory, drawn into a framebuffer object, that drawn into the window), so that seeing it proves the
// whole drawing path on this machine.
#pragma once
#include "platform/host/HostGL.h"
#include "std/FixedTypes.h"

namespace host {

class CHostWindow;

// The picture's colour at (x, y) of a 1024 x 768 picture: eight bars of 128 pixels (white, yellow,
// cyan, green, magenta, red, blue, black) over the top half, a checkerboard of 64-pixel squares
// (dark grey 64 at the top-left square, light grey 192) over the bottom half.
void TestFrameColour(int x, int y, BYTE rgb[3]);

class CTestFrame {
public:
    enum { kWidth = 1024, kHeight = 768 };

    CTestFrame();
    ~CTestFrame();
    // Builds the textures and the render target in the window's (current) context.
    bool Init(CHostWindow* window);
    void Term();
    // Draws the frame into the window's back buffer (black around it in full screen); no swap.
    void Draw();

private:
    CHostWindow* m_pWindow;
    CGLFuncs m_gl;
    GLuint m_nPictureTex; // the picture in memory, uploaded once
    GLuint m_nTargetTex; // the render target's texture
    GLuint m_nTargetFbo;
};

} // namespace host
