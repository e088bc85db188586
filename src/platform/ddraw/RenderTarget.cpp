// Render targets over framebuffer objects; see RenderTarget.h.
#include "platform/ddraw/RenderTarget.h"

#include <GL/glext.h>
#include <algorithm>
#include <cstdio>

#include "platform/host/HostGL.h"

// Manages a colour picture that GL draws into, either a rectangle texture under a framebuffer
// object or the window's own framebuffer 0. Init or InitWindow records the GL function table and
// size that the other methods rely on, and both release earlier objects through Term first. Bind
// then makes the target current and sets up projection, blending and scissor, so drawing and
// CopyFrom into it come after Bind. Callers use top-down coordinates, while GL stores rows bottom
// up, so the clip, copy and texel code each flip y against a height. The free functions at the end
// prepare and draw textured quads.
CRenderTarget::CRenderTarget()
    : m_pGL(nullptr)
    , m_nFramebuffer(0)
    , m_nTexture(0)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_bBlend(true)
    , m_bWindow(false)
    , m_bClip(false)
    , m_clip()
{
}

CRenderTarget::~CRenderTarget()
{
    Term();
}

bool CRenderTarget::Init(const host::CGLFuncs* gl, int width, int height)
{
    // Term must run before m_pGL is replaced, because it deletes the old framebuffer through the
    // old function table.
    Term();
    m_pGL = gl;
    m_nWidth = width;
    m_nHeight = height;
    m_bBlend = true;
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_RECTANGLE, m_nTexture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_pGL->GenFramebuffers(1, &m_nFramebuffer);
    m_pGL->BindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    m_pGL->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, m_nTexture, 0);
    GLenum status = m_pGL->CheckFramebufferStatus(GL_FRAMEBUFFER);
    // A texture that could not be allocated may show only as a GL error, so the framebuffer status
    // alone is not enough.
    GLenum err = glGetError();
    if (status != GL_FRAMEBUFFER_COMPLETE || err != GL_NO_ERROR) {
        fprintf(stderr,
            "ddraw: cannot make a %d x %d render target (framebuffer status 0x%04X, GL error 0x%04X)\n",
            width, height, status, err);
        Term();
        return false;
    }
    Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// Term leaves m_nFramebuffer at 0, which is what makes Bind select the window's back buffer.
void CRenderTarget::InitWindow(const host::CGLFuncs* gl, int width, int height)
{
    Term();
    m_pGL = gl;
    m_nWidth = width;
    m_nHeight = height;
    m_bBlend = true;
    m_bWindow = true;
    Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool CRenderTarget::LeaveWindow()
{
    if (!m_bWindow)
        return true;
    // Init begins with Term, which zeroes the size and the window flag, so what is needed
    // afterwards is kept in locals.
    const host::CGLFuncs* gl = m_pGL;
    int width = m_nWidth, height = m_nHeight;
    bool blend = m_bBlend;
    m_bWindow = false;
    if (!gl->BlitFramebuffer || !Init(gl, width, height)) {
        // Still the window's, as it was.
        m_pGL = gl;
        m_nWidth = width;
        m_nHeight = height;
        m_bWindow = true;
        m_bBlend = blend;
        return false;
    }
    // Init left the new framebuffer bound for reading and drawing. Only the reading side moves to
    // the window here, so the blit goes from the back buffer into the new texture.
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // A scissor also cuts blits, and Init's Bind may have switched one on for a stored clip.
    glDisable(GL_SCISSOR_TEST);
    gl->BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Init turned blending on; the saved switch goes back before Bind, which applies it and
    // rebinds both the reading and drawing sides.
    m_bBlend = blend;
    Bind();
    return true;
}

// Can be called repeatedly or on a target that was never initialised: zero handles skip the GL
// calls and m_pGL. The clip is kept.
void CRenderTarget::Term()
{
    if (m_nFramebuffer)
        m_pGL->DeleteFramebuffers(1, &m_nFramebuffer);
    if (m_nTexture)
        glDeleteTextures(1, &m_nTexture);
    m_nFramebuffer = 0;
    m_nTexture = 0;
    m_nWidth = m_nHeight = 0;
    m_bWindow = false;
}

void CRenderTarget::Bind()
{
    m_pGL->BindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glViewport(0, 0, m_nWidth, m_nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped against GL's habit: with a height of 480, y = 0 lands on the top
    // row and y = 480 on the bottom edge.
    glOrtho(0, m_nWidth, m_nHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    SetBlend(m_bBlend);
    ApplyClip();
}

// Copies the rectangle but changes no GL state; the clip takes effect at the next Bind or
// ApplyClip.
void CRenderTarget::SetClip(const LONG* rect)
{
    m_bClip = rect != nullptr;
    if (rect)
        for (int i = 0; i < 4; i++)
            m_clip[i] = rect[i];
}

void CRenderTarget::ApplyClip()
{
    if (!m_bClip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The framebuffer's rows run bottom up; an empty clip lets nothing through.
    LONG left = std::max<LONG>(m_clip[0], 0), top = std::max<LONG>(m_clip[1], 0);
    LONG right = std::min<LONG>(m_clip[2], m_nWidth), bottom = std::min<LONG>(m_clip[3], m_nHeight);
    glEnable(GL_SCISSOR_TEST);
    // With a height of 480, a clip from top 100 to bottom 200 gives y = 280 and height 100. An
    // inverted clip becomes size 0, since GL rejects a negative size and would keep the previous
    // scissor.
    glScissor(left, m_nHeight - std::max(bottom, top), std::max<LONG>(right - left, 0), std::max<LONG>(bottom - top, 0));
}

bool CRenderTarget::CopyFrom(const CRenderTarget& src, const LONG rect[4], LONG x, LONG y)
{
    if (!m_pGL || !m_pGL->BlitFramebuffer || &src == this || (!src.m_nFramebuffer && !src.m_bWindow)
        || (!m_nFramebuffer && !m_bWindow))
        return false;
    LONG w = rect[2] - rect[0], h = rect[3] - rect[1];
    if (rect[0] < 0 || rect[1] < 0 || rect[2] > src.m_nWidth || rect[3] > src.m_nHeight || w <= 0 || h <= 0)
        return false;
    // Far outside the target the quad's own clipping is left to do it, in a range GL takes.
    const LONG kFar = 1 << 24;
    if (x < -kFar || x > kFar || y < -kFar || y > kFar)
        return false;
    // Framebuffer rows run bottom up in both.
    m_pGL->BindFramebuffer(GL_READ_FRAMEBUFFER, src.m_nFramebuffer);
    // With source height 480, rows 10 to 30 become 450 to 470; placed at y = 100 in a target 600
    // high they go to 480 to 500. Both spans keep their direction, so nothing is flipped or
    // scaled.
    m_pGL->BlitFramebuffer(rect[0], src.m_nHeight - rect[3], rect[2], src.m_nHeight - rect[1], x,
        m_nHeight - (y + h), x + w, m_nHeight - y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The target was bound for both reading and drawing, so the reading side is put back.
    m_pGL->BindFramebuffer(GL_READ_FRAMEBUFFER, m_nFramebuffer);
    return true;
}

// Changes the current GL state as well as the stored switch, so it belongs to the target that is
// bound.
void CRenderTarget::SetBlend(bool on)
{
    m_bBlend = on;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// n & (n - 1) clears the lowest set bit and is 0 for a power of two: 512 gives 513 and 1024 gives
// 1025, while 256 and 640 stay.
int GLTextureSide(int n)
{
    return n >= 512 && (n & (n - 1)) == 0 ? n + 1 : n;
}

void GLSourceTexels(
    const LONG rect[4], int textureHeight, bool isTarget, bool mirrorX, bool mirrorY, GLfloat texels[8])
{
    GLfloat left = (GLfloat)rect[0], top = (GLfloat)rect[1], right = (GLfloat)rect[2],
            bottom = (GLfloat)rect[3];
    if (mirrorX) {
        GLfloat t = left;
        left = right;
        right = t;
    }
    if (mirrorY) {
        GLfloat t = top;
        top = bottom;
        bottom = t;
    }
    // The flip comes after mirroring, so the two combine: in a target 100 high, rows 10 to 30
    // become 90 and 70, or 70 and 90 when mirrored upside down.
    if (isTarget) {
        top = (GLfloat)textureHeight - top;
        bottom = (GLfloat)textureHeight - bottom;
    }
    const GLfloat corners[8] = { left, top, right, top, right, bottom, left, bottom };
    for (int i = 0; i < 8; i++)
        texels[i] = corners[i];
}

// The texel array is not read when texture is 0. The quad takes the current GL colour, and
// rectangle texturing is on afterwards in either case.
void GLDrawQuad(GLuint texture, LONG left, LONG top, LONG right, LONG bottom, const GLfloat texels[8])
{
    if (texture) {
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    } else
        glDisable(GL_TEXTURE_RECTANGLE);
    const GLfloat corners[8] = { (GLfloat)left, (GLfloat)top, (GLfloat)right, (GLfloat)top, (GLfloat)right,
        (GLfloat)bottom, (GLfloat)left, (GLfloat)bottom };
    // Three coordinates, as the text library gives its quads: the software renderer compiles a
    // vertex program for each layout of the vertices, so both draw with one.
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; i++) {
        if (texture)
            glTexCoord2f(texels[2 * i], texels[2 * i + 1]);
        glVertex3f(corners[2 * i], corners[2 * i + 1], 0);
    }
    glEnd();
    glEnable(GL_TEXTURE_RECTANGLE);
}
