// A render target of the display emulation: a framebuffer object over a rectangle texture, which
// is what the engine's pages, the back buffer and the primary surface draw into. Its picture
// stays from frame to frame, and other targets and the window sample it through its texture.
#pragma once
#include <GL/gl.h>

#include "platform/win/WinTypes.h"

namespace host {
struct CGLFuncs;
}

class CRenderTarget {
public:
    CRenderTarget();
    ~CRenderTarget();
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    // Makes the texture and the framebuffer over it, cleared to opaque black; false, saying why,
    // when the driver cannot. The GL context must be current.
    bool Init(const host::CGLFuncs* gl, int width, int height);
    // The window's own back buffer as the target (framebuffer 0, no texture of its own), cleared to
    // black: for the window's picture where the back buffer keeps what is drawn into it and has the
    // picture's size. Its rows run bottom up as a framebuffer object's do; it has no alpha, so
    // every pixel read from it is opaque. The GL context must be current.
    void InitWindow(const host::CGLFuncs* gl, int width, int height);
    // A window target becomes an ordinary one, its texture filled from what the back buffer holds:
    // for when the back buffer can no longer keep the picture. False, with the target as it was,
    // when the driver cannot make it.
    bool LeaveWindow();
    bool IsWindow() const { return m_bWindow; }
    void Term();

    // Binds the framebuffer with a viewport over the whole target and a projection whose y grows
    // downwards from the top row, and applies the target's own blending switch.
    void Bind();

    // Copies the rectangle (left, top, right, bottom; top row first) of src to the rectangle of
    // the same size at (x, y) here, clipped to this target: the pixels an unblended draw of src in
    // white would give, without shading them. False, with nothing done, where the driver has no
    // framebuffer blit, the rectangle is empty or leaves src, or src is this target. This target
    // must be bound, and no scissor set. Either target may be the window's.
    bool CopyFrom(const CRenderTarget& src, const LONG rect[4], LONG x, LONG y);

    // 0 for the window's target, which is sampled only through a copy.
    GLuint GetTexture() const { return m_nTexture; }
    GLuint GetFramebuffer() const { return m_nFramebuffer; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Each target keeps the blending switch as its last blit left it, the way a context of its
    // own would; fills and direct GL drawing into the target use it.
    bool IsBlendOn() const { return m_bBlend; }
    void SetBlend(bool on);

    // A clip every drawing into the target keeps to (left, top, right, bottom; top row first),
    // or none. Bind applies it; ApplyClip applies it to the target already bound.
    void SetClip(const LONG* rect);
    bool HasClip() const { return m_bClip; }
    void ApplyClip();

private:
    const host::CGLFuncs* m_pGL;
    GLuint m_nFramebuffer;
    GLuint m_nTexture;
    int m_nWidth;
    int m_nHeight;
    bool m_bBlend;
    bool m_bWindow; // framebuffer 0: the window's back buffer
    bool m_bClip;
    LONG m_clip[4];
};

// The side a picture's texture is made with for a side of n pixels: n, or n + 1 where n is a
// power of two of 512 or more. The software renderer compiles a drawing program for each kind of
// texture it samples, and a side that is a power of two makes a kind of its own: so a picture the
// size of the window (1024 wide) draws with the program of every other large picture. The extra
// column or row is never sampled: every quad samples inside its picture. Small pictures keep their
// sides, which the renderer samples a little faster, and render targets theirs, which it draws
// into faster.
int GLTextureSide(int n);

// Texel coordinates for drawing the rectangle (left, top, right, bottom) of a texture upright,
// or mirrored left to right and upside down, in the corner order of GLDrawQuad. The rows of a
// render target's texture run from the bottom of its picture up, those of an uploaded picture
// from the top down; textureHeight tells where the bottom is.
void GLSourceTexels(
    const LONG rect[4], int textureHeight, bool isTarget, bool mirrorX, bool mirrorY, GLfloat texels[8]);
// One quad over the destination rectangle, its corners top left, top right, bottom right and
// bottom left taking the texel coordinates in that order; untextured when texture is 0.
void GLDrawQuad(GLuint texture, LONG left, LONG top, LONG right, LONG bottom, const GLfloat texels[8]);
