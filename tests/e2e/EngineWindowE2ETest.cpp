// The engine on a real window: under a private X server, boxes of three Z orders move across the
// game's 1024 x 768 window for a second, each frame composed by their logics and the engine's frame
// operations, and a photograph of the screen taken from outside the process shows them overlapping
// in Z order where their logics moved them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "std/HostClock.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"
#include "platform/host/SdlWindow.h"
#include "support/XServer.h"

namespace {

const int kScreenW = 1280, kScreenH = 1024;
const char* kTitle = "engine window test";
const int kBox = 160;
const int kStep = 4; // pixels a frame

using lextest::RunTool;

// A dynamic object drawn as a filled square centred on its position.
class CBox : public CDynamic {
public:
    CBox(CKez* kez, DWORD id, DWORD colour)
        : CDynamic(kez, id, 0)
        , m_dwColour(colour)
    {
    }
    void Draw(CVirtPage* page) override
    {
        tagRECT rc = { m_nX - kBox / 2, m_nY - kBox / 2, m_nX + kBox / 2, m_nY + kBox / 2 };
        page->GetSurface()->FillRect(&rc, m_dwColour);
        m_locDraw.Set(rc.left, rc.top, kBox, kBox);
    }
    void Erase(CVirtPage*, CVirtPage*) override { }
    void Swap(CViewPage*, CVirtPage*, CVirtPage*) override { }
    void SwapSafe(CViewPage*, CVirtPage*, CVirtPage*) override { }

private:
    DWORD m_dwColour;
};

// Moves its box right while the frames run; the first word says whether it still moves.
int Slide(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == 0) {
        logic->m_nUser[0] = 1;
        logic->SetState(1);
    }
    if (logic->m_nUser[0])
        object->AddX(kStep);
    return 1;
}

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL keeps the video driver it started with for the whole process, so the window is made
        // in a process of its own: this binary again, running only this test.
        if (!getenv("LEX_ENGINE_WINDOW_CHILD")) {
            m_bParent = true;
            return;
        }
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool" }, &ignored) != 0)
            GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
        ASSERT_TRUE(m_x.Start(kScreenW, kScreenH)) << m_x.Error();
        m_x.UseInThisProcess();
    }

    void TearDown() override
    {
        m_window.Close();
        m_x.Stop();
    }

    void Frame(CKez& kez)
    {
        kez.UpdateObjects(1);
        kez.DrawFixedObjects();
        kez.DrawDynamicObjects();
        kez.FullSwap();
    }

    host::CSdlWindow m_window;
    lextest::XServer m_x;
    bool m_bParent = false;
};

} // namespace

TEST_F(EngineWindowTest, ZOrderedObjectsMoveInTheWindow)
{
    if (m_bParent) {
        // Mesa's softpipe: the leak checker ending the child now and then crashes on the thread-local
        // blocks of the LLVM library behind llvmpipe.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        std::string out;
        int rc = lextest::RunTestInChild(
            "EngineWindowTest.ZOrderedObjectsMoveInTheWindow", "LEX_ENGINE_WINDOW_CHILD", "1", &out);
        EXPECT_EQ(0, rc) << out;
        if (out.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << out;
        return;
    }
    // Silent: the sound layer plays into a mixer nobody hears.
    host::Mixer mixer;
    MACDIRECTSOUND::SetOutputMixer(&mixer);
    host::WindowDesc desc = { kTitle, 1024, 768, false, false, true };
    ASSERT_TRUE(m_window.Open(desc));
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, 1024, 768, 32, 0x1680 | KEZFLAG_NOSOUND));
    CLogic* slide = kez.GetLogicMgr()->AddLogic(Slide, "Slide", 0);
    CDynamicMgr* objects = kez.GetDynamicMgr();
    kez.GetPageMgr()->GetBackPage()->Fill(0xFF404040);

    // Added highest Z first: the list, not the order of creation, decides what lies on top.
    const DWORD red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000;
    struct Spec {
        DWORD colour;
        int x, y, z;
    } specs[] = { { blue, 300, 400, 3 }, { green, 220, 340, 2 }, { red, 140, 280, 1 } };
    CBox* boxes[3];
    for (int i = 0; i < 3; i++) {
        boxes[i] = new CBox(&kez, (DWORD)i, specs[i].colour);
        ASSERT_EQ(1, boxes[i]->Init(specs[i].x, specs[i].y, specs[i].z, slide));
        objects->Insert(boxes[i], 1);
    }

    // One second of motion at the real clock: at least three frames, at most 100 so that the boxes
    // stay in the window.
    uint32_t start = host::ClockMs();
    int frames = 0;
    while (frames < 3 || (host::ClockMs() - start < 1000 && frames < 100)) {
        Frame(kez);
        frames++;
        host::ClockSleep(10);
    }
    for (CBox* box : boxes)
        box->GetLogic()->m_nUser[0] = 0;
    const int moved = boxes[0]->GetX() - specs[0].x;
    EXPECT_EQ(frames * kStep, moved);

    // Where each box is now; the samples sit where exactly one, two or three boxes cover.
    auto at
        = [&](int i, int dx, int dy) { return std::make_pair(boxes[i]->GetX() + dx, boxes[i]->GetY() + dy); };
    struct Sample {
        std::pair<int, int> p;
        uint8_t r, g, b;
        const char* what;
    } samples[] = {
        { at(2, -70, -70), 255, 0, 0, "red alone" },
        { at(2, 60, -70), 255, 0, 0, "red beside green" },
        { at(1, -30, -30), 0, 255, 0, "green above red" },
        { at(0, -30, -30), 0, 0, 255, "blue above green" },
        { at(0, 70, 70), 0, 0, 255, "blue alone" },
        { std::make_pair(specs[2].x - 70, specs[2].y), 64, 64, 64, "where red started: background" },
    };
    std::string bad = "the window was not found";
    uint32_t shot = host::ClockMs();
    while (host::ClockMs() - shot < lextest::kPatienceMs) {
        Frame(kez);
        lextest::WindowPlace g;
        std::vector<uint8_t> rgb;
        if (m_x.FindWindow(kTitle, &g) && m_x.Photograph(&rgb)) {
            bad.clear();
            for (const Sample& s : samples) {
                const uint8_t* p = m_x.Pixel(rgb, g.x + s.p.first, g.y + s.p.second);
                if (!p) {
                    bad += std::string(s.what) + " lies off the screen; ";
                    continue;
                }
                if (p[0] != s.r || p[1] != s.g || p[2] != s.b)
                    bad += std::string(s.what) + ": " + std::to_string(p[0]) + "," + std::to_string(p[1])
                        + "," + std::to_string(p[2]) + "; ";
            }
            if (bad.empty())
                break;
        }
        host::ClockSleep(200);
    }
    EXPECT_EQ("", bad);
    // The photograph, kept for a look by eye.
    m_x.KeepPhotograph(std::string(LEX_BINARY_DIR) + "/engine-window.png");
    kez.Term();
    MACDIRECTSOUND::SetOutputMixer(nullptr);
}
