// The surface tests' fixture; see SurfTestEnv.h.
#include "SurfTestEnv.h"

#include <cstdlib>
#include <cstring>

namespace surftest {

void CMaskedSurf::SetMask(const std::vector<BYTE>& mask)
{
    // The old mask goes through free, so its replacement has to come from malloc; the surface
    // holds a copy, not the vector's storage.
    free(m_pAlphaMask);
    m_pAlphaMask = (BYTE*)malloc(mask.size());
    memcpy(m_pAlphaMask, mask.data(), mask.size());
}

void SurfTest::SetUp()
{
    host::WindowDesc desc = { "surface test", kWidth, kHeight, false, true, false };
    ASSERT_TRUE(m_window.Open(desc));
    ASSERT_EQ(1, m_mgr.Init(&m_window, nullptr, 0, 0, 0, DDSCL_NORMAL));
    m_pPrimary = m_mgr.AddPrimarySurface(0, 0, 0);
    ASSERT_NE(nullptr, m_pPrimary);
}

void SurfTest::TearDown()
{
    // Teardown reverses SetUp: the manager was initialised on the window, so it ends before the
    // window closes.
    m_mgr.Term(1);
    m_window.Close();
}

CDirectSurf* SurfTest::Make(int width, int height, DWORD caps)
{
    CDirectSurf* s = m_mgr.AddOffscreenSurface(width, height, 0, caps, SURF_NO_COLORKEY);
    // ASSERT_NE can't be used in a function that returns a value, so a failure is recorded and the
    // caller still receives the null.
    EXPECT_NE(nullptr, s);
    return s;
}

DWORD SurfTest::Peek(CDirectSurf* s, int x, int y)
{
    DDSURFACEDESC d;
    memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    s->GetSurface()->GetSurfaceDesc(&d);
    // Rows are lPitch bytes apart: with a pitch of 128, pixel (3, 2) starts at byte 2 * 128 + 3 *
    // 4 = 268.
    const BYTE* p = (const BYTE*)d.lpSurface + (size_t)y * d.lPitch + (size_t)x * 4;
    return Rgba(p[0], p[1], p[2], p[3]);
}

void SurfTest::Poke(CDirectSurf* s, int x, int y, DWORD word)
{
    DDSURFACEDESC d;
    memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    s->GetSurface()->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
    BYTE* p = (BYTE*)d.lpSurface + (size_t)y * d.lPitch + (size_t)x * 4;
    // Low byte first, matching Rgba and Peek: 0xFF030201 is stored as 1, 2, 3, 255.
    for (int k = 0; k < 4; k++)
        p[k] = (BYTE)(word >> (8 * k));
    s->GetSurface()->Unlock(nullptr);
}

void SurfTest::PokeAll(CDirectSurf* s, DWORD word)
{
    for (int y = 0; y < s->GetHeight(); y++)
        for (int x = 0; x < s->GetWidth(); x++)
            Poke(s, x, y, word);
}

DWORD SurfTest::PicturePixel(CDirectSurf* target, int x, int y)
{
    CDirectSurf* copy = Make(target->GetWidth(), target->GetHeight());
    if (!copy)
        return 0;
    EXPECT_EQ(DD_OK, copy->GetSurface()->Blt(nullptr, target->GetSurface(), nullptr, DDBLT_WAIT, nullptr));
    DWORD word = Peek(copy, x, y);
    // The word is read before the temporary copy leaves the manager's list.
    m_mgr.RemoveSurface(copy);
    return word;
}

} // namespace surftest
