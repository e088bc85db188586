// The surface core over the GL display emulation: creation, colour keys, borrowed surfaces, the
// loop set, the lost-surface rule through a fault-injecting gate, restoring, the surface kinds,
// and the import of pixel rows into a real surface.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SurfTestEnv.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectSurfLowFuncs.h"

using namespace surftest;

namespace {

// Fails chosen emulation calls with a code, a given number of times, and counts every call.
class CFaultyCalls : public CSurfaceCalls {
public:
    HRESULT m_nCode = DDERR_SURFACELOST;
    int m_nBltFailures = 0, m_nLockFailures = 0, m_nRestoreFailures = 0;
    int m_nBlts = 0, m_nBltFasts = 0, m_nLocks = 0;
    DWORD m_dwLastBltFastFlags = 0;

    HRESULT Blt(DIRECTDRAWSURFACE3* s, tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags,
        DDBLTFX* fx) override
    {
        m_nBlts++;
        if (m_nBltFailures > 0) {
            m_nBltFailures--;
            return m_nCode;
        }
        return CSurfaceCalls::Blt(s, dst, src, srcRect, flags, fx);
    }
    HRESULT BltFast(DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect,
        DWORD flags) override
    {
        m_nBltFasts++;
        m_dwLastBltFastFlags = flags;
        if (m_nBltFailures > 0) {
            m_nBltFailures--;
            return m_nCode;
        }
        return CSurfaceCalls::BltFast(s, x, y, src, srcRect, flags);
    }
    HRESULT Lock(DIRECTDRAWSURFACE3* s, tagRECT* rect, DDSURFACEDESC* desc, DWORD flags) override
    {
        m_nLocks++;
        if (m_nLockFailures > 0) {
            m_nLockFailures--;
            return m_nCode;
        }
        return CSurfaceCalls::Lock(s, rect, desc, flags);
    }
    HRESULT Restore(DIRECTDRAWSURFACE3* s) override
    {
        if (m_nRestoreFailures > 0) {
            m_nRestoreFailures--;
            return DDERR_WRONGMODE;
        }
        return CSurfaceCalls::Restore(s);
    }
};

int g_nHandlerCalls = 0;
int CountingHandler()
{
    g_nHandlerCalls++;
    return 1;
}

int g_nCallbackAnswer = 0;
int SurfaceCallback(CDirectSurf*)
{
    return g_nCallbackAnswer;
}

// Records the description a surface is created from.
class CRecordingSurf : public CDirectSurf {
public:
    DDSURFACEDESC m_asked;
    int Create(CDirectDrawMgr* mgr) override
    {
        m_asked = m_Desc;
        return CDirectSurf::Create(mgr);
    }
};

class DirectSurfTest : public SurfTest {
protected:
    void TearDown() override
    {
        CDirectSurf::SetSurfaceCalls(nullptr);
        CDirectDrawMgr::RegisterRestoreSurfacesHandler(nullptr);
        SurfTest::TearDown();
    }
    CFaultyCalls m_faults;
};

} // namespace

TEST_F(DirectSurfTest, CreatesThirtyTwoBitSurfacesAndAsksForOtherDepths)
{
    CDirectSurf* s = Make(10, 6);
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(32, s->GetDepth());
    EXPECT_EQ(40, s->GetPitch());
    EXPECT_EQ(40, s->GetMemWidth());
    EXPECT_EQ(4u, s->GetMemPixelWidth());
    EXPECT_EQ(6, s->GetRect()->bottom);
    EXPECT_EQ(2, s->GetType());
    EXPECT_TRUE(s->IsSystemMemory());
    EXPECT_FALSE(s->IsVideoMemory());
    EXPECT_EQ(nullptr, s->SysMemCopy_GetSurface());
    EXPECT_EQ(32, m_mgr.GetDepth());
    // The display's depth asks for no pixel format; another depth does, and is still given 32.
    for (int depth : { 0, 32, 16 }) {
        CRecordingSurf r;
        ASSERT_EQ(1, r.Init(&m_mgr, 4, 4, depth, 0));
        bool format = (r.m_asked.dwFlags & DDSD_PIXELFORMAT) != 0;
        EXPECT_EQ(depth == 16, format) << depth;
        if (format) {
            EXPECT_EQ(16u, r.m_asked.ddpfPixelFormat.dwRGBBitCount);
        }
        EXPECT_EQ(32, r.GetDepth());
    }
    // The primary set the channel shifts from its own format.
    EXPECT_EQ(0, CDirectSurf::s_dwRedLeftShift);
    EXPECT_EQ(8, CDirectSurf::s_dwGreenLeftShift);
    EXPECT_EQ(16, CDirectSurf::s_dwBlueLeftShift);
    EXPECT_EQ(0, CDirectSurf::s_dwRedRightShift);
}

TEST_F(DirectSurfTest, ColourKeys)
{
    CDirectSurf* s = Make(4, 4);
    EXPECT_FALSE(s->IsTransparent());
    EXPECT_EQ(DD_OK, s->SetSrcColorKey(255u << 24 | 255u << 8));
    EXPECT_TRUE(s->IsTransparent());
    EXPECT_EQ(0xFF00FF00u, s->GetSrcColorKey());
    // 0xFFFFFFFF is no key, though it is still handed to the emulation.
    EXPECT_EQ(DD_OK, s->SetSrcColorKey(0xFFFFFFFF));
    EXPECT_FALSE(s->IsTransparent());
    EXPECT_EQ(0xFFFFFFFFu, s->GetSrcColorKey());
    // The kinds: -1 sets no key, any other value does.
    COffscreenSurf* keyed = m_mgr.AddOffscreenSurface(4, 4, 0, 0, 0xFF00FF00);
    COffscreenSurf* plain = m_mgr.AddOffscreenSurface(4, 4, 0, 0, SURF_NO_COLORKEY);
    ASSERT_NE(nullptr, keyed);
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(keyed->IsTransparent());
    EXPECT_FALSE(plain->IsTransparent());
    EXPECT_EQ(0u, plain->GetSrcColorKey());
}

TEST_F(DirectSurfTest, BorrowedSurfacesAndAttachedWrappers)
{
    CDirectSurf* owner = Make(4, 4);
    Poke(owner, 1, 1, 0x11223344);
    {
        CDirectSurf borrowed;
        EXPECT_EQ(1, borrowed.Init(owner->GetSurface()));
        EXPECT_EQ((DWORD)DIRECTSURF_BORROWED, borrowed.GetFlags() & DIRECTSURF_BORROWED);
        EXPECT_EQ(4, borrowed.GetWidth());
        borrowed.Term();
        EXPECT_EQ(nullptr, borrowed.GetSurface());
        borrowed.Term();
    }
    // The owner's surface was not released.
    EXPECT_EQ(0x11223344u, Peek(owner, 1, 1));
    owner->EnumAttachedSurfaces();
    EXPECT_EQ(nullptr, owner->GetAttachedSurface(-1));
    EXPECT_EQ(nullptr, owner->GetAttachedSurface(0));
    // A windowed primary has no back buffer to wrap.
    EXPECT_EQ(nullptr, m_mgr.GetAttachedSurface(m_pPrimary, DDSCAPS_BACKBUFFER));
}

TEST_F(DirectSurfTest, LoopSetIsReplacedOnRequest)
{
    CDirectSurf::SetLowFuncs(0);
    CDirectSurfLowFuncs* first = CDirectSurf::s_pLowFuncs;
    ASSERT_NE(nullptr, first);
    CDirectSurf::SetLowFuncs(0);
    EXPECT_EQ(first, CDirectSurf::s_pLowFuncs);
    CDirectSurf::SetLowFuncs(4);
    EXPECT_EQ(0, CDirectSurf::s_nCurForceInstructionSet);
    CDirectSurfLowFuncs* second = CDirectSurf::s_pLowFuncs;
    CDirectSurf::SetLowFuncs(-2);
    EXPECT_EQ(second, CDirectSurf::s_pLowFuncs);
    EXPECT_FALSE(CDirectSurf::s_bUseMMXToVideoFor32Bit);
}

TEST_F(DirectSurfTest, LostSurfaceRetriesOnceAfterARestore)
{
    CDirectSurf* dst = Make(4, 4);
    CDirectSurf* src = Make(4, 4);
    CDirectSurf::SetSurfaceCalls(&m_faults);
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(CountingHandler);
    g_nHandlerCalls = 0;

    // The surface's own callback restores: the blit is made once more and succeeds.
    dst->SetRestoreTap(SurfaceCallback);
    g_nCallbackAnswer = 1;
    m_faults.m_nBltFailures = 1;
    EXPECT_EQ(DD_OK, dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT));
    EXPECT_EQ(2, m_faults.m_nBltFasts);
    EXPECT_EQ(0, g_nHandlerCalls);

    // Lost twice: the second failure is the answer, no third try.
    m_faults.m_nBltFasts = 0;
    m_faults.m_nBltFailures = 2;
    EXPECT_EQ(DDERR_SURFACELOST, dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT));
    EXPECT_EQ(2, m_faults.m_nBltFasts);

    // Without a callback that restores, the manager's handler is asked and the blit gives up.
    g_nCallbackAnswer = 0;
    m_faults.m_nBlts = 0;
    m_faults.m_nBltFailures = 1;
    EXPECT_EQ(DDERR_SURFACELOST, dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(1, m_faults.m_nBlts);
    EXPECT_EQ(1, g_nHandlerCalls);

    // Any other failure is returned at once.
    m_faults.m_nCode = DDERR_GENERIC;
    m_faults.m_nBlts = 0;
    m_faults.m_nBltFailures = 1;
    EXPECT_EQ(0, dst->Fill(0));
    EXPECT_EQ(1, m_faults.m_nBlts);

    // A lock is tried again whether or not the restore worked.
    m_faults.m_nCode = DDERR_SURFACELOST;
    m_faults.m_nLocks = 0;
    m_faults.m_nLockFailures = 1;
    EXPECT_NE(nullptr, dst->LockBytes(nullptr));
    dst->Unlock();
    EXPECT_EQ(2, m_faults.m_nLocks);
    m_faults.m_nLockFailures = 2;
    EXPECT_EQ(nullptr, dst->LockBytes(nullptr));
    EXPECT_EQ(0, dst->GetPixel(0, 0));
}

TEST_F(DirectSurfTest, RestoreInTheWrongModeRecreatesTheSurface)
{
    CDirectSurf* s = Make(6, 5, DDSCAPS_RESERVED1);
    EXPECT_TRUE(s->GetSurface()->HasRenderTarget());
    CDirectSurf::SetSurfaceCalls(&m_faults);
    m_faults.m_nRestoreFailures = 1;
    EXPECT_EQ(DD_OK, s->Restore());
    // A plain off-screen surface of the same size now.
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(6, s->GetWidth());
    EXPECT_EQ(5, s->GetHeight());
    EXPECT_FALSE(s->GetSurface()->HasRenderTarget());
    EXPECT_EQ(DD_OK, s->Restore());
    CDirectSurf empty;
    EXPECT_EQ(DDERR_NOTFOUND, empty.Restore());
    EXPECT_TRUE(empty.IsLost());
    EXPECT_FALSE(s->IsLost());
}

TEST_F(DirectSurfTest, SurfaceKinds)
{
    CDirectSurf plain;
    EXPECT_EQ(0, plain.GetType());
    EXPECT_EQ(1, m_pPrimary->GetType());
    EXPECT_EQ(2, Make(2, 2)->GetType());
    COverlaySurf* overlay = m_mgr.AddOverlaySurface(8, 8, 0);
    ASSERT_NE(nullptr, overlay);
    EXPECT_EQ(3, overlay->GetType());
    EXPECT_EQ(DD_OK, overlay->UpdateOverlay(nullptr, m_pPrimary, nullptr, 0, nullptr));
    CZBufferSurf* z = m_mgr.AddZBufferSurface(8, 8, 0, 0, 0, 16);
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(4, z->GetType());
    EXPECT_EQ(32, z->GetDepth());
    int before = m_mgr.GetSurfaceCount();
    m_mgr.RemoveSurface(nullptr);
    EXPECT_EQ(before, m_mgr.GetSurfaceCount());
    m_mgr.RemoveSurface(z);
    EXPECT_EQ(before - 1, m_mgr.GetSurfaceCount());
}

TEST_F(DirectSurfTest, PixelAccess)
{
    CDirectSurf* s = Make(3, 2);
    s->SetPixel(2, 1, 0x5A);
    EXPECT_EQ(0x5A, s->GetPixel(2, 1));
    EXPECT_EQ(Rgba(0x5A, 0, 0, 0), Peek(s, 2, 1));
    EXPECT_EQ(0, s->GetPixel(3, 0));
    EXPECT_EQ(8L, s->GetIndex(2, 0));
    EXPECT_EQ(12L, s->GetLineIndex(1));
}

// On a render target a pixel set lays its byte as a lock, the write and the unlock would: added to
// the red of that pixel alone (saturating), the rest of the picture as it was; a pixel read is 0,
// as the cleared scratch reads. The twin gets the same byte through a real lock.
TEST_F(DirectSurfTest, PixelAccessOnARenderTargetIsWhatALockWouldDraw)
{
    const struct {
        DWORD ground;
        BYTE value;
    } cases[] = {
        { Rgba(10, 20, 30, 255), 0x5A },
        { Rgba(200, 20, 30, 128), 0x80 }, // the red saturates
        { Rgba(0, 0, 0, 255), 1 },
        { Rgba(40, 50, 60, 255), 0 }, // nothing laid
    };
    for (const auto& c : cases) {
        CDirectSurf* page = Make(5, 4, DDSCAPS_RESERVED1);
        CDirectSurf* twin = Make(5, 4, DDSCAPS_RESERVED1);
        ASSERT_TRUE(page->GetSurface()->HasRenderTarget());
        for (CDirectSurf* s : { page, twin })
            s->Fill(c.ground);
        DWORD before = PicturePixel(page, 3, 2);
        page->SetPixel(3, 2, c.value);
        BYTE* bytes = twin->LockBytes(nullptr);
        ASSERT_NE(nullptr, bytes);
        bytes[twin->GetIndex(3, 2)] = c.value;
        twin->Unlock();
        EXPECT_EQ(0, page->GetPixel(3, 2));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++)
                ASSERT_EQ(PicturePixel(twin, x, y), PicturePixel(page, x, y))
                    << "ground " << std::hex << c.ground << " value " << (int)c.value << " at " << x << ", " << y;
        DWORD expected = (before & 0xFFFFFF00) | std::min<DWORD>(255, (before & 0xFF) + c.value);
        EXPECT_EQ(expected, PicturePixel(page, 3, 2));
    }
}

TEST_F(DirectSurfTest, ImportsRowsIntoThirtyTwoBits)
{
    CDirectSurf* s = Make(2, 2);
    CDirectSurf::SetImportColorKey(255u << 24 | 255u << 8);
    // Bottom-up blue-green-red rows padded to 8 bytes, as a BMP reader hands them over.
    BYTE rows[16] = { 255, 0, 255, 1, 2, 3, 0, 0, 30, 20, 10, 60, 50, 40, 0, 0 };
    s->SetSourceStride(8);
    ASSERT_EQ(1, s->ConvertCopyPixels(rows, 24, nullptr, 2));
    EXPECT_EQ(Rgba(10, 20, 30, 255), Peek(s, 0, 0));
    EXPECT_EQ(Rgba(40, 50, 60, 255), Peek(s, 1, 0));
    EXPECT_EQ(Rgba(255, 0, 255, 0), Peek(s, 0, 1));
    EXPECT_EQ(Rgba(3, 2, 1, 255), Peek(s, 1, 1));
    // The same depth is a plain copy of memory-row-width rows.
    BYTE words[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    s->SetSourceStride(0);
    ASSERT_EQ(1, s->ConvertCopyPixels(words, 32, nullptr, 1));
    EXPECT_EQ(Rgba(13, 14, 15, 16), Peek(s, 1, 1));
    // 8 bits need a palette; unsupported pairs and depths fail and write nothing.
    BYTE idx[4] = { 0, 1, 2, 3 };
    EXPECT_EQ(0, s->ConvertCopyPixels(idx, 8, nullptr, 1));
    EXPECT_EQ(0, s->ConvertCopyPixels(idx, 16, nullptr, 1));
    EXPECT_EQ(0, s->ConvertCopyPixels24To8(idx, nullptr, 1));
    EXPECT_EQ(0, s->UnpackPcxData8(idx, 4));
    EXPECT_EQ(Rgba(13, 14, 15, 16), Peek(s, 1, 1));
    std::vector<PALETTEENTRY> pal(256, PALETTEENTRY { 7, 8, 9, 0 });
    pal[3] = { 255, 0, 255, 0 };
    ASSERT_EQ(1, s->ConvertCopyPixels(idx, 8, pal.data(), 1));
    EXPECT_EQ(Rgba(7, 8, 9, 255), Peek(s, 0, 0));
    EXPECT_EQ(Rgba(255, 0, 255, 0), Peek(s, 1, 1));
    CDirectSurf::SetImportColorKey(0);
    ASSERT_EQ(1, s->ConvertCopyPixels(idx, 8, pal.data(), 1));
    EXPECT_EQ(Rgba(255, 0, 255, 255), Peek(s, 1, 1));
}
