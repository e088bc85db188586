// Pictures into surfaces through the dispatchers: off-screen surfaces made by type code and by
// file extension (case ignored, an unknown extension refused), the colour key left to a PID
// picture, reloading an existing surface, the numbered series, and a surface from a kit image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SurfTestEnv.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/host/ImageKit.h"
#include "support/TestEnv.h"

using namespace surftest;

namespace {

const DWORD kMagenta = 255u << 24 | 255u << 8;

// A 2 x 1 24-bit BMP: red, then the given colour (rows as stored: blue, green, red).
std::vector<BYTE> Bmp(BYTE r, BYTE g, BYTE b)
{
    BYTE rows[6] = { 0, 0, 255, b, g, r };
    std::vector<BYTE> file;
    EXPECT_TRUE(picfile::BuildBmpFile(&file, 2, 1, 24, rows, 6, nullptr));
    return file;
}

// A 4 x 1 PID picture of palette indices 1 to 4 with its palette, and the given flags.
std::vector<BYTE> Pid(DWORD flags)
{
    ImageDataHdr_struc h = { 0, flags | PID_FLAG_PALETTE, 4, 1, 0, 0, 0, 0 };
    std::vector<BYTE> file(32);
    picfile::WritePidHeader(h, file.data());
    for (BYTE i = 1; i <= 4; i++)
        file.push_back(i);
    for (int i = 0; i < 256; i++) {
        file.push_back((BYTE)i);
        file.push_back((BYTE)(255 - i));
        file.push_back(7);
    }
    return file;
}

class SurfaceLoadTest : public SurfTest {
protected:
    void SetUp() override
    {
        SurfTest::SetUp();
        m_dir = lextest::MakeTempDir("surfload");
    }
    std::string Write(const char* name, const std::vector<BYTE>& bytes)
    {
        std::string path = m_dir + "/" + name;
        EXPECT_TRUE(lextest::WriteFile(path, bytes.data(), bytes.size()));
        return path;
    }
    std::string m_dir;
};

} // namespace

TEST_F(SurfaceLoadTest, ByTypeCode)
{
    std::vector<BYTE> bmp = Bmp(10, 20, 30);
    COffscreenSurf* s = m_mgr.AddOffscreenSurface(bmp.data(), 1, (DWORD)bmp.size(), 0, kMagenta);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(2, s->GetWidth());
    EXPECT_EQ(Rgba(10, 20, 30, 255), Peek(s, 1, 0));
    EXPECT_TRUE(s->IsTransparent());
    int count = m_mgr.GetSurfaceCount();
    // Type 3 (the engine's own run-length pictures), an unknown type and no bytes make nothing.
    EXPECT_EQ(nullptr, m_mgr.AddOffscreenSurface(bmp.data(), 3, (DWORD)bmp.size(), 0, kMagenta));
    EXPECT_EQ(nullptr, m_mgr.AddOffscreenSurface(bmp.data(), 11, (DWORD)bmp.size(), 0, kMagenta));
    EXPECT_EQ(nullptr, m_mgr.AddOffscreenSurface(bmp.data(), 1, 0, 0, kMagenta));
    EXPECT_EQ(count, m_mgr.GetSurfaceCount());
    // Reloading by type: a picture of the surface's size.
    std::vector<BYTE> other = Bmp(1, 2, 3);
    EXPECT_EQ(1, s->Load(&m_mgr, other.data(), 1, (DWORD)other.size(), 0));
    EXPECT_EQ(Rgba(1, 2, 3, 255), Peek(s, 1, 0));
    EXPECT_EQ(0, s->Load(&m_mgr, other.data(), 3, (DWORD)other.size(), 0));
    EXPECT_EQ(0, s->Load(&m_mgr, other.data(), 1, 0, 0));
}

TEST_F(SurfaceLoadTest, ByExtension)
{
    std::string upper = Write("a.BMP", Bmp(10, 20, 30));
    std::string mixed = Write("b.Bmp", Bmp(40, 50, 60));
    std::string unknown = Write("c.xyz", Bmp(1, 1, 1));
    std::string bare = Write("picture", Bmp(1, 1, 1));
    COffscreenSurf* a = m_mgr.AddOffscreenSurface(upper.c_str(), 0, SURF_NO_COLORKEY);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(Rgba(10, 20, 30, 255), Peek(a, 1, 0));
    EXPECT_FALSE(a->IsTransparent());
    EXPECT_NE(nullptr, m_mgr.AddSystemMemorySurface(mixed.c_str(), 0, kMagenta));
    EXPECT_EQ(nullptr, m_mgr.AddOffscreenSurface(unknown.c_str(), 0, SURF_NO_COLORKEY));
    EXPECT_EQ(nullptr, m_mgr.AddOffscreenSurface(bare.c_str(), 0, SURF_NO_COLORKEY));
    // Reloading: case does not matter; an extension no reader knows, or none, fails and leaves
    // the pixels as they were.
    EXPECT_EQ(1, a->Load(&m_mgr, mixed.c_str(), 0));
    EXPECT_EQ(Rgba(40, 50, 60, 255), Peek(a, 1, 0));
    EXPECT_EQ(0, a->Load(&m_mgr, unknown.c_str(), 0));
    EXPECT_EQ(0, a->Load(&m_mgr, bare.c_str(), 0));
    EXPECT_EQ(Rgba(40, 50, 60, 255), Peek(a, 1, 0));
}

TEST_F(SurfaceLoadTest, APidPictureKeepsItsOwnKeyHandling)
{
    // Without its colour-key flag a PID picture takes no key, though one was passed; a BMP does.
    std::string pid = Write("title.pid", Pid(0));
    std::string bmp = Write("title.bmp", Bmp(1, 2, 3));
    COffscreenSurf* p = m_mgr.AddOffscreenSurface(pid.c_str(), 0, kMagenta);
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(p->IsTransparent());
    EXPECT_EQ(Rgba(2, 253, 7, 255), Peek(p, 1, 0));
    COffscreenSurf* b = m_mgr.AddOffscreenSurface(bmp.c_str(), 0, kMagenta);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(b->IsTransparent());
    EXPECT_EQ(kMagenta, b->GetSrcColorKey());
    // With the flag the PID reader sets the key itself; by type code the same.
    std::vector<BYTE> keyed = Pid(PID_FLAG_COLORKEY);
    COffscreenSurf* k = m_mgr.AddOffscreenSurface(keyed.data(), 4, (DWORD)keyed.size(), 0, kMagenta);
    ASSERT_NE(nullptr, k);
    EXPECT_TRUE(k->IsTransparent());
}

TEST_F(SurfaceLoadTest, NumberedSeriesStopsAtTheFirstMissing)
{
    Write("pic1.bmp", Bmp(1, 1, 1));
    Write("pic2.bmp", Bmp(2, 2, 2));
    Write("pic4.bmp", Bmp(4, 4, 4));
    COffscreenSurf* out[3] = { nullptr, nullptr, nullptr };
    std::string prefix = m_dir + "/pic";
    EXPECT_EQ(2, m_mgr.AddOffscreenSurfaces(out, 1, 3, prefix.c_str(), "bmp", 0, SURF_NO_COLORKEY));
    ASSERT_NE(nullptr, out[1]);
    EXPECT_EQ(Rgba(2, 2, 2, 255), Peek(out[1], 1, 0));
    EXPECT_EQ(nullptr, out[2]);
    // An extension given with its dot is not given a second one.
    EXPECT_EQ(2, m_mgr.AddOffscreenSurfaces(out, 1, 2, prefix.c_str(), ".bmp", 0, SURF_NO_COLORKEY));
}

TEST_F(SurfaceLoadTest, SaveNeedsAPathAndTheBmpType)
{
    CDirectSurf* s = Make(2, 2);
    EXPECT_EQ(0, s->Save("", 1, nullptr, 0));
    EXPECT_EQ(0, s->Save(nullptr, 1, nullptr, 0));
    EXPECT_EQ(0, s->Save((m_dir + "/x.bmp").c_str(), 2, nullptr, 0));
}

TEST_F(SurfaceLoadTest, SurfaceFromAKitImage)
{
    CxImage image(3, 2, 24);
    ASSERT_TRUE(image.IsValid());
    // Row 0 of the kit is the bottom row; pixels are blue, green, red.
    BYTE* bottom = image.GetBits(0);
    bottom[0] = 30;
    bottom[1] = 20;
    bottom[2] = 10;
    CDirectSurf s;
    ASSERT_EQ(1, s.Init(&m_mgr, &image));
    EXPECT_EQ(3, s.GetWidth());
    EXPECT_EQ(Rgba(10, 20, 30, 255), Peek(&s, 0, 1));
    EXPECT_EQ(Rgba(0, 0, 0, 255), Peek(&s, 0, 0));
    CxImage empty;
    CDirectSurf t;
    EXPECT_EQ(0, t.Init(&m_mgr, &empty));
}
