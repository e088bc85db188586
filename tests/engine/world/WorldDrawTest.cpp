// A small world drawn through the engine's pages and read back from the presented frame: the
// planes in order, and dynamic objects between them by Z or after the main plane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "WorldFixture.h"
#include "engine/Dynamic.h"
#include "engine/Ani.h"
#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Sprite.h"
#include "engine/world/SuperObjMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/world/Plane.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/host/SdlWindow.h"

namespace {

const int kWidth = 64;
const int kHeight = 48;
const DWORD kWindowed = 0x1680;
const DWORD kBlue = 0x00FF0000, kRed = 0x000000FF, kGreen = 0x0000FF00, kWhite = 0x00FFFFFF;

// The window on SDL's offscreen driver, keeping the picture of each present.
class CFrameWindow : public host::CSdlWindow {
public:
    void Swap() override
    {
        int w, h;
        GetDrawableSize(&w, &h);
        m_frame.assign((size_t)w * h * 4, 0);
        m_nFrameWidth = w;
        ReadPixels(0, 0, w, h, m_frame.data());
        host::CSdlWindow::Swap();
    }
    DWORD FramePixel(int x, int y) const
    {
        const BYTE* p = m_frame.data() + ((size_t)y * m_nFrameWidth + x) * 4;
        return p[0] | p[1] << 8 | p[2] << 16;
    }

private:
    int m_nFrameWidth = 0;
    std::vector<BYTE> m_frame;
};

// One window for the run, drawn by softpipe as the engine's own tests do.
CFrameWindow& Window()
{
    static CFrameWindow* s_pWindow = nullptr;
    if (!s_pWindow) {
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        s_pWindow = new CFrameWindow;
        host::WindowDesc desc = { "world test", kWidth, kHeight, false, true, false };
        s_pWindow->Open(desc);
    }
    return *s_pWindow;
}

// A dynamic object that paints a 4 x 4 white square at its position.
class CSquare : public CDynamic {
public:
    CSquare(CKez* kez, DWORD id)
        : CDynamic(kez, id, 0)
    {
    }
    void Draw(CVirtPage* page) override
    {
        tagRECT rc { m_nX, m_nY, m_nX + 4, m_nY + 4 };
        page->GetSurface()->FillRect(&rc, kWhite);
    }
    void Erase(CVirtPage*, CVirtPage*) override { }
    void Swap(CViewPage*, CVirtPage*, CVirtPage*) override { }
    void SwapSafe(CViewPage*, CVirtPage*, CVirtPage*) override { }
};

int Nothing(CDynamic*)
{
    return 1;
}

// A blue background, a main plane red on its left half, and a front plane with one green tile at
// the bottom right.
worldtest::Bytes SmallWorld()
{
    worldtest::PlaneSpec back;
    back.name = "BACK";
    back.flags = 0;
    back.tileW = back.tileH = 32;
    back.tilesWide = back.tilesHigh = 2;
    back.tiles = std::vector<uint32_t>(4, KEZ_TILE_FILL);
    back.fill = kBlue;
    worldtest::PlaneSpec main;
    main.tileW = main.tileH = 16;
    main.tilesWide = 4;
    main.tilesHigh = 3;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            main.tiles.push_back(col < 2 ? KEZ_TILE_FILL : KEZ_TILE_EMPTY);
    main.fill = kRed;
    main.z = 5;
    worldtest::PlaneSpec front = main;
    front.name = "FRONT";
    front.flags = 0;
    front.tiles = std::vector<uint32_t>(12, KEZ_TILE_EMPTY);
    front.tiles[11] = KEZ_TILE_FILL; // x 48 to 63, y 32 to 47
    front.fill = kGreen;
    front.z = 10;
    return worldtest::World("SMALL", { back, main, front }, {}, 32, 24);
}

class WorldDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.IsOpen());
        m_window.SetFullScreen(false);
        ASSERT_EQ(1, m_kez.Init(&m_window, kWidth, kHeight, 32, kWindowed));
        m_kez.GetLogicMgr()->AddLogic(Nothing, "NOTHING", 0);
        worldtest::Bytes file = SmallWorld();
        ASSERT_EQ(1, m_kez.GetWorldMgr()->Load(file.m_b.data(), (unsigned long)file.Size()));
    }
    void Square(DWORD id, int x, int y, int z)
    {
        CSquare* s = new CSquare(&m_kez, id);
        s->Init(x, y, z, m_kez.GetLogicMgr()->GetLogic("NOTHING"));
        m_kez.GetDynamicMgr()->Insert(s, 1);
    }
    // Draws the world into the work page and shows it.
    void DrawAndShow()
    {
        CPageMgr* pages = m_kez.GetPageMgr();
        pages->GetWorkPage()->Fill(0);
        m_kez.GetWorldMgr()->Draw(pages->GetWorkPage(), m_kez.GetDynamicMgr());
        pages->GetViewPage()->Update();
    }

    CFrameWindow& m_window = Window();
    CKez m_kez;
};

TEST_F(WorldDrawTest, PlanesAreDrawnInOrder)
{
    DrawAndShow();
    EXPECT_EQ(kRed, m_window.FramePixel(0, 0));
    EXPECT_EQ(kRed, m_window.FramePixel(31, 47));
    EXPECT_EQ(kBlue, m_window.FramePixel(32, 0)) << "the main plane's empty half shows the background";
    EXPECT_EQ(kBlue, m_window.FramePixel(63, 31));
    EXPECT_EQ(kGreen, m_window.FramePixel(48, 32));
    EXPECT_EQ(kGreen, m_window.FramePixel(63, 47));

    // At 32 bits a fill colour is a pixel already: no palette turns it into another.
    m_kez.GetWorldMgr()->UpdateFillColors();
    EXPECT_EQ(kBlue, m_kez.GetWorldMgr()->FindPlane("BACK")->GetFillColor());

    // A hidden plane is not drawn.
    m_kez.GetWorldMgr()->FindPlane("FRONT")->SetFlag(PLANEFLAG_HIDDEN);
    DrawAndShow();
    EXPECT_EQ(kBlue, m_window.FramePixel(63, 47));
}

TEST_F(WorldDrawTest, ObjectsGoAfterTheMainPlaneOrBetweenPlanesByZ)
{
    Square(1, 4, 2, 3); // under the main plane's red half
    Square(2, 50, 40, 7); // under the front plane's green tile
    Square(3, 56, 40, 12); // over it
    DrawAndShow();
    EXPECT_EQ(kWhite, m_window.FramePixel(5, 3)) << "drawn after the main plane";
    EXPECT_EQ(kGreen, m_window.FramePixel(51, 41));
    EXPECT_EQ(kGreen, m_window.FramePixel(57, 41)) << "the front plane comes after every object";

    m_kez.GetWorldMgr()->SetFlag(WORLDFLAG_DRAWBYZ);
    DrawAndShow();
    EXPECT_EQ(kRed, m_window.FramePixel(5, 3)) << "Z 3 is below the main plane's 5";
    EXPECT_EQ(kGreen, m_window.FramePixel(51, 41));
    EXPECT_EQ(kWhite, m_window.FramePixel(57, 41)) << "Z 12 is above the front plane's 10";
}

TEST_F(WorldDrawTest, ImageTilesComeFromTheSlotsSets)
{
    const DWORD kYellow = 0x0000FFFF;
    CImage* rock = m_kez.GetImageMgr()->AddImage(16, 16, "GAME_ROCK", 0, 0);
    ASSERT_NE(nullptr, rock);
    rock->GetSurface()->Fill(kYellow | 0xFF000000); // opaque: pictures are drawn blended

    worldtest::PlaneSpec main;
    main.flags = PLANEFLAG_MAIN | PLANEFLAG_TILESIZEFROMSET;
    main.tileW = main.tileH = 99; // replaced by the first picture's size
    main.tilesWide = 4;
    main.tilesHigh = 3;
    main.tiles = std::vector<uint32_t>(12, KEZ_TILE_EMPTY);
    main.tiles[0] = KezTileValue(0, 0);
    main.tiles[1] = KezTileValue(0, 5); // no such frame
    main.tiles[2] = KezTileValue(1, 0); // the slot names a set nobody made
    main.imageSets = "GAME_ROCK GAME_NONE";
    main.numImageSets = 2;
    main.objects.push_back(worldtest::ObjectRecord(8, 40, 40, "PEBBLE", "NOTHING", "GAME_ROCK", "GAME_ROLL"));
    // A one-command animation: eight header words (the count fourth), then ten 16-bit fields.
    worldtest::Bytes roll;
    roll.Put32(12, 1);
    roll.Pad(32 + 20);
    std::unique_ptr<CAni> ani(new CAni);
    ASSERT_EQ(1, ani->Init(nullptr, roll.m_b.data(), (DWORD)roll.Size(), 0));
    m_kez.GetAniMgr()->AddAni(ani.release(), "GAME_ROLL");
    worldtest::Bytes file = worldtest::World("ROCKS", { main }, {}, 32, 24);
    CWorldMgr* world = m_kez.GetWorldMgr();
    ASSERT_EQ(1, world->Load(file.m_b.data(), (unsigned long)file.Size()));
    CPlane* plane = world->GetMainPlane();
    EXPECT_EQ(16, plane->GetTileWidth());
    EXPECT_EQ(nullptr, plane->GetImageSet(1));
    ASSERT_NE(nullptr, plane->GetImageSet(0));

    DrawAndShow();
    EXPECT_EQ(kYellow, m_window.FramePixel(0, 0));
    EXPECT_EQ(kYellow, m_window.FramePixel(15, 15));
    EXPECT_EQ(0u, m_window.FramePixel(16, 0)) << "a missing frame is not painted";
    EXPECT_EQ(0u, m_window.FramePixel(32, 0)) << "nor a missing set";

    char report[256] = {};
    EXPECT_EQ(0, world->ValidateMapTiles(report, sizeof(report)));
    EXPECT_STREQ("Plane MAIN: Bad map tile value (5) at 1,0\n"
                 "Plane MAIN: Bad map image set value (1) at 2,0\n",
        report);

    // The placed object shows the set's default picture.
    CDynamic* pebble = plane->GetObjMgr()->GetFirstDynamic();
    ASSERT_NE(nullptr, pebble);
    EXPECT_EQ(plane->GetImageSet(0), static_cast<CSprite*>(pebble)->GetImageSet());
    EXPECT_EQ(rock, static_cast<CSprite*>(pebble)->GetImage());
    EXPECT_TRUE(static_cast<CSprite*>(pebble)->HasAni());
}

} // namespace
