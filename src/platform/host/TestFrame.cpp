// Rectangle textures are addressed in texels, so the quads below give their texture coordinates in pixels.
#include "platform/host/TestFrame.h"

#include <cstdio>
#include <vector>

#include "platform/host/HostWindow.h"

namespace host {
namespace {

    // Loads both matrices from scratch and leaves the modelview stack selected, so a pass depends
    // on nothing an earlier one set up. The viewport is the caller's to set.
    void SetPictureProjection(int w, int h)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, h, 0, -1, 1); // origin top left, y down, as the game counts pixels
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Draws a w x h texture over (x, y, w, h); flipRows for a render target, whose rows GL stores bottom up.
    void DrawTexture(GLuint tex, int x, int y, int w, int h, bool flipRows)
    {
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, tex);
        // The projection puts y = 0 at the top of the viewport, which GL stores as the last row of
        // a render target. Flipped, the top edge of a 768-row picture therefore samples t = 768
        // and the bottom edge t = 0.
        float t0 = flipRows ? (float)h : 0.f, t1 = flipRows ? 0.f : (float)h;
        glBegin(GL_QUADS);
        glTexCoord2f(0, t0);
        glVertex2i(x, y);
        glTexCoord2f((float)w, t0);
        glVertex2i(x + w, y);
        glTexCoord2f((float)w, t1);
        glVertex2i(x + w, y + h);
        glTexCoord2f(0, t1);
        glVertex2i(x, y + h);
        glEnd();
    }

    // A null pixels pointer allocates the storage without filling it, which is enough for a
    // texture that is drawn into before it is read. The new texture stays bound, and the caller
    // owns the returned name.
    GLuint MakeRectTexture(int w, int h, const BYTE* pixels)
    {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, tex);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows are read as tightly packed; this setting stays in the context after the return.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return tex;
    }

} // namespace

void TestFrameColour(int x, int y, BYTE rgb[3])
{
    static const BYTE bars[8][3] = { { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 },
        { 255, 0, 255 }, { 255, 0, 0 }, { 0, 0, 255 }, { 0, 0, 0 } };
    if (y < CTestFrame::kHeight / 2) {
        // Integer division picks the bar: x = 300 gives 2, cyan. Positions off the picture take
        // the nearest end bar, so x = 1100 gives 8 and is held to 7.
        int bar = x / 128;
        if (bar < 0)
            bar = 0;
        if (bar > 7)
            bar = 7;
        rgb[0] = bars[bar][0];
        rgb[1] = bars[bar][1];
        rgb[2] = bars[bar][2];
        return;
    }
    // Adding the column and row numbers makes neighbouring squares differ in parity. At (70, 384)
    // the sum is 1 + 0, odd, so light; at (70, 450) it is 1 + 1, even, so dark.
    bool light = ((x / 64) + ((y - CTestFrame::kHeight / 2) / 64)) & 1;
    rgb[0] = rgb[1] = rgb[2] = light ? 192 : 64;
}

CTestFrame::CTestFrame()
    : m_pWindow(nullptr)
    , m_gl()
    , m_nPictureTex(0)
    , m_nTargetTex(0)
    , m_nTargetFbo(0)
{
}

// Term calls into the window, so the window given to Init must still exist here.
CTestFrame::~CTestFrame()
{
    Term();
}

// Starting with Term lets Init be called again on a live object. After a failure m_pWindow is
// null, which turns Draw into a no-op.
bool CTestFrame::Init(CHostWindow* window)
{
    Term();
    if (!window || !window->MakeCurrent() || !m_gl.Load(window))
        return false;
    // Set before any GL object is made, because Term deletes objects only when it has a window,
    // and the failure path below relies on that.
    m_pWindow = window;
    std::vector<BYTE> pixels((size_t)kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            BYTE* p = &pixels[((size_t)y * kWidth + x) * 4];
            TestFrameColour(x, y, p);
            // TestFrameColour writes three bytes only, so the opaque alpha is filled in here.
            p[3] = 255;
        }
    m_nPictureTex = MakeRectTexture(kWidth, kHeight, pixels.data());
    m_nTargetTex = MakeRectTexture(kWidth, kHeight, nullptr);
    m_gl.GenFramebuffers(1, &m_nTargetFbo);
    m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_nTargetFbo);
    m_gl.FramebufferTexture2D(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, m_nTargetTex, 0);
    // The check applies to the framebuffer bound at the moment, so it has to come before the
    // binding returns to the window's own.
    GLenum status = m_gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        fprintf(stderr, "host: the test frame's render target is incomplete (status 0x%04X)\n", status);
        Term();
        return false;
    }
    return true;
}

void CTestFrame::Term()
{
    // The names belong to the window's context, which must be current for the deletes. The members
    // are cleared in either case, so a second call does nothing.
    if (m_pWindow && m_pWindow->MakeCurrent()) {
        if (m_nTargetFbo)
            m_gl.DeleteFramebuffers(1, &m_nTargetFbo);
        if (m_nTargetTex)
            glDeleteTextures(1, &m_nTargetTex);
        if (m_nPictureTex)
            glDeleteTextures(1, &m_nPictureTex);
    }
    m_nTargetFbo = m_nTargetTex = m_nPictureTex = 0;
    m_pWindow = nullptr;
}

void CTestFrame::Draw()
{
    if (!m_pWindow || !m_pWindow->MakeCurrent())
        return;
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    // Replace mode takes the texel's colour alone, so a current colour left by other drawing
    // cannot tint the picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // Compose into the render target.
    m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_nTargetFbo);
    glViewport(0, 0, kWidth, kHeight);
    SetPictureProjection(kWidth, kHeight);
    DrawTexture(m_nPictureTex, 0, 0, kWidth, kHeight, false);

    // Present the render target into the window.
    m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    int dw, dh, vx, vy, vw, vh;
    m_pWindow->GetDrawableSize(&dw, &dh);
    m_pWindow->GetViewport(&vx, &vy, &vw, &vh);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GetViewport counts y from the top and GL from the bottom. With dh 1000, vy 100 and vh 768
    // the lower edge lies at 132.
    glViewport(vx, dh - vy - vh, vw, vh);
    SetPictureProjection(kWidth, kHeight);
    DrawTexture(m_nTargetTex, 0, 0, kWidth, kHeight, true);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
}

} // namespace host
