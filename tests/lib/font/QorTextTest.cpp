// The text renderer: the font registry from an information file (defaults, names, alternates,
// fonts from the archive), line breaks, word and character wrapping, alignment, line spacing,
// the reported box, shadows and clipping, onto kit images and engine surfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/info/QorInfo.h"
#include "core/rez/QorRez.h"
#include "platform/host/HostMemory.h"
#include "support/TestEnv.h"

using namespace fonttest;

namespace {

const int k16px = 16 * 64;
const unsigned long kWhite = 0xFFFFFF;

class CFileRez : public CQorRez {
public:
    std::map<std::string, std::string> m_files; // archive path -> file on disk
    bool Get(const char* path, void** data, long* size, char**, int*) override
    {
        auto it = m_files.find(path);
        std::vector<uint8_t> bytes;
        if (it == m_files.end() || !lextest::ReadFile(it->second, &bytes))
            return false;
        char* out = new char[bytes.size()];
        memcpy(out, bytes.data(), bytes.size());
        *data = out;
        *size = (long)bytes.size();
        return true;
    }
};

const char kInfo[] = "[font]\n"
                     "name=Sans\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "[font]\n"
                     "name=Bold\n"
                     "file=DejaVuSans-Bold.ttf\n"
                     "system=true\n"
                     "default=TRUE\n"
                     "[font]\n"
                     "file=DejaVuSans-Oblique.ttf\n"
                     "system=true\n"
                     "[font]\n"
                     "name=Broken\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "gamma=0\n"
                     "altname=Rescued\n"
                     "altfile=DejaVuSerif.ttf\n"
                     "altsystem=true\n"
                     "[font]\n"
                     "name=Negative\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "gamma=-3000\n"
                     "[font]\n"
                     "name=Steep\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "gamma=2000000000\n"
                     "[font]\n"
                     "name=Chars\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "wrap_on_chars=true\n"
                     "[font]\n"
                     "name=Archive\n"
                     "file=FONTS\\\\DEJAVUSANS.TTF\n"
                     "[font]\n"
                     "name=Missing\n"
                     "file=FONTS\\\\NONE.TTF\n"
                     "[text]\n"
                     "id=HELLO\n"
                     "val=Hello\n";

class QorTextTest : public FreeTypeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_info.LoadFromBuf(kInfo, (long)strlen(kInfo)));
        m_rez.m_files["FONTS\\DEJAVUSANS.TTF"] = FontPath("DejaVuSans.ttf");
        // The folder is given without its closing separator, which Init adds.
        ASSERT_TRUE(m_text.Init(&m_info, &m_rez, "/usr/share/fonts/truetype/dejavu", true));
        m_pSans = m_text.GetFont("Sans")->m_pFont;
    }

    // Lays out without a target and reports the box; the line count in m_nLines.
    bool Layout(const char* text, int rect[4], unsigned int flags, int box[4], const char* font = "Sans",
        int lineSpacing = 0, int shadowDx = 0, int shadowDy = 0)
    {
        box[0] = rect[0];
        box[1] = rect[1];
        box[2] = rect[2];
        box[3] = rect[3];
        bool ok = m_text.Draw(nullptr, nullptr, nullptr, text, box[0], box[1], box[2], box[3], font, 0, k16px,
            0, 255, shadowDx, shadowDy, 0, 128, lineSpacing, flags | QORTEXT_REPORT, 0);
        m_nLines = m_text.GetLastNumLinesDrawn();
        return ok;
    }

    int Width(const char* text)
    {
        int l, t, r, b;
        EXPECT_TRUE(m_pSans->GetBoundingRect(text, l, t, r, b, 0, k16px, 0, 0, QORFONT_TRUE_POSITION, 0));
        return r - l;
    }

    CQorInfo m_info;
    CFileRez m_rez;
    CQorText m_text;
    CQorFont* m_pSans = nullptr;
    int m_nLines = 0;
};

} // namespace

TEST_F(QorTextTest, RegistryFromTheInformationFile)
{
    ASSERT_NE(m_text.GetDefaultFont(), nullptr);
    EXPECT_STREQ(m_text.GetDefaultFont()->m_sName, "Bold"); // marked default, though Sans comes first
    EXPECT_NE(m_text.GetFont("sANS"), nullptr);
    EXPECT_NE(m_text.GetFont("DejaVu Sans Oblique"), nullptr); // named from the face
    EXPECT_EQ(m_text.GetFont("Broken"), nullptr); // gamma 0 does not load...
    ASSERT_NE(m_text.GetFont("Rescued"), nullptr); // ...so its alternate did
    EXPECT_STREQ(m_text.GetFont("Rescued")->m_pFont->GetFamilyName(), "DejaVu Serif");
    // A gamma outside the sane range loads the font with the default curve.
    for (const char* name : { "Negative", "Steep" }) {
        ASSERT_NE(m_text.GetFont(name), nullptr) << name;
        EXPECT_EQ(m_text.GetFont(name)->m_pFont->Gamma(64), 160) << name;
        EXPECT_EQ(m_text.GetFont(name)->m_pFont->Gamma(255), 255) << name;
    }
    ASSERT_NE(m_text.GetFont("Archive"), nullptr);
    EXPECT_NE(m_text.GetFont("Archive")->m_pFontBytes, nullptr);
    EXPECT_EQ(m_text.GetFont("Missing"), nullptr);
    EXPECT_TRUE(m_text.GetFont("Chars")->m_bWrapOnChars);
    EXPECT_FALSE(m_text.GetFont("Sans")->m_bWrapOnChars);
    EXPECT_EQ(m_text.GetQorInfo(), &m_info);
    EXPECT_FALSE(m_text.Init(&m_info, &m_rez, nullptr, true));

    // Without the archive, a font path is a file on disk.
    CQorText disk;
    ASSERT_TRUE(disk.Init(nullptr, nullptr, nullptr, false));
    EXPECT_NE(disk.LoadFont(FontPath("DejaVuSans.ttf").c_str(), "X", false, 0, false, false, 3000), nullptr);
    EXPECT_EQ(disk.LoadFont(nullptr, "Y", false, 0, true, false, 3000), nullptr);
    EXPECT_EQ(disk.GetDefaultFont(), nullptr);
    int r[4] = { 0, 0, 100, 100 }, box[4];
    memcpy(box, r, sizeof(r));
    // No default font: an unknown name draws nothing.
    EXPECT_FALSE(disk.Draw(nullptr, nullptr, nullptr, "a", box[0], box[1], box[2], box[3], "nope", 0, k16px,
        0, 255, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(disk.Draw(nullptr, nullptr, nullptr, "a", box[0], box[1], box[2], box[3], "x", 0, k16px, 0,
        255, 0, 0, 0, 0, 0, 0, 0));
    disk.Term();
    disk.Term();
}

TEST_F(QorTextTest, LineBreaks)
{
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        { "A\r\nB", 2 },
        { "A\nB", 2 },
        { "A\n\rB", 2 },
        { "A\rB", 2 },
        { "A\n\nB", 3 },
        { "A\n", 2 },
        { "\nA", 1 },
        { "\r\nA", 2 },
        { "A", 1 },
        { "A\r\n\r\nB", 3 },
    };
    int rect[4] = { 0, 0, 400, 300 }, box[4];
    for (const Case& c : cases) {
        ASSERT_TRUE(Layout(c.text, rect, QORTEXT_TOP, box)) << c.text;
        EXPECT_EQ(m_nLines, c.lines) << c.text;
    }
    // A closing break adds an empty line one line spacing further down.
    int g = m_pSans->GetLineSpacing() / 64;
    int one[4], two[4];
    ASSERT_TRUE(Layout("A", rect, QORTEXT_TOP | QORTEXT_LINE_BOXES, one));
    ASSERT_TRUE(Layout("A\n", rect, QORTEXT_TOP | QORTEXT_LINE_BOXES, two));
    EXPECT_EQ(two[3] - one[3], g);
    EXPECT_EQ(two[1], one[1]);
}

TEST_F(QorTextTest, WordAndCharacterWrapping)
{
    int wAb = Width("ab"), wAbCd = Width("ab cd");
    int rect[4] = { 0, 0, wAb + 2, 300 }, box[4];
    ASSERT_LT(wAb + 2, wAbCd);
    ASSERT_TRUE(Layout("ab cd", rect, QORTEXT_LEFT, box));
    EXPECT_EQ(m_nLines, 2);
    EXPECT_FALSE(m_text.DidLastDrawExceedMaxX());
    ASSERT_TRUE(Layout("ab   cd", rect, QORTEXT_LEFT, box)); // the extra blanks are dropped
    EXPECT_EQ(m_nLines, 2);
    EXPECT_LE(box[2] - box[0], wAb + 2);
    ASSERT_TRUE(Layout("ab cd", rect, QORTEXT_LEFT | QORTEXT_NO_WRAP, box));
    EXPECT_EQ(m_nLines, 1);
    EXPECT_TRUE(m_text.DidLastDrawExceedMaxX());

    // A word wider than the box is drawn whole; so is a line whose first word alone is too wide.
    int narrow[4] = { 0, 0, 10, 300 };
    ASSERT_TRUE(Layout("abcdefgh", narrow, QORTEXT_LEFT, box));
    EXPECT_EQ(m_nLines, 1);
    EXPECT_TRUE(m_text.DidLastDrawExceedMaxX());
    EXPECT_EQ(box[2] - box[0], Width("abcdefgh"));
    ASSERT_TRUE(Layout("abcdefgh ij", narrow, QORTEXT_LEFT, box));
    EXPECT_EQ(m_nLines, 1);
    EXPECT_EQ(box[2] - box[0], Width("abcdefgh ij"));

    // Character mode: five letters of which three fit give "abc" and "de".
    int wAbc = Width("abc");
    int chars[4] = { 0, 0, wAbc, 300 };
    ASSERT_LT(wAbc, Width("abcd"));
    ASSERT_TRUE(Layout("abcde", chars, QORTEXT_LEFT | QORTEXT_WRAP_ON_CHARS, box));
    EXPECT_EQ(m_nLines, 2);
    EXPECT_EQ(box[2] - box[0], wAbc);
    ASSERT_TRUE(Layout("abcde", chars, QORTEXT_LEFT, box, "Chars")); // the font's own switch
    EXPECT_EQ(m_nLines, 2);
    ASSERT_TRUE(Layout("abcde", chars, QORTEXT_LEFT, box));
    EXPECT_EQ(m_nLines, 1);
}

TEST_F(QorTextTest, AlignmentSpacingAndTheReportedBox)
{
    int rect[4] = { 10, 10, 210, 110 }, box[4];
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_LINE_BOXES, box));
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 10);
    int w = box[2] - box[0];
    EXPECT_EQ(w, Width("Hi"));
    int H = m_pSans->GetHeight() / 64;
    EXPECT_EQ(box[3] - box[1], H);
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_RIGHT | QORTEXT_BOTTOM, box));
    EXPECT_EQ(box[2], 210);
    EXPECT_EQ(box[3], 110);
    ASSERT_TRUE(Layout("Hi", rect, 0, box));
    EXPECT_EQ(box[0], (200 - w) / 2 + 10);
    // Centred vertically by the ink: the ink's top and bottom sit evenly in the rectangle.
    EXPECT_LE(std::abs((box[1] - 10) - (110 - box[3])), 1);
    // The ink of the first line starts at the top with flag 1 (the default vertical placement).
    int ink[4];
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_TOP, ink));
    EXPECT_EQ(ink[1], 10);
    // A reversed rectangle is put right first.
    int reversed[4] = { 210, 110, 10, 10 };
    ASSERT_TRUE(Layout("Hi", reversed, QORTEXT_LEFT | QORTEXT_TOP, box));
    EXPECT_EQ(box[0], 10);

    // Line spacing: the font's (a tenth over its line height), or the argument in pixels.
    int g = m_pSans->GetLineSpacing() / 64;
    EXPECT_GT(g, H);
    ASSERT_TRUE(Layout("a\nb\nc", rect, QORTEXT_TOP | QORTEXT_LINE_BOXES, box));
    EXPECT_EQ(m_nLines, 3);
    EXPECT_EQ(box[3] - box[1], 2 * g + H);
    ASSERT_TRUE(Layout("a\nb\nc", rect, QORTEXT_TOP | QORTEXT_LINE_BOXES, box, "Sans", 30));
    EXPECT_EQ(box[3] - box[1], 2 * 30 + H);
    // The shadow's offset widens and lowers the box.
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_LINE_BOXES, box, "Sans", 0, 3, 2));
    EXPECT_EQ(box[2] - box[0], w + 3);
    EXPECT_EQ(box[3] - box[1], H + 2);

    // An unknown name falls back to the default font (Bold is wider).
    int bold[4], byName[4];
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_LEFT, bold, "no such font"));
    ASSERT_TRUE(Layout("Hi", rect, QORTEXT_LEFT, byName, "Bold"));
    EXPECT_EQ(bold[2], byName[2]);
    EXPECT_GT(bold[2] - bold[0], w);
}

TEST_F(QorTextTest, FailuresReportTheEmptyBox)
{
    int rect[4] = { 0, 0, 100, 100 }, box[4];
    EXPECT_FALSE(Layout("ok\xC3", rect, 0, box));
    EXPECT_EQ(box[0], INT_MAX);
    EXPECT_EQ(box[2], INT_MIN);
    EXPECT_FALSE(Layout("", rect, 0, box));
    box[0] = 0;
    box[1] = 0;
    box[2] = 100;
    box[3] = 100;
    EXPECT_FALSE(m_text.Draw(nullptr, nullptr, nullptr, "a", box[0], box[1], box[2], box[3], "Sans", 0, 0, 0,
        255, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(box[2], 100); // without flag 0x40 the rectangle is left alone
    EXPECT_FALSE(m_text.Draw(nullptr, nullptr, nullptr, nullptr, box[0], box[1], box[2], box[3], "Sans", 0,
        k16px, 0, 255, 0, 0, 0, 0, 0, 0, 0));
    // Only breaks: laid out (an empty line, then two lines that start with a break), nothing drawn.
    EXPECT_TRUE(Layout("\r\n\r\n", rect, QORTEXT_TOP, box));
    EXPECT_EQ(m_nLines, 3);
}

TEST_F(QorTextTest, AFontTheArchiveHoldsInMemoryIsReadInPlace)
{
    // An archive mapped from its file: its font is viewed there, never fetched as a copy, and draws
    // as the copied face does, also once the mapping's pages were given back to the system.
    struct CMappedRez : CFileRez {
        const void* m_pMap = nullptr;
        size_t m_nMap = 0;
        int m_nGets = 0;
        bool Get(const char* path, void** data, long* size, char** name, int* nameSize) override
        {
            m_nGets += strcmp(path, "FONTS\\DEJAVUSANS.TTF") == 0;
            return CFileRez::Get(path, data, size, name, nameSize);
        }
        const void* View(const char* path, long* size) override
        {
            if (!m_pMap || strcmp(path, "FONTS\\DEJAVUSANS.TTF") != 0)
                return nullptr;
            *size = (long)m_nMap;
            return m_pMap;
        }
    } mapped;
    mapped.m_files = m_rez.m_files;
    ASSERT_TRUE(host::MapFileReadOnly(FontPath("DejaVuSans.ttf").c_str(), &mapped.m_pMap, &mapped.m_nMap));
    {
        CQorText text;
        ASSERT_TRUE(text.Init(&m_info, &mapped, "/usr/share/fonts/truetype/dejavu", true));
        ASSERT_NE(text.GetFont("Archive"), nullptr);
        EXPECT_EQ(text.GetFont("Archive")->m_pFontBytes, nullptr);
        EXPECT_EQ(mapped.m_nGets, 0);
        EXPECT_EQ(text.GetFont("Missing"), nullptr); // no view, so a copy was asked for, and failed

        CxImage copied, viewed, released;
        for (CxImage* img : { &copied, &viewed, &released }) {
            MakeImage(*img, 120, 40, kWhite);
            int r[4] = { 2, 2, 118, 38 };
            CQorText& by = img == &copied ? m_text : text;
            if (img == &released)
                host::ReleaseFilePages(mapped.m_pMap, mapped.m_nMap);
            ASSERT_TRUE(by.Draw(img, "Quartz", r[0], r[1], r[2], r[3], "Archive", 0, k16px, 0x0000FF, 255, 0, 0, 0,
                0, 0, QORTEXT_LEFT | QORTEXT_TOP, 0));
        }
        ASSERT_GT(CountChanged(copied, kWhite), 0);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 120; x++) {
                ASSERT_EQ(TopDown(viewed, x, y), TopDown(copied, x, y)) << x << "," << y;
                ASSERT_EQ(TopDown(released, x, y), TopDown(copied, x, y)) << x << "," << y;
            }
        text.Term();
    }
    host::UnmapFile(mapped.m_pMap, mapped.m_nMap);
}

TEST_F(QorTextTest, DrawsWithShadowClipAndByID)
{
    CxImage plain, shadowed;
    MakeImage(plain, 80, 40, kWhite);
    MakeImage(shadowed, 80, 40, kWhite);
    int r[4] = { 5, 5, 75, 35 };
    int a[4], b[4];
    memcpy(a, r, sizeof(r));
    memcpy(b, r, sizeof(r));
    const unsigned int flags = QORTEXT_LEFT | QORTEXT_TOP;
    ASSERT_TRUE(m_text.Draw(
        &plain, "Hi", a[0], a[1], a[2], a[3], "Sans", 0, k16px, 0x0000FF, 255, 0, 0, 0, 0, 0, flags, 0));
    ASSERT_TRUE(m_text.Draw(&shadowed, "Hi", b[0], b[1], b[2], b[3], "Sans", 0, k16px, 0x0000FF, 255, 3, 2,
        0xFF0000, 255, 0, flags, 0));
    int pl, pt, pr, pb, sl, st, sr, sb;
    ASSERT_GT(CountChanged(plain, kWhite, &pl, &pt, &pr, &pb), 0);
    ASSERT_GT(CountChanged(shadowed, kWhite, &sl, &st, &sr, &sb), 0);
    EXPECT_EQ(pl, 5); // the ink starts at the rectangle's left...
    EXPECT_EQ(pt, 5); // ...and top
    EXPECT_EQ(sl, pl);
    EXPECT_EQ(st, pt);
    EXPECT_EQ(sr, pr + 3);
    EXPECT_EQ(sb, pb + 2);
    // The text lies over its shadow: the bottom-right corner of the ink is the shadow's blue.
    unsigned long corner = TopDown(shadowed, sr - 1, sb);
    EXPECT_GT((corner >> 16) & 0xFF, (corner & 0xFF));

    // Clipped to the rectangle: no ink outside it.
    CxImage clipped;
    MakeImage(clipped, 80, 40, kWhite);
    int c[4] = { 10, 10, 30, 20 };
    ASSERT_TRUE(m_text.Draw(&clipped, "MMMM", c[0], c[1], c[2], c[3], "Sans", 0, 24 * 64, 0, 255, 0, 0, 0, 0,
        0, QORTEXT_CLIP | QORTEXT_NO_WRAP, 0));
    int cl, ct, cr, cb;
    ASSERT_GT(CountChanged(clipped, kWhite, &cl, &ct, &cr, &cb), 0);
    EXPECT_GE(cl, 10);
    EXPECT_GE(ct, 10);
    EXPECT_LE(cr, 30);
    EXPECT_LE(cb, 20);

    CxImage byId;
    MakeImage(byId, 80, 40, kWhite);
    int d[4] = { 0, 0, 80, 40 };
    EXPECT_TRUE(m_text.DrawByID(
        &byId, "hello", d[0], d[1], d[2], d[3], nullptr, 0, k16px, 0, 255, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_GT(CountChanged(byId, kWhite), 0);
    EXPECT_FALSE(m_text.DrawByID(
        &byId, "NOPE", d[0], d[1], d[2], d[3], nullptr, 0, k16px, 0, 255, 0, 0, 0, 0, 0, 0, 0));
}

// Sizes and offsets an image script can ask for: a shadow offset at the ends of int, a size far past
// any picture (which once rendered every glyph whole before clipping, for tens of seconds).
TEST_F(QorTextTest, HugeShadowsAndSizesAreBoundedAndQuick)
{
    const unsigned int flags = QORTEXT_LEFT | QORTEXT_TOP;
    CxImage plain;
    MakeImage(plain, 80, 40, kWhite);
    int a[4] = { 5, 5, 75, 35 };
    ASSERT_TRUE(m_text.Draw(&plain, "Hi", a[0], a[1], a[2], a[3], "Sans", 0, k16px, 0, 255, 0, 0, 0, 0, 0, flags, 0));
    for (int shadow : { INT_MAX, INT_MIN, INT_MAX - 1 }) {
        CxImage far;
        MakeImage(far, 80, 40, kWhite);
        int b[4] = { 5, 5, 75, 35 };
        // The shadow lies wholly off the picture: only the text itself is drawn.
        EXPECT_TRUE(m_text.Draw(&far, "Hi", b[0], b[1], b[2], b[3], "Sans", 0, k16px, 0, 255, shadow, shadow,
            0xFF0000, 255, shadow, flags | QORTEXT_REPORT, shadow));
        for (int v : b)
            EXPECT_LT(std::abs(v), 1 << 20) << shadow; // a box reckoned from the bounded offsets
        CxImage again;
        MakeImage(again, 80, 40, kWhite);
        int c[4] = { 5, 5, 75, 35 };
        EXPECT_TRUE(m_text.Draw(
            &again, "Hi", c[0], c[1], c[2], c[3], "Sans", 0, k16px, 0, 255, shadow, shadow / -2, 0xFF0000, 255, 0, flags, 0));
        EXPECT_EQ(CountChanged(plain, kWhite), CountChanged(again, kWhite)) << shadow;
    }

    // A size past the largest is drawn at the largest, and soon.
    auto start = std::chrono::steady_clock::now();
    CxImage huge, largest;
    MakeImage(huge, 2, 50, kWhite);
    MakeImage(largest, 2, 50, kWhite);
    int h[4] = { 0, 0, 1, 49 }, l[4] = { 0, 0, 1, 49 };
    EXPECT_TRUE(m_text.Draw(&huge, "HELLO", h[0], h[1], h[2], h[3], "Sans", 1600000, 1600000, 0, 255, 0, 0, 0, 0,
        0, 0, 0));
    EXPECT_TRUE(m_text.Draw(&largest, "HELLO", l[0], l[1], l[2], l[3], "Sans", QORFONT_MAX_SIZE, QORFONT_MAX_SIZE,
        0, 255, 0, 0, 0, 0, 0, 0, 0));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 2; x++)
            ASSERT_EQ(TopDown(huge, x, y), TopDown(largest, x, y)) << x << "," << y;
    // Generous for a loaded machine under the sanitizers; rendering the glyphs whole took over 25 s.
    EXPECT_LT(seconds, 5.0);
}

// A large glyph partly on the picture is rendered only where it shows: the same pixels as where the
// whole glyph, drawn onto a picture that holds it all, shows them.
TEST_F(QorTextTest, ALargeGlyphPartlyInViewMatchesTheWholeGlyph)
{
    const int size = 700 * 64;
    CxImage whole, part;
    MakeImage(whole, 900, 900, kWhite);
    MakeImage(part, 120, 90, kWhite);
    int w[4] = { 0, 0, 899, 899 }, p[4] = { -300, -350, 599, 549 };
    const unsigned int flags = QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP;
    ASSERT_TRUE(m_text.Draw(&whole, "O", w[0], w[1], w[2], w[3], "Sans", 0, size, 0x3060C0, 200, 0, 0, 0, 0, 0,
        flags, 0));
    ASSERT_TRUE(m_text.Draw(&part, "O", p[0], p[1], p[2], p[3], "Sans", 0, size, 0x3060C0, 200, 0, 0, 0, 0, 0,
        flags, 0));
    ASSERT_GT(CountChanged(part, kWhite), 0);
    int differ = 0;
    for (int y = 0; y < 90; y++)
        for (int x = 0; x < 120; x++)
            differ += TopDown(part, x, y) != TopDown(whole, x + 300, y + 350);
    EXPECT_EQ(0, differ);
}

using QorTextSurfaceTest = SurfaceTextTest;

TEST_F(QorTextSurfaceTest, DrawsOntoAnEngineSurface)
{
    CQorText text;
    ASSERT_TRUE(text.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(
        text.LoadFont(FontPath("DejaVuSans.ttf").c_str(), "Sans", false, 0, true, false, 3000), nullptr);
    CDirectSurf* s = Make(60, 30);
    ASSERT_NE(s, nullptr);
    FillSurface(s, 0x000000);
    int r[4] = { 0, 0, 60, 30 };
    ASSERT_TRUE(text.Draw(
        s, "I", r[0], r[1], r[2], r[3], "Sans", 0, 20 * 64, 0x00FFFF, 255, 0, 0, 0, 0, 0, QORTEXT_LEFT, 0));
    int lit = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 60; x++) {
            DWORD p = Pixel(s, x, y);
            if (p) {
                lit++;
                EXPECT_EQ(p >> 16, 0u); // yellow: red and green, no blue
            }
        }
    EXPECT_GT(lit, 10);
    EXPECT_GE(Pixel(s, 1, 15) & 0xFFFF, 0xF8F8u); // the stem at the left edge, mid-height
}
