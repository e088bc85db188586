// Framebuffer objects are core from OpenGL 3.0 and an extension before; a 2.1 context may offer either name.
#include "platform/host/HostGL.h"

#include <cstdio>
#include <string>

#include "platform/host/HostWindow.h"

namespace host {
namespace {

    void* Fetch(CHostWindow* window, const char* name, bool* ok)
    {
        void* p = window->GetGLProc(name);
        if (!p)
            p = window->GetGLProc((std::string(name) + "EXT").c_str());
        if (!p && *ok) {
            fprintf(stderr, "host: the OpenGL driver lacks %s\n", name);
            *ok = false;
        }
        return p;
    }

} // namespace

bool CGLFuncs::Load(CHostWindow* window)
{
    bool ok = true;
    GenFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)Fetch(window, "glGenFramebuffers", &ok);
    DeleteFramebuffers = (PFNGLDELETEFRAMEBUFFERSPROC)Fetch(window, "glDeleteFramebuffers", &ok);
    BindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)Fetch(window, "glBindFramebuffer", &ok);
    FramebufferTexture2D = (PFNGLFRAMEBUFFERTEXTURE2DPROC)Fetch(window, "glFramebufferTexture2D", &ok);
    CheckFramebufferStatus = (PFNGLCHECKFRAMEBUFFERSTATUSPROC)Fetch(window, "glCheckFramebufferStatus", &ok);
    bool optional = false; // already "missing": Fetch stays quiet
    BlitFramebuffer = (PFNGLBLITFRAMEBUFFERPROC)Fetch(window, "glBlitFramebuffer", &optional);
    return ok;
}

} // namespace host
