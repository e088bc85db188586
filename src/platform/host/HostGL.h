// The OpenGL entry points beyond OpenGL 1.1 that the display emulation needs (framebuffer objects,
// the render targets over rectangle textures), fetched from the current context's driver.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

namespace host {

class CHostWindow;

struct CGLFuncs {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    // Null where the driver has none; a copy between framebuffers is then drawn as a quad.
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;

    // Fetches every entry point (the core name, else the EXT one); false, naming the first one
    // missing, when the driver lacks any but the optional BlitFramebuffer.
    bool Load(CHostWindow* window);
};

// Mesa lays the vertices of glBegin/glEnd out in one buffer, attributes interleaved, for a context's
// first few draws, and in one buffer an attribute once it has seen the layout change draw after
// draw; its software renderer compiles a vertex program for each layout, and a variant made after
// another one compiled was found under a different key on every later start. Eight empty quads
// drawn under a condition that is false (an occlusion query that counted nothing) move the arrays
// to their lasting layout before anything is drawn, so the display's quads and the text library's
// draw with the one vertex program from the first. Draws nothing, and leaves no GL error behind;
// does nothing where the driver lacks conditional rendering.
void SettleImmediateArrays(CHostWindow* window);

} // namespace host
