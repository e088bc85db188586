// The window and its GL context on SDL's offscreen driver (EGL on Mesa, no display server): what is
// drawn through rectangle textures and framebuffer objects reads back exactly, and the window's
// sizes follow full-screen switches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/HostGL.h"
#include "platform/host/SdlWindow.h"

using namespace host;

namespace {

const int kW = 256, kH = 128;

// Every channel varies, so a swapped channel, a flipped row or a shifted column shows.
std::vector<BYTE> Pattern(int w, int h)
{
    std::vector<BYTE> p((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            BYTE* q = &p[((size_t)y * w + x) * 4];
            q[0] = (BYTE)x;
            q[1] = (BYTE)(y * 2);
            q[2] = (BYTE)(x * 7 + y * 13);
            q[3] = 255;
        }
    return p;
}

GLuint RectTexture(int w, int h, const BYTE* pixels)
{
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, tex);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return tex;
}

// A textured quad at (x, y) of a target of size tw x th, origin top left; flip for render targets.
void DrawQuad(GLuint tex, int tw, int th, int x, int y, int w, int h, bool flip)
{
    glViewport(0, 0, tw, th);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, tw, th, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, tex);
    float t0 = flip ? (float)h : 0.f, t1 = flip ? 0.f : (float)h;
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
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowDesc desc = { "test", kW, kH, false, false, false };
        ASSERT_TRUE(m_window.Open(desc)) << "the offscreen GL window must open (SDL_VIDEODRIVER=offscreen)";
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { m_window.Close(); }

    CSdlWindow m_window;
};

} // namespace

TEST_F(SdlWindowTest, RectangleTextureUploadedAndDrawnReadsBackExactly)
{
    const int w = 200, h = 100, x0 = 10, y0 = 5;
    std::vector<BYTE> pattern = Pattern(w, h);
    GLuint tex = RectTexture(w, h, pattern.data());
    DrawQuad(tex, kW, kH, x0, y0, w, h, false);

    std::vector<BYTE> back((size_t)w * h * 4);
    ASSERT_TRUE(m_window.ReadPixels(x0, y0, w, h, back.data()));
    for (size_t i = 0; i < back.size(); i++)
        if (back[i] != pattern[i]) {
            ADD_FAILURE() << "pixel " << i / 4 % w << "," << i / 4 / w << " channel " << i % 4 << ": got "
                          << (int)back[i] << ", drew " << (int)pattern[i];
            break;
        }
    // Outside the quad the clear colour stays.
    BYTE corner[4];
    ASSERT_TRUE(m_window.ReadPixels(kW - 1, kH - 1, 1, 1, corner));
    EXPECT_EQ(corner[0] | corner[1] | corner[2], 0);
    EXPECT_FALSE(m_window.ReadPixels(kW - 1, 0, 2, 1, corner)); // reaches outside
    glDeleteTextures(1, &tex);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(SdlWindowTest, FramebufferObjectOverRectangleTextureIsARenderTargetThatPresents)
{
    CGLFuncs gl;
    ASSERT_TRUE(gl.Load(&m_window));
    std::vector<BYTE> pattern = Pattern(kW, kH);
    GLuint source = RectTexture(kW, kH, pattern.data());
    GLuint target = RectTexture(kW, kH, nullptr);
    GLuint fbo;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, target, 0);
    ASSERT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawQuad(source, kW, kH, 0, 0, kW, kH, false);

    // Reading the window while the render target is bound reads the window, and keeps the binding.
    BYTE px[4];
    ASSERT_TRUE(m_window.ReadPixels(100, 50, 1, 1, px));
    EXPECT_EQ(px[0] | px[1] | px[2], 0);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((GLuint)bound, fbo);

    // Present: the render target drawn into the window shows the picture upright, exactly.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawQuad(target, kW, kH, 0, 0, kW, kH, true);
    std::vector<BYTE> back((size_t)kW * kH * 4);
    ASSERT_TRUE(m_window.ReadPixels(0, 0, kW, kH, back.data()));
    EXPECT_TRUE(back == pattern);
    m_window.Swap();

    gl.DeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &source);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(SdlWindowTest, SizesFollowFullScreenAndBack)
{
    int w, h, x, y, vw, vh;
    m_window.GetDrawableSize(&w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    m_window.GetViewport(&x, &y, &vw, &vh);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(vw, kW);

    DisplayMode desk;
    ASSERT_TRUE(m_window.GetDesktopMode(&desk));
    std::vector<DisplayMode> modes;
    ASSERT_TRUE(m_window.GetDisplayModes(&modes));
    EXPECT_FALSE(modes.empty());

    ASSERT_TRUE(m_window.SetFullScreen(true));
    EXPECT_TRUE(m_window.IsFullScreen());
    m_window.GetDrawableSize(&w, &h);
    EXPECT_EQ(w, desk.nWidth);
    EXPECT_EQ(h, desk.nHeight);
    m_window.GetViewport(&x, &y, &vw, &vh);
    EXPECT_EQ(vw * kH, vh * kW) << "the picture keeps its proportions";
    ASSERT_TRUE(m_window.SetFullScreen(false));
    m_window.GetDrawableSize(&w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);

    // Closing and opening again gives a working context.
    m_window.Close();
    EXPECT_FALSE(m_window.IsOpen());
    WindowDesc desc = { "again", 32, 16, false, true, true };
    ASSERT_TRUE(m_window.Open(desc));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    BYTE px[4];
    ASSERT_TRUE(m_window.ReadPixels(31, 15, 1, 1, px));
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
}
