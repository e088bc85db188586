// Text on engine surfaces: the drawer's defaults, its format word turned into the renderer's flags and
// its clamped rectangle, each checked by drawing the same text straight through the renderer; and the
// free functions over g_QorText.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/kit/QorDrawTextQorFontDirSurf.h"
#include "game/shell/BasicEditCtrl.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/host/ImageKit.h"
#include "platform/host/SdlWindow.h"
#include "platform/win/Rect.h"

namespace {

// Each test loads this file under the name "Arial", the name its draws then ask for. If the font
// cannot be loaded, SetUp fails before any test body runs.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The fixture builds a chain: window, surface manager on that window, primary surface, then a text
// renderer with one font loaded. Each step is asserted, because the next ones rely on it.
class QorDrawTextTest : public ::testing::Test {
protected:
    // FreeType is started once for the whole suite, before the first SetUp loads a font through
    // it.
    static void SetUpTestSuite() { ASSERT_TRUE(CQorFont::InitFreeTypeLibrary()); }
    void SetUp() override
    {
        host::WindowDesc desc = { "draw text test", 64, 48, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, m_mgr.Init(&m_window, nullptr, 0, 0, 0, DDSCL_NORMAL));
        ASSERT_NE(nullptr, m_mgr.AddPrimarySurface(0, 0, 0));
        ASSERT_TRUE(m_text.Init(nullptr, nullptr, nullptr, false));
        ASSERT_NE(m_text.LoadFont(kSans, "Arial", false, 0, true, false, 3000), nullptr);
    }
    // Closes things in the reverse of SetUp's order, so the renderer ends before the surfaces and
    // the surfaces before their window.
    void TearDown() override
    {
        m_text.Term();
        m_mgr.Term(1);
        m_window.Close();
    }
    CDirectSurf* Make(int w, int h)
    {
        CDirectSurf* s = m_mgr.AddOffscreenSurface(w, h, 0, 0, SURF_NO_COLORKEY);
        EXPECT_NE(s, nullptr);
        if (s) {
            DDBLTFX fx;
            memset(&fx, 0, sizeof(fx));
            fx.dwSize = sizeof(fx);
            // Black with a full top byte. Pixels drops that byte, so an untouched pixel reads as 0
            // and Lit counts only what was drawn.
            fx.dwFillColor = 0xFF000000u;
            EXPECT_EQ(
                DD_OK, s->GetSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
        }
        return s;
    }
    // Every pixel as red | green << 8 | blue << 16.
    std::vector<DWORD> Pixels(CDirectSurf* s)
    {
        CDirectSurf* src = s;
        CDirectSurf* copy = nullptr;
        // A surface with a render target is first blitted to a plain one, and the bytes are read
        // from that copy. The size still comes from s, which the copy matches.
        if (s->GetSurface()->HasRenderTarget()) {
            copy = m_mgr.AddOffscreenSurface(s->GetWidth(), s->GetHeight(), 0, 0, SURF_NO_COLORKEY);
            EXPECT_EQ(DD_OK, copy->GetSurface()->Blt(nullptr, s->GetSurface(), nullptr, DDBLT_WAIT, nullptr));
            src = copy;
        }
        DDSURFACEDESC d;
        memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        src->GetSurface()->GetSurfaceDesc(&d);
        std::vector<DWORD> out;
        for (int y = 0; y < s->GetHeight(); y++)
            for (int x = 0; x < s->GetWidth(); x++) {
                // Rows are stepped by lPitch, not by width * 4, since a surface's rows may be
                // padded.
                const BYTE* p = (const BYTE*)d.lpSurface + (size_t)y * d.lPitch + (size_t)x * 4;
                out.push_back(p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16);
            }
        if (copy)
            m_mgr.RemoveSurface(copy);
        return out;
    }
    // The bounds of the lit pixels.
    static int Lit(const std::vector<DWORD>& px, int w, int* l, int* t, int* r, int* b)
    {
        // With no lit pixel the count is 0 and the bounds keep their start values, 1 << 30 and -1,
        // so callers check the count before using them. Index 325 at width 160 gives x = 5, y = 2.
        int n = 0;
        *l = *t = 1 << 30;
        *r = *b = -1;
        for (size_t i = 0; i < px.size(); i++)
            if (px[i]) {
                int x = (int)(i % w), y = (int)(i / w);
                n++;
                *l = std::min(*l, x);
                *t = std::min(*t, y);
                *r = std::max(*r, x);
                *b = std::max(*b, y);
            }
        return n;
    }
    // The renderer drawing directly what the drawer should have asked of it.
    std::vector<DWORD> Direct(int w, int h, const char* text, int l, int t, int r, int b, int px,
        unsigned long colour, unsigned int flags)
    {
        // Draws on a fresh black surface of the same size, so a caller can compare whole pictures
        // pixel by pixel. The renderer takes sizes in 64ths: a px of 10 is passed as 640.
        CDirectSurf* s = Make(w, h);
        EXPECT_TRUE(
            m_text.Draw(s, text, l, t, r, b, "Arial", 0, px * 64, colour, 255, 0, 0, 0, 63, 0, flags, 0));
        std::vector<DWORD> out = Pixels(s);
        m_mgr.RemoveSurface(s);
        return out;
    }

    host::CSdlWindow m_window;
    CDirectDrawMgr m_mgr;
    CQorText m_text;
};


TEST_F(QorDrawTextTest, AFieldShowsTheEndOfATextTooLongForIt)
{
    // TailThatFits is given no renderer, so the global one is set up here with the same font; the
    // fixture's m_text is a separate object.
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(g_QorText.LoadFont(kSans, "Arial", false, 0, true, false, 3000), nullptr);
    // A short text stands whole; a long one loses characters from its start, never inside a
    // two-byte letter, until it fits.
    EXPECT_STREQ(CBasicEditCtrl::TailThatFits("Zo\xC3\xAB", "Arial", 16 * 64, 200), "Zo\xC3\xAB");
    std::string longName;
    // Forty pairs of a two-byte letter and an "o" make 80 letters in 120 bytes, far wider than 200
    // pixels at size 16.
    for (int i = 0; i < 40; i++)
        longName += "\xC3\xB1o";
    const char* tail = CBasicEditCtrl::TailThatFits(longName.c_str(), "Arial", 16 * 64, 200);
    // The tail is expected to point into longName's own buffer, so pointers are compared, and
    // their difference is the number of bytes dropped. longName must stay unchanged while tail is
    // in use.
    ASSERT_NE(tail, longName.c_str());
    EXPECT_EQ(std::string(tail), longName.substr(tail - longName.c_str()));
    // UTF-8 continuation bytes have the form 10xxxxxx, so 0xB1 & 0xC0 gives 0x80 and would fail
    // here, while the lead byte 0xC3 gives 0xC0 and passes.
    EXPECT_NE((unsigned char)tail[0] & 0xC0, 0x80);
    // A nearly empty tail would also fit, so a minimum length is asked for.
    EXPECT_GT(strlen(tail), 8u);
    int left = 0, top = 0, right = 200, bottom = 100;
    g_QorText.Draw((CDirectSurf*)nullptr, tail, left, top, right, bottom, "Arial", 0, 16 * 64, 0, 255, 0, 0, 0, 0, 0,
        QORTEXT_LEFT | QORTEXT_NO_WRAP, 0);
    // Reports on the latest draw, so no other draw through g_QorText may come between.
    EXPECT_FALSE(g_QorText.DidLastDrawExceedMaxX());
    g_QorText.Term();
}

TEST_F(QorDrawTextTest, AGreetingTooLongForItsLineEndsInDotsAfterItsFixedStart)
{
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(g_QorText.LoadFont(kSans, "Arial", false, 0, true, false, 3000), nullptr);
    // Measures without a surface, using the same font, size, width and last argument as the
    // HeadThatFits calls below. If these differed, the check would no longer match the cut.
    auto fits = [](const std::string& text) {
        int left = 0, top = 0, right = 300, bottom = 100;
        g_QorText.Draw((CDirectSurf*)nullptr, text.c_str(), left, top, right, bottom, "Arial", 0, 18 * 64, 0, 255, 0,
            0, 0, 0, 0, QORTEXT_LEFT | QORTEXT_NO_WRAP, 75);
        return !g_QorText.DidLastDrawExceedMaxX();
    };
    const std::string hello = "Welcome, ";
    // Short: whole. Long (wide letters, two-byte letters): cut at a whole character, "..." after,
    // and the cut line fits where the whole did not.
    EXPECT_EQ(CBasicEditCtrl::HeadThatFits("Welcome, Zo\xC3\xAB", hello.size(), "Arial", 18 * 64, 300, 75),
        "Welcome, Zo\xC3\xAB");
    for (const std::string& name : { std::string(40, 'W'), [] {
             std::string s;
             for (int i = 0; i < 30; i++)
                 s += "\xC3\x89";
             return s;
         }() }) {
        std::string whole = hello + name;
        // The name must really overflow, otherwise the checks on the cut would prove nothing.
        ASSERT_FALSE(fits(whole));
        std::string shown = CBasicEditCtrl::HeadThatFits(whole.c_str(), hello.size(), "Arial", 18 * 64, 300, 75);
        // The fixed start is 9 bytes and the dots 3, so more than 12 means that part of the name
        // was kept.
        ASSERT_GT(shown.size(), hello.size() + 3) << shown;
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        std::string head = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(whole.compare(0, head.size(), head), 0) << shown;
        // Looks at the first byte dropped: if it is a continuation byte, its lead byte was left
        // behind in the head.
        EXPECT_NE((unsigned char)whole[head.size()] & 0xC0, 0x80) << "cut inside a letter";
        EXPECT_TRUE(fits(shown)) << shown;
    }
    // The fixed start is kept even when nothing else fits.
    EXPECT_EQ(CBasicEditCtrl::HeadThatFits((hello + "WWWW").c_str(), hello.size(), "Arial", 18 * 64, 20, 75),
        hello + "...");
    g_QorText.Term();
}

} // namespace

TEST_F(QorDrawTextTest, DefaultsDrawWhiteTenPixelsCentredBothWays)
{
    CDirectSurf* s = Make(640, 480);
    CQorDrawTextQorFontDirSurf drawer;
    // Drawing is refused before Init, and Init refuses a null surface. Both are tried before the
    // Init that succeeds.
    EXPECT_FALSE(drawer.Draw("Hi"));
    ASSERT_FALSE(drawer.Init(nullptr, &m_text));
    ASSERT_TRUE(drawer.Init(s, &m_text));
    EXPECT_EQ(drawer.GetRendererFlags(), 0u);
    ASSERT_TRUE(drawer.Draw("Hi"));
    std::vector<DWORD> got = Pixels(s);
    int l, t, r, b;
    ASSERT_GT(Lit(got, 640, &l, &t, &r, &b), 10);
    // Columns 0 to 639 have their middle at 319.5; the tolerance leaves room for the uneven space
    // around the glyphs.
    EXPECT_NEAR((l + r) / 2.0, 319.5, 2.0);
    EXPECT_NEAR((t + b) / 2.0, 239.5, 2.0);
    EXPECT_LE(b - t + 1, 10);
    // Grey to white: the three channels equal.
    for (DWORD p : got) {
        bool grey = (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16);
        EXPECT_TRUE(grey) << std::hex << p;
    }
    // The right and bottom edges are the last pixel, 639 and 479, not the width and height.
    EXPECT_EQ(got, Direct(640, 480, "Hi", 0, 0, 639, 479, 10, 0xFFFFFF, 0));
    drawer.Term();
    EXPECT_FALSE(drawer.Draw("Hi"));
}

TEST_F(QorDrawTextTest, FormatWordsBecomeRendererFlags)
{
    // Zero flags mean centred both ways, so centring shows as a missing flag. The cases fix the
    // precedence: QORDT_CENTER beats QORDT_RIGHT, and QORDT_VCENTER or the centreVertically switch
    // beats QORDT_BOTTOM. With no horizontal word the text goes left, with no vertical one to the
    // top.
    struct Case {
        unsigned int format;
        bool centreVertically;
        unsigned int flags;
    } cases[] = {
        { QORDT_SINGLELINE | QORDT_VCENTER, false, QORTEXT_LEFT | QORTEXT_NO_WRAP },
        { QORDT_BOTTOM, true, QORTEXT_LEFT },
        { QORDT_BOTTOM | QORDT_RIGHT, false, QORTEXT_RIGHT | QORTEXT_BOTTOM },
        { QORDT_CENTER, false, QORTEXT_TOP },
        { QORDT_CENTER | QORDT_RIGHT | QORDT_VCENTER | QORDT_BOTTOM, false, 0 },
    };
    // The loop only asks for flags and draws nothing, so this surface is still black for the
    // drawing at the end.
    CDirectSurf* s = Make(160, 60);
    for (const Case& c : cases) {
        CQorDrawTextQorFontDirSurf drawer;
        ASSERT_TRUE(drawer.Init(s, &m_text));
        drawer.SetTextFormat(c.format);
        drawer.SetCenterVertically(c.centreVertically);
        EXPECT_EQ(drawer.GetRendererFlags(), c.flags) << std::hex << c.format;
    }
    CQorDrawTextQorFontDirSurf drawer;
    ASSERT_TRUE(drawer.Init(s, &m_text));
    drawer.SetWrapOnChars(true);
    // This switch works in reverse: turning true positioning off is what adds QORTEXT_LINE_BOXES.
    drawer.SetTruePositioning(false);
    drawer.SetClipToRect(true);
    EXPECT_EQ(
        drawer.GetRendererFlags(), (unsigned)(QORTEXT_WRAP_ON_CHARS | QORTEXT_LINE_BOXES | QORTEXT_CLIP));

    // One left-aligned line centred vertically, drawn as the renderer draws it with those flags.
    drawer.SetWrapOnChars(false);
    // The three switches go back so that only the format's two flags remain, as in the direct draw
    // below.
    drawer.SetTruePositioning(true);
    drawer.SetClipToRect(false);
    drawer.SetTextFormat(QORDT_SINGLELINE | QORDT_VCENTER);
    drawer.SetCenterVertically(false);
    drawer.SetFontSize(16);
    drawer.SetTextColor(0, 255, 0);
    ASSERT_TRUE(drawer.Draw("one line only"));
    std::vector<DWORD> got = Pixels(s);
    EXPECT_EQ(
        got, Direct(160, 60, "one line only", 0, 0, 159, 59, 16, 0x00FF00, QORTEXT_LEFT | QORTEXT_NO_WRAP));
    int l, t, r, b;
    ASSERT_GT(Lit(got, 160, &l, &t, &r, &b), 10);
    EXPECT_LE(l, 2);
}

TEST_F(QorDrawTextTest, TheRectangleIsMovedThenClampedBeforeLayout)
{
    CDirectSurf* s = Make(120, 40);
    CQorDrawTextQorFontDirSurf drawer;
    ASSERT_TRUE(drawer.Init(s, &m_text));
    drawer.SetRect(-50, -10, 300, 100);
    int l, t, r, b;
    drawer.GetDrawRect(0, 0, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 119);
    EXPECT_EQ(b, 39);
    drawer.SetRect(10, 5, 60, 30);
    // The offset is added first: 10 - 20 = -10 becomes 0, 5 + 15 = 20 and 60 - 20 = 40 stay, and
    // 30 + 15 = 45 becomes 39.
    drawer.GetDrawRect(-20, 15, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 20);
    EXPECT_EQ(r, 40);
    EXPECT_EQ(b, 39);

    // Centring uses the clamped rectangle.
    drawer.SetRect(-200, 0, 119, 39);
    drawer.SetFontSize(12);
    ASSERT_TRUE(drawer.DoDrawText("Mid", 0, 0, 0xFFFFFF));
    std::vector<DWORD> got = Pixels(s);
    // Unclamped, the middle would lie at (-200 + 119) / 2 = -40.5, off the surface; clamped to 0
    // to 119 it is 59.5.
    EXPECT_EQ(got, Direct(120, 40, "Mid", 0, 0, 119, 39, 12, 0xFFFFFF, 0));
    // A shadow offset draws the shadow too.
    drawer.SetShadowOffset(2, 2);
    drawer.SetShadowColor(255, 0, 0);
    drawer.SetShadowOpacity(255);
    // A new black surface keeps the white text already drawn on s out of the search for red.
    CDirectSurf* shadowed = Make(120, 40);
    drawer.SetSurf(shadowed);
    ASSERT_TRUE(drawer.DoDrawText("Mid", 0, 0, 0xFFFFFF));
    bool red = false;
    // White or grey text has equal channels, so a strong red with little blue can only come from
    // the shadow.
    for (DWORD p : Pixels(shadowed))
        red |= (p & 0xFF) > 0x80 && (p >> 16) < 0x40;
    EXPECT_TRUE(red);
}

TEST_F(QorDrawTextTest, FreeFunctionsDrawThroughTheGlobalRenderer)
{
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(g_QorText.LoadFont(kSans, "Arial", false, 0, true, false, 3000), nullptr);
    CDirectSurf* a = Make(100, 40);
    tagRECT rc = { 0, 0, 100, 40 };
    ASSERT_TRUE(QorDrawText(a, "Ab", rc, "Arial", 0, 14 * 64, 0x0000FF, 255, 0, 0, 0, 0, 0, QORTEXT_LEFT, 0));
    EXPECT_EQ(rc.right, 100); // not reported back
    QorFontInfo_struct info;
    // Fields not set below stay zero, matching the zeros passed one by one in the first call.
    memset(&info, 0, sizeof(info));
    strcpy(info.m_szName, "Arial");
    info.m_nSizeY = 14 * 64;
    info.m_dwColour = 0x0000FF;
    info.m_nAlpha = 255;
    info.m_uFlags = QORTEXT_LEFT;
    CDirectSurf* b = Make(100, 40);
    ASSERT_TRUE(QorDrawText(b, "Ab", rc, info, 0, 0));
    std::vector<DWORD> pa = Pixels(a);
    EXPECT_EQ(pa, Pixels(b));
    int l, t, r, bt;
    // Two blank surfaces would also be equal, so the text must have left some pixels.
    EXPECT_GT(Lit(pa, 100, &l, &t, &r, &bt), 10);

    CxImage img;
    ASSERT_TRUE(img.Create(100, 40, 24));
    EXPECT_TRUE(
        QorDrawText(&img, "Ab", 0, 0, 100, 40, "Arial", 0, 14 * 64, 0xFFFFFF, 255, 0, 0, 0, 0, 0, 0, 0));
    int inked = 0;
    for (long y = 0; y < 40; y++)
        for (long x = 0; x < 100; x++)
            inked += img.GetPixelColor(x, y, false).rgbRed != 0;
    EXPECT_GT(inked, 10);
    // The global renderer outlives the test and TearDown closes only m_text, so it is ended here.
    g_QorText.Term();
}
