// Framebuffer objects are core from OpenGL 3.0 and an extension before; a 2.1 context may offer either name.
#include "platform/host/HostGL.h"

#include <cstdio>
#include <cstring>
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

void SettleImmediateArrays(CHostWindow* window)
{
    auto genQueries = (PFNGLGENQUERIESPROC)window->GetGLProc("glGenQueries");
    auto deleteQueries = (PFNGLDELETEQUERIESPROC)window->GetGLProc("glDeleteQueries");
    auto beginQuery = (PFNGLBEGINQUERYPROC)window->GetGLProc("glBeginQuery");
    auto endQuery = (PFNGLENDQUERYPROC)window->GetGLProc("glEndQuery");
    auto beginCondition = (PFNGLBEGINCONDITIONALRENDERNVPROC)window->GetGLProc("glBeginConditionalRenderNV");
    auto endCondition = (PFNGLENDCONDITIONALRENDERNVPROC)window->GetGLProc("glEndConditionalRenderNV");
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    if (!genQueries || !deleteQueries || !beginQuery || !endQuery || !beginCondition || !endCondition
        || !extensions || !strstr(extensions, "GL_NV_conditional_render"))
        return;
    GLuint query = 0;
    genQueries(1, &query);
    if (!query)
        return;
    beginQuery(GL_SAMPLES_PASSED, query);
    endQuery(GL_SAMPLES_PASSED);
    beginCondition(query, GL_QUERY_WAIT_NV);
    for (int i = 0; i < 8; i++) {
        // One point four times over: no area even where the condition were not kept. The flush
        // hands each to the driver on its own, which is what the count goes by.
        glBegin(GL_QUADS);
        for (int v = 0; v < 4; v++) {
            glTexCoord2f(0, 0);
            glVertex3f(0, 0, 0);
        }
        glEnd();
        glFlush();
    }
    endCondition();
    deleteQueries(1, &query);
    // A driver that named the extension but refused a step has still drawn nothing (the quads have
    // no area); the errors it noted are no fault of the context's set-up.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
}

} // namespace host
