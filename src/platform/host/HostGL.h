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

} // namespace host
