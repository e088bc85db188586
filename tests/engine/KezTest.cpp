// The engine object: start-up order and errors, shut-down, and presenting a frame through the pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AniMgr.h"
#include "engine/Dot.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/PalMgr.h"
#include "engine/SoundMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/dsound/DirectSoundStream.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/Mixer.h"
#include "platform/host/SdlWindow.h"
#include "support/TestEnv.h"

namespace {

// Small enough to check by eye: three strips of 16 rows fill the height, and one dot can move more
// than 32 pixels along a row.
const int kWidth = 64;
const int kHeight = 48;
// The two starts differ in bit 0x200 alone, which is set for the windowed one.
const DWORD kWindowed = 0x1680; // the game's windowed start
const DWORD kFullScreen = 0x1480; // and its full-screen one

// The game window, on SDL's offscreen driver: it keeps the picture of each present and can be told
// to refuse going full screen from a given request on.
class CTestWindow : public host::CSdlWindow {
public:
    // Reads the picture back before the real swap, because the back buffer's contents are not
    // dependable afterwards. The size is asked each time, since going full screen can change it.
    void Swap() override
    {
        int w, h;
        GetDrawableSize(&w, &h);
        m_frame.assign((size_t)w * h * 4, 0);
        // Kept as the row length of m_frame, which FramePixel needs to find a row.
        m_nFrameWidth = w;
        ReadPixels(0, 0, w, h, m_frame.data());
        m_nSwaps++;
        host::CSdlWindow::Swap();
    }
    bool SetFullScreen(bool on) override
    {
        // Requests to leave full screen are neither counted nor refused. The count rises before
        // the comparison, so with m_nRefuseFrom 2 the first request goes through and the second
        // and later ones fail.
        if (on && ++m_nFullScreenAsks >= m_nRefuseFrom && m_nRefuseFrom > 0)
            return false;
        return host::CSdlWindow::SetFullScreen(on);
    }
    // Red in the low byte.
    DWORD FramePixel(int x, int y) const
    {
        // Needs at least one Swap before it, as m_frame is empty until then. The fourth byte is
        // dropped, so the result compares directly with colours such as 0x00FF0000 for blue.
        const BYTE* p = m_frame.data() + ((size_t)y * m_nFrameWidth + x) * 4;
        return p[0] | p[1] << 8 | p[2] << 16;
    }

    // Runs on across tests that share the window, so a test saves it first and compares with the
    // saved value.
    int m_nSwaps = 0;
    int m_nRefuseFrom = 0; // 0: never
    // Must be set back to 0 together with a new m_nRefuseFrom, or requests made earlier count
    // towards the refusal.
    int m_nFullScreenAsks = 0;

private:
    int m_nFrameWidth = 0;
    std::vector<BYTE> m_frame;
};

std::vector<std::string> g_log; // start-up steps in the order they ran
std::string g_failStep; // the step that fails
bool g_bNoDisplay; // the pages only note their start and open no display

// Logs before it answers, so a failing step is still the last entry in g_log. The comparison is by
// text, since one side is a std::string.
bool Step(const char* name)
{
    g_log.push_back(name);
    return g_failStep != name;
}

// Managers that note their start and fail when told to.
#define RECORDING_MGR(CLASS, NAME)                                                                           \
    class CRec##CLASS : public C##CLASS {                                                                    \
    public:                                                                                                  \
        CRec##CLASS(CKez* kez)                                                                               \
            : C##CLASS(kez, 0, 0)                                                                            \
        {                                                                                                    \
        }                                                                                                    \
        int Init() override { return Step(NAME); }                                                           \
    };
// Each line makes a class such as CRecDynamicMgr whose Init replaces the base one completely: the
// step is logged, but the real manager's own start-up doesn't run.
RECORDING_MGR(DynamicMgr, "dynamic")
RECORDING_MGR(FixedMgr, "fixed")
RECORDING_MGR(ImageMgr, "image")
RECORDING_MGR(LogicMgr, "logic")
RECORDING_MGR(PalMgr, "palette")
RECORDING_MGR(AniMgr, "animation")

class CRecWorldMgr : public CWorldMgr {
public:
    CRecWorldMgr(CKez* kez)
        : CWorldMgr(kez, 0, 0)
    {
    }
    int Init(int width, int height) override
    {
        // Checks on the way that the size handed to the engine's Init arrives here unchanged.
        EXPECT_EQ(kWidth, width);
        EXPECT_EQ(kHeight, height);
        return Step("world");
    }
};

class CRecPageMgr : public CPageMgr {
public:
    CRecPageMgr(CKez* kez)
        : CPageMgr(kez, 0, 0)
    {
    }
    // Unlike the other recording managers this one goes on to the real Init, because the tests
    // with a window need working pages.
    int Init(int width, int height, int depth, DWORD flags) override
    {
        // Leaves before the real Init, so a failure asked for by the test opens no display.
        if (!Step("pages"))
            return 0;
        // With g_bNoDisplay set, the short circuit reports success without calling the real Init.
        return g_bNoDisplay || CPageMgr::Init(width, height, depth, flags);
    }
};

class CRecSoundMgr : public CSoundMgr {
public:
    CRecSoundMgr(CKez* kez)
        : CSoundMgr(kez, 0, 0)
    {
    }
    int Init(int) override
    {
        // Logged ahead of the manager's own step, so the list also shows whether the sound layer
        // was there before the sound manager started. A log from a start that gets this far
        // therefore ends in two sound entries.
        CDirectSoundMgrStreamRez* layer = m_pKez->GetDirectSoundMgr();
        g_log.push_back(layer ? "sound layer running" : "no sound layer");
        return Step("sound");
    }
};

// An engine whose managers record their start.
class CRecordingKez : public CKez {
protected:
    // Relies on CKez calling this after it has created its managers and before it starts them;
    // later, the originals would already have run their Init and nothing would be logged.
    void OnManagersCreated() override
    {
        Replace(m_pDynamicMgr, new CRecDynamicMgr(this));
        Replace(m_pFixedMgr, new CRecFixedMgr(this));
        Replace(m_pImageMgr, new CRecImageMgr(this));
        Replace(m_pLogicMgr, new CRecLogicMgr(this));
        Replace(m_pPalMgr, new CRecPalMgr(this));
        Replace(m_pAniMgr, new CRecAniMgr(this));
        Replace(m_pWorldMgr, new CRecWorldMgr(this));
        Replace(m_pPageMgr, new CRecPageMgr(this));
        Replace(m_pSoundMgr, new CRecSoundMgr(this));
    }

private:
    // Takes the pointer by reference so the engine's own member changes. R is a separate type
    // because the replacement is a class derived from T.
    template <typename T, typename R> static void Replace(T*& field, R* replacement)
    {
        delete field;
        field = replacement;
    }
};

// Runs a block with the sound layer on the real audio device and SDL's audio driver set to one that
// does not exist, so the sound layer fails.
class CNoSoundDevice {
public:
    CNoSoundDevice()
    {
        const char* was = getenv("SDL_AUDIODRIVER");
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        m_sWas = was ? was : "";
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        MACDIRECTSOUND::SetOutputMixer(nullptr);
    }
    ~CNoSoundDevice() { setenv("SDL_AUDIODRIVER", m_sWas.c_str(), 1); }

private:
    std::string m_sWas;
};

// One window for the whole run. It draws with Mesa's softpipe: the leak checker that ends every
// sanitized test now and then crashes on the thread-local blocks of the LLVM library behind llvmpipe.
CTestWindow& SharedWindow()
{
    // The window is never deleted; the static pointer keeps it reachable, so later tests reuse it
    // and a leak checker doesn't count it as lost.
    static CTestWindow* s_pWindow = nullptr;
    if (!s_pWindow) {
        // Has to be set before the window opens and the driver is chosen. The last argument 0
        // keeps a driver that the environment already names.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        s_pWindow = new CTestWindow;
        host::WindowDesc desc = { "engine test", kWidth, kHeight, false, true, false };
        // The result is not looked at here; SetUp asserts IsOpen before each fixture test instead.
        s_pWindow->Open(desc);
    }
    return *s_pWindow;
}

class KezTest : public ::testing::Test {
protected:
    KezTest()
        : m_window(SharedWindow())
    {
    }

    void SetUp() override
    {
        // These are globals, so whatever an earlier test logged or asked to fail would otherwise
        // carry over.
        g_log.clear();
        g_failStep.clear();
        g_bNoDisplay = false;
        // The sound layer plays into a mixer of the test's, not the audio device.
        MACDIRECTSOUND::SetOutputMixer(&m_mixer);
        ASSERT_TRUE(m_window.IsOpen());
        // The window is shared as well, so refusals, full-screen mode and the reference value from
        // the previous test are undone here. The swap count is left running.
        m_window.m_nRefuseFrom = 0;
        m_window.m_nFullScreenAsks = 0;
        m_window.SetFullScreen(false);
        m_window.SetRefCon(0);
    }
    // m_mixer goes away with the fixture, so the sound layer must not keep its address. The
    // engines are locals of the test bodies and are gone by now.
    void TearDown() override { MACDIRECTSOUND::SetOutputMixer(nullptr); }

    void ExpectAllAccessorsNull(CKez& kez)
    {
        EXPECT_EQ(nullptr, kez.GetPageMgr());
        EXPECT_EQ(nullptr, kez.GetDynamicMgr());
        EXPECT_EQ(nullptr, kez.GetFixedMgr());
        EXPECT_EQ(nullptr, kez.GetImageMgr());
        EXPECT_EQ(nullptr, kez.GetLogicMgr());
        EXPECT_EQ(nullptr, kez.GetPalMgr());
        EXPECT_EQ(nullptr, kez.GetWorldMgr());
        EXPECT_EQ(nullptr, kez.GetSoundMgr());
        EXPECT_EQ(nullptr, kez.GetAniMgr());
        EXPECT_EQ(nullptr, kez.GetDirectDrawMgr());
        EXPECT_EQ(nullptr, kez.GetDirectSoundMgr());
        // Both validity checks must agree with the null managers, also for an engine that was
        // never started.
        EXPECT_FALSE(kez.IsValid());
        EXPECT_EQ(0, kez.IsValidFast());
    }

    host::Mixer m_mixer;
    CTestWindow& m_window;
};

TEST_F(KezTest, StartsTheManagersInOrder)
{
    CRecordingKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    // The sound layer comes up between the pages and the sound manager, after the display is open.
    EXPECT_EQ((std::vector<std::string> { "dynamic", "fixed", "image", "logic", "palette", "animation",
                  "world", "pages", "sound layer running", "sound" }),
        g_log);
    EXPECT_TRUE(kez.IsValid());
    EXPECT_EQ(1, kez.IsValidFast());
    EXPECT_TRUE(kez.IsDrawOK());
    EXPECT_EQ(0u, kez.GetInitError());
    EXPECT_EQ(0, m_window.GetRefCon()) << "windowed";
    EXPECT_NE(nullptr, kez.GetDirectSoundMgr());
    EXPECT_EQ(&m_window, kez.GetWindow());
}

TEST_F(KezTest, EachFailedStepRecordsItsCode)
{
    struct Case {
        const char* step;
        DWORD code;
    };
    // The sound layer has no row, since it is not one of the recording managers; its failure is
    // tested separately.
    const Case cases[] = {
        { "dynamic", 1001 },
        { "fixed", 1002 },
        { "image", 1003 },
        { "logic", 1004 },
        { "palette", 1005 },
        { "animation", 1006 },
        { "world", 1007 },
        { "pages", 1008 },
        { "sound", 1010 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Cleared for each case, because the check on the last entry is about this start alone.
        g_log.clear();
        g_failStep = c.step;
        // A new engine for each case: the first recorded error stays even after a later start, so
        // a reused one would keep reporting 1001.
        CRecordingKez kez;
        EXPECT_EQ(0, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
        EXPECT_EQ(c.code, kez.GetInitError());
        EXPECT_EQ(c.step, g_log.back()) << "nothing starts after the failed step";
        // A failed start also switches drawing off, unlike a start refused for a null window.
        EXPECT_TRUE(kez.IsNoDraw());
        EXPECT_EQ(0, kez.IsValidFast());
    }
}

// The audio device is really asked here, so no display is opened beside it: the leak checker cannot
// walk the threads of the GL and audio libraries together.
TEST(KezSoundTest, SoundLayerFailureMattersOnlyWhenSoundIsRequired)
{
    // Declared before the engines so that it outlives them, and the missing driver stays in force
    // until they are gone.
    CNoSoundDevice noDevice;
    // This test doesn't use the KezTest fixture, so it sets the globals itself.
    g_log.clear();
    g_failStep.clear();
    g_bNoDisplay = true;
    host::CFakeWindow window;
    {
        CRecordingKez kez;
        // The layer starts after the pages and before the sound manager. With the flag its failure
        // ends Init there, which is why \"pages\" is the last entry.
        EXPECT_EQ(0, kez.Init(&window, kWidth, kHeight, 32, kWindowed | KEZFLAG_SOUNDREQUIRED));
        EXPECT_EQ((DWORD)KEZERR_SOUNDLAYER, kez.GetInitError());
        EXPECT_EQ("pages", g_log.back()) << "the sound manager is not started";
        EXPECT_EQ(nullptr, kez.GetDirectSoundMgr());
    }
    g_log.clear();
    // The same failure without the flag: Init succeeds, no error is recorded, and the sound
    // manager is started although it finds no layer. The first engine's block has ended, so the
    // two never run together.
    CRecordingKez kez;
    EXPECT_EQ(1, kez.Init(&window, kWidth, kHeight, 32, kWindowed));
    EXPECT_EQ(0u, kez.GetInitError());
    // The last entry is the sound manager's own step; the one before it tells about the layer.
    EXPECT_EQ("no sound layer", g_log[g_log.size() - 2]);
    // The other tests here need the pages to open a display.
    g_bNoDisplay = false;
}

TEST_F(KezTest, WithoutSoundTheLayerIsLetGo)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed | KEZFLAG_NOSOUND));
    EXPECT_EQ(nullptr, kez.GetDirectSoundMgr());
    // The flag drops the layer alone. The sound manager still exists, so code that holds it must
    // be ready for a null GetDirectSoundMgr.
    EXPECT_NE(nullptr, kez.GetSoundMgr());
}

TEST_F(KezTest, SoundLayerStopsAndStartsAgain)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    ASSERT_NE(nullptr, kez.GetDirectSoundMgr());
    // Unlike Term, this stops the layer but keeps the object, so the accessor stays non-null and
    // IsInitialized tells the state.
    kez.ShutdownDirectSound();
    EXPECT_FALSE(kez.GetDirectSoundMgr()->IsInitialized());
    EXPECT_EQ(1, kez.RestartDirectSound());
    EXPECT_TRUE(kez.GetDirectSoundMgr()->IsInitialized());
    EXPECT_EQ(1, kez.RestartDirectSound()) << "already running";
}

// A null window is turned down before the start proper, so neither an error code nor the no-draw
// switch is set. The return value is the one sign of failure.
TEST_F(KezTest, NullWindowRecordsNothing)
{
    CKez kez;
    EXPECT_EQ(0, kez.Init(nullptr, kWidth, kHeight, 32, kWindowed));
    EXPECT_EQ(0u, kez.GetInitError());
    EXPECT_TRUE(kez.IsDrawOK());
}

// A full-screen start asks the window twice, first for the cooperative level and then for the
// display mode, so refusing from request 1 or 2 picks the step that fails. The page adds 32000 to
// the display's code: 1002 becomes 33002.
TEST_F(KezTest, DisplayErrorsBecomePageErrors)
{
    struct Case {
        const char* what;
        int refuseFrom; // the full-screen request the window refuses
        DWORD code;
    };
    const Case cases[] = {
        { "cooperative level refused: display 1002", 1, 33002 },
        { "display mode refused: display 1004", 2, 33004 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_window.m_nRefuseFrom = c.refuseFrom;
        // Requests from the case before must not count, or the second row would already fail at
        // its first request.
        m_window.m_nFullScreenAsks = 0;
        CKez kez;
        EXPECT_EQ(0, kez.Init(&m_window, kWidth, kHeight, 32, kFullScreen));
        EXPECT_EQ(c.code, kez.GetInitError()) << "the page's code, not 2001 or 1008";
        // The reference value is 1 although the start failed, so it is set before the refusal and
        // doesn't prove that the window is full screen.
        EXPECT_EQ(1, m_window.GetRefCon()) << "full screen";
    }
    // In the second case the first request is let through, so the shared window is put back to
    // windowed mode here.
    m_window.m_nRefuseFrom = 0;
    m_window.SetFullScreen(false);
}

TEST_F(KezTest, FirstErrorSurvivesASuccessfulRetry)
{
    CKez kez;
    // Lets the cooperative level through and refuses the display mode, which gives 33004.
    m_window.m_nRefuseFrom = 2;
    EXPECT_EQ(0, kez.Init(&m_window, kWidth, kHeight, 32, kFullScreen));
    m_window.m_nRefuseFrom = 0;
    m_window.SetFullScreen(false);
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 16, kWindowed));
    // The old code is still there although the engine now runs. After a retry, judge by Init's
    // result or IsValid, not by GetInitError.
    EXPECT_EQ(33004u, kez.GetInitError());
    EXPECT_TRUE(kez.IsValid());
    EXPECT_TRUE(kez.IsDrawOK());
    EXPECT_EQ(0, m_window.GetRefCon());
}

// Term may be called again, or without any Init, and gives the same empty state each time. What it
// keeps is the flags and the window pointer.
TEST_F(KezTest, TermTwiceLeavesEveryAccessorNull)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    kez.Term();
    ExpectAllAccessorsNull(kez);
    kez.Term();
    ExpectAllAccessorsNull(kez);
    EXPECT_EQ((DWORD)kWindowed, kez.GetFlags()) << "the flags stay";
    EXPECT_EQ(&m_window, kez.GetWindow());

    CKez never;
    never.Term();
    ExpectAllAccessorsNull(never);
}

TEST_F(KezTest, WindowedPagesTakeTheDesktopDepth)
{
    CKez kez;
    // Asks for 16 bits, but a windowed start can't change the desktop, so all three pages come out
    // at 32.
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 16, kWindowed));
    CPageMgr* pages = kez.GetPageMgr();
    EXPECT_EQ(32, pages->GetViewPage()->GetDepth());
    EXPECT_EQ(32, pages->GetWorkPage()->GetDepth());
    EXPECT_EQ(32, pages->GetBackPage()->GetDepth());
    EXPECT_TRUE(pages->ExistBackPage());
    EXPECT_EQ(KEZTYPE_PAGEMGR, pages->GetType());
    EXPECT_EQ(KEZTYPE_VIEWPAGE, pages->GetViewPage()->GetType());
    EXPECT_EQ(KEZTYPE_VIRTPAGE, pages->GetWorkPage()->GetType());
}

TEST_F(KezTest, FullSwapShowsTheWorkPageThenRestartsItFromTheBackPage)
{
    const DWORD kBack = 0x00FF0000; // blue
    const DWORD kWork = 0x000000FF; // red
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    CPageMgr* pages = kez.GetPageMgr();
    pages->GetBackPage()->Fill(kBack);
    pages->GetWorkPage()->Fill(kWork);
    // Just a rise is checked below, not an exact number, so FullSwap is free to present more than
    // once.
    int swaps = m_window.m_nSwaps;
    EXPECT_EQ(1, kez.FullSwap());
    EXPECT_GT(m_window.m_nSwaps, swaps);
    EXPECT_EQ(kWork, m_window.FramePixel(0, 0));
    // Opposite corners together show that the whole page was copied and not just a part at the
    // origin.
    EXPECT_EQ(kWork, m_window.FramePixel(kWidth - 1, kHeight - 1));
    // The work page is the background again: showing it shows the back page.
    pages->GetViewPage()->Update();
    EXPECT_EQ(kBack, m_window.FramePixel(0, 0));
    EXPECT_EQ(kBack, m_window.FramePixel(kWidth - 1, kHeight - 1));
}

TEST_F(KezTest, HeldPresentsShowTheScreenOnceWhenReleased)
{
    const DWORD kWork = 0x0000FF00; // green
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    CPageMgr* pages = kez.GetPageMgr();
    CViewPage* view = pages->GetViewPage();
    pages->GetWorkPage()->Fill(kWork);
    int swaps = m_window.m_nSwaps;
    // Strips copied while held reach the window only at the last release, all at once.
    view->HoldPresents();
    view->HoldPresents();
    for (int y = 0; y < kHeight; y += 16) {
        // Right and bottom are exclusive here: the strips are rows 0 to 15, 16 to 31 and 32 to 47,
        // without gap or overlap.
        tagRECT strip = { 0, y, kWidth, y + 16 };
        view->Display(pages->GetWorkPage(), &strip);
    }
    view->ReleasePresents();
    EXPECT_EQ(swaps, m_window.m_nSwaps);
    view->ReleasePresents();
    // Three strips make one swap, not three.
    EXPECT_EQ(swaps + 1, m_window.m_nSwaps);
    EXPECT_EQ(kWork, m_window.FramePixel(0, 0));
    EXPECT_EQ(kWork, m_window.FramePixel(kWidth - 1, kHeight - 1));
    // A release with nothing drawn shows nothing, and an unmatched one is harmless.
    view->HoldPresents();
    view->ReleasePresents();
    view->ReleasePresents();
    EXPECT_EQ(swaps + 1, m_window.m_nSwaps);
    // After the unmatched release the hold count must not have gone below zero, so this Display
    // presents at once and adds exactly one swap.
    tagRECT corner = { 0, 0, 8, 8 };
    view->Display(pages->GetWorkPage(), &corner);
    EXPECT_EQ(swaps + 2, m_window.m_nSwaps);
}

TEST_F(KezTest, FullScreenFlipsTheWorkPageIntoView)
{
    const DWORD kBack = 0x0000FF00;
    const DWORD kWork = 0x00FF00FF;
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kFullScreen));
    EXPECT_EQ(1, m_window.GetRefCon());
    CPageMgr* pages = kez.GetPageMgr();
    pages->GetBackPage()->Fill(kBack);
    pages->GetWorkPage()->Fill(kWork);
    EXPECT_EQ(1, kez.FullSwap());
    int x = 0, y = 0, w = 0, h = 0;
    // In full screen the page may fill just part of the window, so the sample is taken at the
    // middle of the viewport and not at a corner.
    m_window.GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(kWork, m_window.FramePixel(x + w / 2, y + h / 2));
    // FullSwap has refilled the work page from the back page, so showing it again gives the back
    // page's colour.
    pages->GetViewPage()->Update();
    EXPECT_EQ(kBack, m_window.FramePixel(x + w / 2, y + h / 2));
    kez.Term();
    EXPECT_FALSE(m_window.IsFullScreen()) << "the display mode is given back";
}

TEST_F(KezTest, SwitchesBetweenWindowAndFullScreen)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 16, kWindowed));
    // 5 is neither 0 nor 1, so the checks below can tell a value that was put back from one that
    // was cleared or simply set.
    kez.SetNoDraw(5);
    EXPECT_EQ(1, kez.SetWindowed()) << "already windowed";
    EXPECT_EQ(5, kez.IsNoDraw()) << "touches nothing";

    ASSERT_EQ(1, kez.ToggleScreen());
    EXPECT_TRUE(kez.IsFullScreen());
    EXPECT_TRUE(m_window.IsFullScreen());
    EXPECT_EQ(1, m_window.GetRefCon());
    EXPECT_EQ(5, kez.IsNoDraw()) << "the switch puts the earlier value back";
    EXPECT_TRUE(kez.IsValid());
    // The page keeps the size given to Init and does not take that of the screen.
    EXPECT_EQ(kWidth, kez.GetPageMgr()->GetViewPage()->GetWidth());
    kez.GetPageMgr()->GetWorkPage()->Fill(0x00FFFF00);
    // The frame is shown although the no-draw value is still 5, so that value doesn't stop
    // FullSwap.
    EXPECT_EQ(1, kez.FullSwap());
    int x = 0, y = 0, w = 0, h = 0;
    m_window.GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(0x00FFFF00u, m_window.FramePixel(x + w / 2, y + h / 2));
    EXPECT_EQ(1, kez.SetFullScreen()) << "already full screen";

    ASSERT_EQ(1, kez.ToggleScreen());
    EXPECT_TRUE(kez.IsWindowed());
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_EQ(0, m_window.GetRefCon());
    EXPECT_TRUE(kez.IsValid());
    EXPECT_EQ(0u, m_window.FramePixel(1, 1)) << "the work page is cleared and shown";

    // A refused switch leaves the flags in the target mode and the no-draw switch as it was.
    m_window.m_nRefuseFrom = 1;
    // The switches above have used up requests, so counting restarts and the next one is refused.
    m_window.m_nFullScreenAsks = 0;
    EXPECT_EQ(0, kez.SetFullScreen());
    // IsFullScreen answers from the flags and can be true while the window refused; only the
    // return value tells whether the switch worked.
    EXPECT_TRUE(kez.IsFullScreen());
    EXPECT_EQ(5, kez.IsNoDraw());
    m_window.m_nRefuseFrom = 0;
}

TEST_F(KezTest, WithoutABackPageTheFrameStillShows)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed | KEZFLAG_NOBACKPAGE));
    CPageMgr* pages = kez.GetPageMgr();
    EXPECT_FALSE(pages->ExistBackPage());
    // Without a back page the copies to and from it return 0 instead of failing harder, so callers
    // can try them freely.
    EXPECT_EQ(0, pages->CopyBackPageToWorkPage());
    EXPECT_EQ(0, pages->CopyWorkPageToBackPage());
    EXPECT_EQ(0, pages->CopyViewPageToBackPage());
    pages->GetWorkPage()->Fill(0x0000FF00);
    kez.FullSwap();
    EXPECT_EQ(0x0000FF00u, m_window.FramePixel(3, 3));
    EXPECT_TRUE(kez.IsValid());
}

// A logic that leaves its object alone, so the dots stay exactly where the tests put them.
int Still(CDynamic*)
{
    return 1;
}

TEST_F(KezTest, DotIsDrawnInsideThePageOrItsClipRectangle)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    // Comes before AddDot, which names its logic by this string.
    kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    CDot* dot = kez.GetDynamicMgr()->AddDot(1, kWidth - 1, 0, 0, "Still", 7, 0);
    ASSERT_NE(nullptr, dot);
    EXPECT_EQ(KEZTYPE_DOT, dot->GetType());
    CVirtPage* work = kez.GetPageMgr()->GetWorkPage();
    struct Case {
        int x, y;
        bool clip;
        bool drawn;
    };
    // The clip rectangle is set from the fifth case on and is not taken off again, so the
    // unclipped cases have to come first. The page ends at kWidth - 1, so x 64 is off it, while x
    // 20 is still inside the clip and 21 is not.
    const Case cases[] = {
        { kWidth - 1, 0, false, true },
        { kWidth, 0, false, false },
        { 0, kHeight - 1, false, true },
        { -1, 0, false, false },
        { 20, 20, true, true }, // clip (10, 10, 20, 20), edges included
        { 21, 20, true, false },
        { 10, 9, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.clip ? " clipped" : ""));
        dot->SetX(c.x);
        dot->SetY(c.y);
        if (c.clip)
            dot->SetClipRect(10, 10, 20, 20);
        dot->Draw(work);
        EXPECT_EQ(c.drawn, dot->IsVisible());
        // The draw location is read just when the dot was drawn, as an undrawn one need not
        // describe this case.
        if (c.drawn) {
            EXPECT_EQ(c.x, dot->GetDrawLocation().m_pt.x);
            EXPECT_EQ(1, dot->GetDrawLocation().m_size.cx);
        }
    }
}

TEST_F(KezTest, MovedDotShowsOneAreaWhenNearAndTwoWhenFar)
{
    const DWORD kOld = 0x00FF0000;
    const DWORD kNew = 0x000000FF;
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    CPageMgr* pages = kez.GetPageMgr();
    struct Case {
        int toX;
        std::vector<int> shownX; // the pixels of row 5 that come from the work page
    };
    const Case cases[] = {
        { 36, { 5, 20, 36 } }, // |dx| + 1 = 32: one area from x 5 to 36
        { 37, { 5, 37 } }, // 33: the two single pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toX);
        CDot* dot = kez.GetDynamicMgr()->AddDot(1, 5, 5, 0, "Still", 1, 0);
        // Puts the old colour on the whole screen, so each pixel that Swap copies later stands
        // out.
        pages->GetBackPage()->Fill(kOld);
        pages->DisplayPage(2);
        dot->Draw(pages->GetWorkPage());
        // Draw, Erase, move and Draw again leave the dot with both its old and its new place, the
        // two that Swap has to bring to the screen.
        dot->Erase(pages->GetWorkPage(), pages->GetBackPage());
        dot->SetX(c.toX);
        dot->Draw(pages->GetWorkPage());
        // Painted over after the draw, so the test sees which areas Swap copies from the work page
        // and not the dot's own colour.
        pages->GetWorkPage()->Fill(kNew);
        dot->Swap(pages->GetViewPage(), pages->GetWorkPage(), pages->GetBackPage());
        for (int x : c.shownX)
            EXPECT_EQ(kNew, m_window.FramePixel(x, 5)) << "x " << x;
        // The area ends exactly at the new place, and the row below is untouched.
        EXPECT_EQ(kOld, m_window.FramePixel(c.toX + 1, 5));
        EXPECT_EQ(kOld, m_window.FramePixel(5, 6));
        // In the far case the pixels between the two places must stay as they were; x 6 is the
        // first of them.
        if (c.shownX.size() == 2) {
            EXPECT_EQ(kOld, m_window.FramePixel(6, 5));
        }
        // The next case adds its dot under the same number 1, so this one has to go first.
        kez.GetDynamicMgr()->RemoveAll();
    }
}

// A 24-bit BMP file of the given size in one colour (red, green, blue).
std::vector<BYTE> SolidBmp(int width, int height, BYTE r, BYTE g, BYTE b)
{
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16, while width 64
    // needs 192 and stays there.
    int rowBytes = (width * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header, and it is also the pixel offset
    // written at 10.
    DWORD size = 54 + (DWORD)(rowBytes * height);
    std::vector<BYTE> f(size, 0);
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&f](size_t at, DWORD v) {
        for (int i = 0; i < 4; i++)
            f[at + i] = (BYTE)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    // Fields not written here stay 0, which for the compression field means plain uncompressed
    // pixels. The positive height stores the rows bottom up, which makes no difference in a single
    // colour.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, (DWORD)width);
    put32(22, (DWORD)height);
    f[26] = 1;
    f[28] = 24;
    put32(34, (DWORD)(rowBytes * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Steps by rowBytes and not by width * 3, so the padding is skipped and stays 0. The
            // bytes go blue, green, red.
            BYTE* p = &f[54 + (size_t)y * rowBytes + x * 3];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return f;
}

// Page 2 is the back page, and both 0 and 1 load the work page. Green goes to the back and blue to
// the work page, so DisplayPage shows which of them a load reached.
TEST_F(KezTest, AddPageLoadsTheBackPageOnlyFor2)
{
    std::string dir = lextest::MakeTempDir("lexpages");
    std::string green = dir + "/green.bmp", blue = dir + "/blue.bmp";
    std::vector<BYTE> bytes = SolidBmp(kWidth, kHeight, 0, 255, 0);
    ASSERT_TRUE(lextest::WriteFile(green, bytes.data(), bytes.size()));
    bytes = SolidBmp(kWidth, kHeight, 0, 0, 255);
    ASSERT_TRUE(lextest::WriteFile(blue, bytes.data(), bytes.size()));

    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    CPageMgr* pages = kez.GetPageMgr();
    pages->GetBackPage()->Fill(0);
    ASSERT_EQ(1, pages->AddPage(green.c_str(), 2));
    ASSERT_EQ(1, pages->AddPage(blue.c_str(), 0));
    EXPECT_EQ(1, pages->DisplayPage(1));
    EXPECT_EQ(0x00FF0000u, m_window.FramePixel(10, 10)) << "0 loads the work page";
    // Loads with 1 while the back page holds green; if 1 reached the back page, the next check
    // would find blue.
    ASSERT_EQ(1, pages->AddPage(blue.c_str(), 1));
    EXPECT_EQ(1, pages->DisplayPage(2));
    EXPECT_EQ(0x0000FF00u, m_window.FramePixel(10, 10)) << "2 loads the back page";
    // A file that can't be found gives 0.
    EXPECT_EQ(0, pages->AddPage((dir + "/missing.bmp").c_str(), 2));
    lextest::RemoveTree(dir);
}

// The bytes of a plain (system-memory) page, read straight from its surface.
std::vector<BYTE> PageBytes(CVirtPage* page, int* pitch)
{
    // The pointer is good just until Unlock, so the bytes are copied out while the surface is
    // locked. The pitch can be larger than the width, so callers find a pixel at y * pitch + x,
    // which holds for 8-bit pages alone.
    BYTE* bits = page->GetSurface()->LockBytes(nullptr);
    *pitch = page->GetSurface()->GetPitch();
    std::vector<BYTE> bytes(bits, bits + (size_t)*pitch * page->GetHeight());
    page->GetSurface()->Unlock();
    return bytes;
}

TEST_F(KezTest, DebugCrossHairsAndBoxesNeedRoomOnThePage)
{
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
    CVirtPage page(&kez, 5, 0);
    // One byte per pixel in system memory, so PageBytes can read single pixels back without
    // presenting.
    ASSERT_EQ(1, page.Init(kWidth, kHeight, 8, PAGEFLAG_SYSMEM));
    // All four bytes are equal, so each 8-bit pixel becomes 0x80 whichever byte the fill uses.
    page.Fill(0x80808080);
    int pitch = 0;
    std::vector<BYTE> before = PageBytes(&page, &pitch);

    page.DrawCrossHair(3, 10);
    EXPECT_EQ(before, PageBytes(&page, &pitch)) << "x = 3 is too near the edge";
    page.DrawCrossHair(4, 10);
    std::vector<BYTE> after = PageBytes(&page, &pitch);
    // The arms reach 3 pixels each way, so at x 4 they cover columns 1 to 7. The horizontal arm is
    // 0 and the vertical one 255.
    size_t centre = (size_t)10 * pitch + 4;
    EXPECT_EQ(0, after[centre - 3]);
    EXPECT_EQ(0, after[centre + 3]);
    EXPECT_EQ(255, after[centre - 3 * pitch]);
    EXPECT_EQ(255, after[centre + 3 * pitch]);
    EXPECT_EQ(0x80, after[centre]) << "the centre is left alone";
    EXPECT_EQ(0x80, after[centre + 4]);

    page.Fill(0x80808080);
    // Edges are inclusive and the last column is 63, so a right edge of 64 is off the page; the
    // box is dropped whole, not trimmed.
    tagRECT off = { 1, 1, kWidth, 5 };
    page.DrawRect(&off, 9);
    EXPECT_EQ(before, PageBytes(&page, &pitch)) << "a right edge off the page draws nothing";
    // Covers columns 2 to 6 and rows 3 to 7 with both edges drawn; the checks take two corners, a
    // point on the right and one on the bottom edge, then one pixel inside and one outside.
    tagRECT box = { 2, 3, 6, 7 };
    page.DrawRect(&box, 9);
    after = PageBytes(&page, &pitch);
    EXPECT_EQ(9, after[(size_t)3 * pitch + 2]);
    EXPECT_EQ(9, after[(size_t)3 * pitch + 6]);
    EXPECT_EQ(9, after[(size_t)5 * pitch + 6]);
    EXPECT_EQ(9, after[(size_t)7 * pitch + 4]);
    EXPECT_EQ(0x80, after[(size_t)5 * pitch + 4]) << "inside stays";
    EXPECT_EQ(0x80, after[(size_t)3 * pitch + 7]);

    // The manager's overlay flags draw each object's boxes and position.
    page.Fill(0x80808080);
    kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    CDot* dot = kez.GetDynamicMgr()->AddDot(1, 20, 20, 0, "Still", 0x80, 0);
    // The box is relative to the object's position, so -5 at (20, 20) puts its corner at (15, 15).
    // The cross-hair's upper arm ends 3 above the position, at row 17, clear of the box.
    dot->SetHitBox(tagRECT { -5, -5, 5, 5 });
    kez.GetDynamicMgr()->SetFlag(DYNMGRFLAG_SHOWHITBOXES | DYNMGRFLAG_SHOWPOSITIONS);
    kez.GetDynamicMgr()->Draw(&page);
    after = PageBytes(&page, &pitch);
    EXPECT_EQ(255, after[(size_t)15 * pitch + 15]) << "the hit box's corner";
    EXPECT_EQ(255, after[(size_t)17 * pitch + 20]) << "the cross-hair above the position";
}

} // namespace
