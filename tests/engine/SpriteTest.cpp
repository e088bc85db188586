// Fixed objects across frames, the sprite's frame operations and multi-sprite children, drawn
// through the engine's pages and read back from the presented frame.
#include "PictureTestEnv.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Archiver.h"
#include "engine/Dot.h"
#include "engine/DynamicMgr.h"
#include "engine/Fixed.h"
#include "engine/FixedMgr.h"
#include "engine/LogicMgr.h"
#include "engine/MultiSprite.h"
#include "engine/Sprite.h"
#include "support/TestEnv.h"

using pictest::Rgb;

namespace {

const DWORD kRed = Rgb(255, 0, 0);
const DWORD kGreen = Rgb(0, 255, 0);
const DWORD kBlue = Rgb(0, 0, 255);

std::vector<DWORD> g_ran; // ids whose logic ran, in order

int Note(CDynamic* object)
{
    g_ran.push_back(object->GetID());
    return 1;
}

class SpriteTest : public pictest::PictureTest {
protected:
    void SetUp() override
    {
        pictest::PictureTest::SetUp();
        g_ran.clear();
        m_kez.GetLogicMgr()->AddLogic(Note, "Note", 0);
        Back()->Fill(kBackground);
        Work()->Fill(kBackground);
    }
    CImage* Block(const char* set, int frame, DWORD colour)
    {
        CImage* image = Images()->AddImage(6, 6, set, frame, 0);
        if (image)
            image->GetSurface()->Fill(colour);
        return image;
    }
};

TEST_F(SpriteTest, TileStaysVisibleAcrossFrames)
{
    CImage* tile = Block("TILES", 1, kRed);
    ASSERT_NE(nullptr, tile);
    CFixedMgr* fixed = m_kez.GetFixedMgr();
    ASSERT_NE(nullptr, fixed->AddTile(40, 40, "TILES", 1, 0));
    EXPECT_EQ(nullptr, fixed->AddTile(40, 40, "TILES", 2, 0));
    EXPECT_EQ(nullptr, fixed->AddTile(40, 40, "NOSUCHSET", 1, 0));
    m_kez.DrawFixedObjects();
    EXPECT_EQ(0, fixed->GetCount()); // painted once into both pages
    for (int frame = 0; frame < 20; frame++) {
        m_kez.DrawDynamicObjects();
        ASSERT_EQ(1, m_kez.FullSwap());
        ASSERT_EQ(kRed, At(40, 40)) << "frame " << frame;
        ASSERT_EQ(kBackground, At(50, 40)) << "frame " << frame;
    }
}

TEST_F(SpriteTest, WithoutFixedObjectsOnTheBackPageATileIsPaintedTwiceIntoTheWorkPage)
{
    ASSERT_NE(nullptr, Block("TILES", 1, kRed));
    Back()->SetFlag(PAGEFLAG_NOFIXED);
    CFixedMgr* fixed = m_kez.GetFixedMgr();
    ASSERT_NE(nullptr, fixed->AddTile(40, 40, "TILES", 1, 0));
    m_kez.DrawFixedObjects();
    EXPECT_EQ(1, fixed->GetCount());
    ASSERT_EQ(1, m_kez.FullSwap());
    EXPECT_EQ(kRed, At(40, 40));
    m_kez.DrawFixedObjects();
    EXPECT_EQ(0, fixed->GetCount());
    ASSERT_EQ(1, m_kez.FullSwap());
    EXPECT_EQ(kRed, At(40, 40));
    // The back page never had it.
    ASSERT_EQ(1, m_kez.FullSwap());
    EXPECT_EQ(kBackground, At(40, 40));
}

TEST_F(SpriteTest, ATileAddedFirstIsPaintedUnderTheOthers)
{
    CImage* under = Block("TILES", 1, kGreen);
    CImage* over = Block("TILES", 2, kRed);
    ASSERT_TRUE(under && over);
    CFixedMgr* fixed = m_kez.GetFixedMgr();
    ASSERT_NE(nullptr, fixed->AddTile(40, 40, over, 0));
    ASSERT_NE(nullptr, fixed->AddTile(40, 40, under, FIXEDMGR_ADD_FIRST));
    m_kez.DrawFixedObjects();
    ASSERT_EQ(1, m_kez.FullSwap());
    EXPECT_EQ(kRed, At(40, 40));
}

TEST_F(SpriteTest, FrameOperations)
{
    for (int f = 1; f <= 4; f++)
        ASSERT_NE(nullptr, Block("FOUR", f, Rgb(60 * f, 0, 0)));
    CImageSet* set = Images()->GetImageSet("FOUR");
    CSprite s(&m_kez, 1, 0);

    struct Step {
        const char* name;
        int from;
        void (*op)(CSprite&);
        int to;
    } steps[] = {
        { "IncImage from 4", 4, [](CSprite& s) { s.IncImage(); }, 1 },
        { "IncImage from 2", 2, [](CSprite& s) { s.IncImage(); }, 3 },
        { "DecImage from 1", 1, [](CSprite& s) { s.DecImage(); }, 4 },
        { "DecImage from 3", 3, [](CSprite& s) { s.DecImage(); }, 2 },
        { "AddImage(3) from 3", 3, [](CSprite& s) { s.AddImage(3); }, 4 },
        { "AddImage(1) from 2", 2, [](CSprite& s) { s.AddImage(1); }, 3 },
        { "SubImage(3) from 2", 2, [](CSprite& s) { s.SubImage(3); }, 1 },
        { "SubImage(2) from 4", 4, [](CSprite& s) { s.SubImage(2); }, 2 },
        { "SetLastImage", 2, [](CSprite& s) { s.SetLastImage(); }, 4 },
        { "SetFirstImage", 3, [](CSprite& s) { s.SetFirstImage(); }, 1 },
        { "SetImage by name", 3, [](CSprite& s) { s.SetImage("FOUR"); }, 1 },
    };
    for (const Step& st : steps) {
        s.SetImage(set, st.from);
        st.op(s);
        EXPECT_EQ(st.to, s.GetImageIndex()) << st.name;
        EXPECT_EQ(set->GetImage(st.to), s.GetImage()) << st.name;
    }

    // A frame the set lacks: the number reads 5 and nothing is drawn.
    s.SetImage(5);
    EXPECT_EQ(5, s.GetImageIndex());
    EXPECT_EQ(nullptr, s.GetImage());
    s.Init(30, 30);
    s.Draw(Work());
    EXPECT_FALSE(s.IsVisible());

    // An unknown set name drops the set but keeps the picture on screen; then frames stay put.
    s.SetImage(set, 3);
    s.SetImage("NOSUCHSET", 2);
    EXPECT_EQ(nullptr, s.GetImageSet());
    EXPECT_EQ(set->GetImage(3), s.GetImage());
    s.IncImage();
    EXPECT_EQ(3, s.GetImageIndex());
    s.Draw(Work());
    Present();
    EXPECT_EQ(Rgb(180, 0, 0), At(30, 30));

    // Seen while any part of the picture overlaps the screen.
    s.SetX(-3);
    EXPECT_TRUE(s.IsImageRectVisible());
    s.SetX(-4);
    EXPECT_FALSE(s.IsImageRectVisible());
    s.SetX(kWidth + 2);
    EXPECT_TRUE(s.IsImageRectVisible());
    s.SetX(30);

    s.SetImage(set, 2);
    EXPECT_EQ(1, s.UnloadCurrentImage());
    EXPECT_FALSE(s.IsImageRectVisible());
    EXPECT_EQ(nullptr, s.GetImage());
    EXPECT_EQ(nullptr, set->GetImage(2));
}

TEST_F(SpriteTest, SavedSpriteShowsItsFrameAgain)
{
    for (int f = 1; f <= 4; f++)
        ASSERT_NE(nullptr, Block("FOUR", f, Rgb(60 * f, 0, 0)));
    CLogic* note = m_kez.GetLogicMgr()->GetLogic("Note");
    CSprite saved(&m_kez, 1, 0);
    ASSERT_EQ(1, saved.Init(10, 10, 0, note));
    saved.SetImage("FOUR", 3);
    std::string dir = lextest::MakeTempDir("sprite");
    std::string path = dir + "/state";
    CFileArchiver out;
    ASSERT_EQ(1, out.Init(path.c_str(), 0, 0));
    ASSERT_EQ(1, out.Open());
    ASSERT_EQ(1, saved.Archive(&out, 4, 0, 0));
    out.Close();

    CSprite loaded(&m_kez, 2, 0);
    ASSERT_EQ(1, loaded.Init(0, 0, 0, note));
    CFileArchiver in;
    ASSERT_EQ(1, in.Init(path.c_str(), 1, 0));
    ASSERT_EQ(1, in.Open());
    ASSERT_EQ(1, loaded.Archive(&in, 7, 0, 0));
    in.Close();
    EXPECT_EQ(Images()->GetImageSet("FOUR"), loaded.GetImageSet());
    EXPECT_EQ(3, loaded.GetImageIndex());
    EXPECT_EQ(Images()->GetImage("FOUR", 3), loaded.GetImage());
    EXPECT_EQ(nullptr, loaded.GetSound());
    lextest::RemoveTree(dir);
}

TEST_F(SpriteTest, MultiSpriteChildrenDrawInTheOrderAdded)
{
    ASSERT_NE(nullptr, Block("C", 1, kRed));
    ASSERT_NE(nullptr, Block("C", 2, kGreen));
    ASSERT_NE(nullptr, Block("C", 3, kBlue));
    CMultiSprite* multi = m_kez.GetDynamicMgr()->AddMultiSprite(7, 0, 0, 0, "Note", 0);
    ASSERT_NE(nullptr, multi);
    const int z[] = { 9, 1, 5 };
    for (int i = 0; i < 3; i++) {
        CSprite* child = multi->AddSprite(100 + i, 50, 50, z[i], "Note", 0);
        ASSERT_NE(nullptr, child);
        child->SetImage("C", i + 1);
    }
    EXPECT_EQ(nullptr, multi->AddSprite(200, 0, 0, 0, "NoSuchLogic", 0));
    EXPECT_EQ(nullptr, m_kez.GetDynamicMgr()->GetSpriteFromID(101));

    m_kez.DrawDynamicObjects();
    Present();
    EXPECT_EQ(kBlue, At(50, 50)); // the last added covers the others, whatever their Z

    EXPECT_EQ(3, multi->UpdateSpriteLogics());
    EXPECT_EQ((std::vector<DWORD> { 100, 101, 102 }), g_ran);
    std::vector<DWORD> walked;
    for (CSprite* c = multi->GetFirstSprite(); c; c = multi->GetNextSprite())
        walked.push_back(c->GetID());
    EXPECT_EQ((std::vector<DWORD> { 100, 101, 102 }), walked);

    CSprite* middle = multi->GetFirstSprite();
    middle = multi->GetNextSprite();
    ASSERT_EQ(1, multi->RemoveSprite(middle));
    EXPECT_EQ(2, multi->GetNumSprites());
    delete middle;
}

} // namespace

// A frame the game draws: logic, then nothing when nothing changed, only the changed objects and
// those they meet when only objects changed, or the whole frame.
namespace {
int Frame(CKez& kez)
{
    kez.UpdateObjects(1);
    int change = kez.GetFrameChange();
    if (change == KEZFRAME_SAME)
        return change;
    if (change == KEZFRAME_OBJECTS) {
        EXPECT_EQ(1, kez.ObjectFrame());
        return change;
    }
    kez.DrawFixedObjects();
    kez.DrawDynamicObjects();
    EXPECT_EQ(1, kez.FullSwap());
    return change;
}
} // namespace

TEST_F(SpriteTest, AnUnchangedFrameDrawsNothingAndAChangedOneShowsTheChangeAtOnce)
{
    ASSERT_NE(nullptr, Block("S", 1, kRed));
    ASSERT_NE(nullptr, Block("S", 2, kGreen));
    CSprite* sprite = m_kez.GetDynamicMgr()->AddSprite(1, 20, 20, 0, "Note", 0);
    ASSERT_NE(nullptr, sprite);
    sprite->SetImage("S", 1);
    // The first frames after the pages were drawn on show everything, twice: the second starts
    // from the background as it stands.
    EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
    EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    EXPECT_EQ(kRed, At(20, 20));

    // Moved, animated, appeared, gone: each shows in the next frame, the background where it was.
    struct Step {
        const char* what;
        std::function<void()> change;
        int x, y;
        DWORD colour;
    } steps[] = {
        { "moved", [&] { sprite->SetX(60); }, 60, 20, kRed },
        { "old place", [] {}, 20, 20, kBackground },
        { "animated", [&] { sprite->SetImage("S", 2); }, 60, 20, kGreen },
        { "flag", [&] { sprite->SetDrawFlag(DRAWFLAG_HIDDEN); }, 60, 20, kBackground },
        { "flag back", [&] { sprite->ClearDrawFlag(DRAWFLAG_HIDDEN); }, 60, 20, kGreen },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        Frame(m_kez);
        EXPECT_EQ(s.colour, At(s.x, s.y));
        EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    }
    CSprite* second = m_kez.GetDynamicMgr()->AddSprite(2, 100, 40, 0, "Note", 0);
    ASSERT_NE(nullptr, second);
    second->SetImage("S", 1);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    EXPECT_EQ(kRed, At(100, 40));
    second->Remove();
    m_kez.GetDynamicMgr()->Update(0);
    Frame(m_kez);
    EXPECT_EQ(kBackground, At(100, 40)) << "a removed object leaves no picture behind";

    // Anything drawn on a page shows whole.
    tagRECT r = { 0, 0, 10, 10 };
    Back()->GetSurface()->FillRect(&r, kBlue);
    EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
    EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
    EXPECT_EQ(kBlue, At(5, 5));
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
}

TEST_F(SpriteTest, AMovedDotShowsWhereItIsAndLeavesNothingWhereItWas)
{
    // A dot beside a sprite: a frame where only objects changed shows the dot's new pixel and puts
    // the background back at its old one, whether the sprite stands or moves with it.
    ASSERT_NE(nullptr, Block("S", 1, kRed));
    CSprite* sprite = m_kez.GetDynamicMgr()->AddSprite(1, 20, 20, 0, "Note", 0);
    ASSERT_NE(nullptr, sprite);
    sprite->SetImage("S", 1);
    CDot* dot = m_kez.GetDynamicMgr()->AddDot(2, 70, 30, 0, "Note", 0xFF, 0);
    ASSERT_NE(nullptr, dot);
    Frame(m_kez);
    Frame(m_kez);
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    const DWORD dotColour = At(70, 30);
    ASSERT_NE(kBackground, dotColour);
    struct Step {
        int x, y;
        bool spriteToo;
    } steps[] = { { 90, 40, false }, { 91, 40, false }, { 10, 60, true }, { 12, 5, false } };
    int wasX = 70, wasY = 30;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        dot->SetX(s.x);
        dot->SetY(s.y);
        if (s.spriteToo)
            sprite->SetX(sprite->GetX() + 8);
        EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
        EXPECT_EQ(dotColour, At(s.x, s.y));
        EXPECT_EQ(kBackground, At(wasX, wasY));
        EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
        wasX = s.x;
        wasY = s.y;
    }
}

TEST_F(SpriteTest, OnlyAChangedObjectIsShownAgainAndWhatItCoveredOrUncoveredShowsRight)
{
    ASSERT_NE(nullptr, Block("S", 1, kRed));
    ASSERT_NE(nullptr, Block("S", 2, kGreen));
    ASSERT_NE(nullptr, Block("T", 1, kBlue));
    CSprite* still = m_kez.GetDynamicMgr()->AddSprite(1, 20, 20, 0, "Note", 0);
    CSprite* moving = m_kez.GetDynamicMgr()->AddSprite(2, 23, 20, 10, "Note", 0);
    ASSERT_NE(nullptr, still);
    ASSERT_NE(nullptr, moving);
    still->SetImage("T", 1);
    moving->SetImage("S", 1);
    Frame(m_kez);
    Frame(m_kez);
    ASSERT_EQ(KEZFRAME_SAME, Frame(m_kez));
    // Sprites are placed by their centre: the lower covers x 17-22, the higher 20-25.
    EXPECT_EQ(kBlue, At(18, 20));
    EXPECT_EQ(kRed, At(21, 20)) << "the higher sprite covers the lower";
    EXPECT_EQ(kRed, At(25, 20));

    // The sprite above animates, then moves off: the one below, unchanged, shows whole again.
    moving->SetImage("S", 2);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    EXPECT_EQ(kGreen, At(21, 20));
    EXPECT_EQ(kGreen, At(25, 20));
    EXPECT_EQ(kBlue, At(18, 20));
    moving->SetX(60);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    EXPECT_EQ(kBlue, At(21, 20)) << "what the moved sprite uncovered";
    EXPECT_EQ(kBackground, At(25, 20));
    EXPECT_EQ(kGreen, At(60, 20));
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    EXPECT_EQ(kBlue, At(18, 20));

    // Moved back under nothing new and over the lower one again: the order of drawing holds.
    moving->SetX(23);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    EXPECT_EQ(kGreen, At(21, 20));
    EXPECT_EQ(kBlue, At(18, 20));
    EXPECT_EQ(kBackground, At(60, 20));
}

// Small objects crossing a large one, each other and the window's edge, frame after frame, one of
// them under the large one: the large one is drawn again only where they cross it, and after every
// frame the window shows what drawing every object afresh over the background would show.
TEST_F(SpriteTest, SmallObjectsCrossingALargeOneShowWhatEveryObjectDrawnAfreshWouldShow)
{
    const int tileW = 70, tileH = 50, starSide = 10;
    // Clear pixels (alpha 0) show exactly what is under them: the large one has square holes, and
    // a ring's middle and corners are clear.
    const DWORD clear = 0x00FF00FF;
    auto tile = [clear](int x, int y) { return (x / 7 + y / 7) % 4 == 0 ? clear : Rgb(40 + 2 * x, 60 + 3 * y, 90); };
    auto star = [clear](int x, int y) {
        int dx = 2 * x - 9, dy = 2 * y - 9, d = dx * dx + dy * dy;
        return d <= 81 && d >= 25 ? Rgb(250, 20 * x, 20 * y) : clear;
    };
    ASSERT_NE(nullptr, Paint(1, tileW, tileH, tile));
    ASSERT_NE(nullptr, Paint(2, starSide, starSide, star));
    int tileX = 80;
    struct Mover {
        int x, y, dx, dy, z;
        CSprite* sprite;
    };
    std::vector<Mover> movers = { { 40, 60, 6, 1, 1, nullptr }, { 30, 30, 7, 5, 10, nullptr },
        { 130, 90, -6, -4, 11, nullptr }, { 80, 20, 0, 6, 12, nullptr }, { 50, 100, 5, -3, 13, nullptr },
        { 150, 60, 4, 0, 14, nullptr } };
    CSprite* big = m_kez.GetDynamicMgr()->AddSprite(1, 80, 60, 5, "Note", 0);
    ASSERT_NE(nullptr, big);
    big->SetImage("TEST", 1);
    for (size_t i = 0; i < movers.size(); i++) {
        Mover& m = movers[i];
        m.sprite = m_kez.GetDynamicMgr()->AddSprite(10 + (DWORD)i, m.x, m.y, m.z, "Note", 0);
        ASSERT_NE(nullptr, m.sprite);
        m.sprite->SetImage("TEST", 2);
    }
    Frame(m_kez);
    Frame(m_kez);
    ASSERT_EQ(KEZFRAME_SAME, Frame(m_kez));
    // What the window should show: the objects painted in their drawing order (by depth), each
    // placed by its centre.
    auto expected = [&](int px, int py) {
        DWORD colour = kBackground;
        auto over = [&](int cx, int cy, int w, int h, const std::function<DWORD(int, int)>& paint) {
            int x = px - (cx - w / 2), y = py - (cy - h / 2);
            if (x >= 0 && y >= 0 && x < w && y < h && paint(x, y) != clear)
                colour = paint(x, y);
        };
        over(movers[0].x, movers[0].y, starSide, starSide, star);
        over(tileX, 60, tileW, tileH, tile);
        for (size_t i = 1; i < movers.size(); i++)
            over(movers[i].x, movers[i].y, starSide, starSide, star);
        return colour;
    };
    // In the last frames the large one moves too, over where the small ones crossed it.
    for (int step = 0; step < 16; step++) {
        SCOPED_TRACE("frame " + std::to_string(step));
        if (step >= 14) {
            tileX -= 12;
            big->SetX(tileX);
        }
        for (Mover& m : movers) {
            m.x += m.dx;
            m.y += m.dy;
            m.sprite->SetX(m.x);
            m.sprite->SetY(m.y);
        }
        ASSERT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
        int wrong = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (At(x, y) != expected(x, y) && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << At(x, y) << " instead of "
                                  << expected(x, y);
        ASSERT_EQ(0, wrong);
    }
}

namespace {

// The engine started full screen, where the picture is scaled onto the screen.
class FullScreenFrameTest : public pictest::PictureTest {
protected:
    void SetUp() override
    {
        host::WindowDesc desc = { "full screen frame test", kWidth, kHeight, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, m_kez.Init(&m_window, kWidth, kHeight, 32, 0x1480));
        ASSERT_TRUE(m_kez.IsFullScreen());
        m_kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
        m_kez.GetLogicMgr()->AddLogic(Note, "Note", 0);
    }
    // The whole screen as the last present left it.
    std::vector<DWORD> Shown() const
    {
        int w = 0, h = 0;
        m_window.GetDrawableSize(&w, &h);
        std::vector<DWORD> out;
        out.reserve((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                out.push_back(m_window.FramePixel(x, y));
        return out;
    }
    // What the screen would show were the frame drawn whole now; the frames after it are drawn
    // as before (the first one whole, as after any whole frame).
    std::vector<DWORD> FreshPaint()
    {
        m_kez.ForgetFrameShown();
        EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
        std::vector<DWORD> out = Shown();
        EXPECT_EQ(KEZFRAME_ALL, Frame(m_kez));
        EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
        return out;
    }
};

} // namespace

// A sign slides up from below the screen over a striped background while stars, some blended,
// fly out over it and under it, full screen: no frame is drawn whole, and every frame, while the
// sign slides and once it stands with the stars still flying, shows on the screen exactly what a
// frame drawn whole would; at rest nothing is drawn.
TEST_F(FullScreenFrameTest, MovingObjectsShowOnlyWhatChangedAndWhatAWholeFrameWould)
{
    const DWORD clear = 0x00FF00FF;
    for (int band = 0; band < 8; band++) {
        tagRECT r = { band * kWidth / 8, 0, (band + 1) * kWidth / 8, kHeight };
        Back()->GetSurface()->FillRect(&r, Rgb(30 * band, 200 - 20 * band, 90));
    }
    Work()->Copy(Back());
    ASSERT_NE(nullptr, Paint(1, 90, 50, [clear](int x, int y) {
        return (x / 9 + y / 9) % 5 == 0 ? clear : Rgb(240 - x, 200, 40 + 3 * y);
    }));
    ASSERT_NE(nullptr, Paint(2, 10, 10, [clear](int x, int y) {
        int dx = 2 * x - 9, dy = 2 * y - 9, d = dx * dx + dy * dy;
        return d <= 81 && d >= 25 ? Rgb(250, 20 * x, 20 * y) : clear;
    }));
    const int restY = 55;
    int signY = kHeight + 30;
    CSprite* sign = m_kez.GetDynamicMgr()->AddSprite(1, 80, signY, 10, "Note", 0);
    ASSERT_NE(nullptr, sign);
    sign->SetImage("TEST", 1);
    struct Star {
        int x, y, dx, dy, z;
        BYTE alpha;
        CSprite* sprite;
    };
    std::vector<Star> stars = { { 80, 60, 5, -3, 12, 0, nullptr }, { 75, 55, -6, 2, 13, 160, nullptr },
        { 85, 65, 3, 5, 5, 0, nullptr }, { 70, 62, -4, -4, 14, 90, nullptr } };
    for (size_t i = 0; i < stars.size(); i++) {
        Star& st = stars[i];
        st.sprite = m_kez.GetDynamicMgr()->AddSprite(10 + (DWORD)i, st.x, st.y, st.z, "Note", 0);
        ASSERT_NE(nullptr, st.sprite);
        st.sprite->SetImage("TEST", 2);
        if (st.alpha) {
            st.sprite->SetDrawFlag(DRAWFLAG_ALPHA);
            st.sprite->SetAlphaValue(st.alpha);
        }
    }
    Frame(m_kez);
    Frame(m_kez);
    ASSERT_EQ(KEZFRAME_SAME, Frame(m_kez));
    for (int step = 0; step < 20; step++) {
        SCOPED_TRACE("frame " + std::to_string(step) + (signY > restY ? ", the sign sliding" : ", the sign standing"));
        signY = std::max(restY, signY - 9);
        sign->SetY(signY);
        for (Star& st : stars) {
            // Out to the edge and back in from the middle, as a shower does.
            st.x += st.dx;
            st.y += st.dy;
            if (st.x < -10 || st.x > kWidth + 10 || st.y < -10 || st.y > kHeight + 10) {
                st.x = 80;
                st.y = 60;
            }
            st.sprite->SetX(st.x);
            st.sprite->SetY(st.y);
        }
        DWORD whole = m_kez.GetWholeFrameCount();
        ASSERT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
        EXPECT_EQ(whole, m_kez.GetWholeFrameCount()) << "the frame was drawn whole";
        std::vector<DWORD> shown = Shown();
        std::vector<DWORD> fresh = FreshPaint();
        ASSERT_EQ(fresh.size(), shown.size());
        size_t wrong = 0;
        for (size_t i = 0; i < shown.size(); i++)
            if (shown[i] != fresh[i] && wrong++ < 5)
                ADD_FAILURE() << "pixel " << i << ": " << std::hex << shown[i] << " instead of " << fresh[i];
        ASSERT_EQ(0u, wrong);
    }
    // At rest: nothing drawn, and the screen as a whole frame would show it.
    std::vector<DWORD> rest = Shown();
    DWORD whole = m_kez.GetWholeFrameCount();
    EXPECT_EQ(KEZFRAME_SAME, Frame(m_kez));
    EXPECT_EQ(whole, m_kez.GetWholeFrameCount());
    EXPECT_EQ(rest, Shown());
    EXPECT_TRUE(rest == FreshPaint()) << "the screen at rest differs from a whole frame";
}

namespace {

// A window whose partial presents are taken: each records the parts it was given, with the back
// buffer's pixels as they were drawn for them.
const DWORD kPartsBackground = Rgb(20, 30, 40);

class CPartsWindow : public lextest::CCaptureWindow {
public:
    void Swap() override
    {
        m_nSwaps++;
        lextest::CCaptureWindow::Swap();
    }
    bool SwapParts(const int* xywh, int count) override
    {
        if (count <= 0)
            return true;
        int w, h;
        GetDrawableSize(&w, &h);
        m_back.assign((size_t)w * h * 4, 0);
        m_nWidth = w;
        ReadPixels(0, 0, w, h, m_back.data());
        m_parts.assign(xywh, xywh + 4 * count);
        return true;
    }
    DWORD PartPixel(int x, int y) const
    {
        const BYTE* p = m_back.data() + ((size_t)y * m_nWidth + x) * 4;
        return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | 0xFF000000u;
    }
    std::vector<int> m_parts; // of the last partial present: x, y, w, h each
    int m_nSwaps = 0; // whole presents

private:
    int m_nWidth = 0;
    std::vector<BYTE> m_back;
};

class PartialPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::WindowDesc desc = { "partial present test", 160, 120, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, m_kez.Init(&m_window, 160, 120, 32, 0x1680));
        m_kez.GetLogicMgr()->AddLogic(Note, "Note", 0);
        m_kez.GetPageMgr()->GetBackPage()->Fill(kPartsBackground);
        m_kez.GetPageMgr()->GetWorkPage()->Fill(kPartsBackground);
    }
    void TearDown() override
    {
        m_kez.Term();
        m_window.Close();
    }
    // A 6 x 6 sprite at (20, 20) with a red frame shown and a green one to come ("S" 1 and 2), once
    // the screen has come to rest with it.
    void ShowRestingSprite(CSprite** out)
    {
        for (int f = 1; f <= 2; f++) {
            CImage* image = m_kez.GetImageMgr()->AddImage(6, 6, "S", f, 0);
            ASSERT_NE(nullptr, image);
            image->GetSurface()->Fill(f == 1 ? kRed : kGreen);
        }
        CSprite* sprite = m_kez.GetDynamicMgr()->AddSprite(1, 20, 20, 0, "Note", 0);
        ASSERT_NE(nullptr, sprite);
        sprite->SetImage("S", 1);
        Frame(m_kez);
        Frame(m_kez);
        ASSERT_EQ(KEZFRAME_SAME, Frame(m_kez));
        *out = sprite;
    }

    CPartsWindow m_window;
    CKez m_kez;
};

} // namespace

TEST_F(PartialPresentTest, ASpriteAnimatingInPlaceIsShownOnceAndAMovedOneWhereItWasAndIs)
{
    CSprite* sprite = nullptr;
    ShowRestingSprite(&sprite);
    ASSERT_FALSE(HasFatalFailure());

    // The sprite covers x and y 17 to 22; a part is a pixel wider each side.
    sprite->SetImage("S", 2);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    EXPECT_EQ((std::vector<int> { 16, 16, 8, 8 }), m_window.m_parts) << "one part, the sprite's area";
    EXPECT_EQ(kGreen, m_window.PartPixel(17, 17));
    EXPECT_EQ(kGreen, m_window.PartPixel(22, 22));
    EXPECT_EQ(kPartsBackground, m_window.PartPixel(16, 23));

    sprite->SetX(60);
    EXPECT_EQ(KEZFRAME_OBJECTS, Frame(m_kez));
    ASSERT_EQ(8u, m_window.m_parts.size()) << "where it was and where it is";
    std::vector<int> first(m_window.m_parts.begin(), m_window.m_parts.begin() + 4);
    std::vector<int> second(m_window.m_parts.begin() + 4, m_window.m_parts.end());
    EXPECT_EQ((std::vector<int> { 16, 16, 8, 8 }), std::min(first, second));
    EXPECT_EQ((std::vector<int> { 56, 16, 8, 8 }), std::max(first, second));
    EXPECT_EQ(kPartsBackground, m_window.PartPixel(20, 20));
    EXPECT_EQ(kGreen, m_window.PartPixel(60, 20));
}

// What tells a screen at rest from one still changing: animation in place keeps the layout and
// draws no whole frame; a move, a new object or a drawing on a page does not, and the place of an
// object that bobs for as long as it shows is left out.
TEST_F(PartialPresentTest, TheLayoutKeepsAnimationInPlaceAndTellsMovesAndNewObjects)
{
    CSprite* sprite = nullptr;
    ShowRestingSprite(&sprite);
    ASSERT_FALSE(HasFatalFailure());
    uint64_t layout = m_kez.GetLayoutSignature();
    DWORD whole = m_kez.GetWholeFrameCount();

    sprite->SetImage("S", 2);
    Frame(m_kez);
    EXPECT_EQ(layout, m_kez.GetLayoutSignature()) << "a new picture of the same object moved nothing";
    EXPECT_EQ(whole, m_kez.GetWholeFrameCount());

    sprite->SetX(60);
    EXPECT_NE(layout, m_kez.GetLayoutSignature()) << "a move";
    m_kez.SetRestlessID(1);
    layout = m_kez.GetLayoutSignature();
    sprite->SetX(61);
    EXPECT_EQ(layout, m_kez.GetLayoutSignature()) << "a restless object's place is left out";
    CSprite* other = m_kez.GetDynamicMgr()->AddSprite(2, 90, 20, 0, "Note", 0);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(layout, m_kez.GetLayoutSignature()) << "an object come";
    // A second kind of restless object (a shower of stars beside the arrow) keeps the first.
    m_kez.SetRestlessID(2);
    layout = m_kez.GetLayoutSignature();
    other->SetY(25);
    sprite->SetX(62);
    EXPECT_EQ(layout, m_kez.GetLayoutSignature()) << "both restless objects' places are left out";
    m_kez.SetRestlessID(0);
    sprite->SetX(63);
    EXPECT_NE(layout, m_kez.GetLayoutSignature()) << "once forgotten, a move counts again";

    Frame(m_kez);
    whole = m_kez.GetWholeFrameCount();
    m_kez.GetPageMgr()->GetWorkPage()->Fill(kGreen);
    Frame(m_kez);
    EXPECT_NE(whole, m_kez.GetWholeFrameCount()) << "a drawing on the page makes a whole frame";
}

// The loading bar grows by fills of the window's own picture: each shows only its rectangle.
TEST_F(PartialPresentTest, AFillOfTheWindowsPictureShowsItsRectangle)
{
    Frame(m_kez);
    Frame(m_kez);
    CDirectSurf* view = m_kez.GetPageMgr()->GetViewPage()->GetSurface();
    ASSERT_NE(nullptr, view);
    m_window.m_parts.clear();
    int swaps = m_window.m_nSwaps;
    tagRECT bar = { 30, 100, 71, 104 };
    view->FillRect(&bar, kRed);
    EXPECT_EQ((std::vector<int> { 29, 99, 43, 6 }), m_window.m_parts) << "the bar, a pixel wider each side";
    EXPECT_EQ(swaps, m_window.m_nSwaps) << "no whole present";
    EXPECT_EQ(kRed, m_window.PartPixel(30, 100));
    EXPECT_EQ(kRed, m_window.PartPixel(70, 103));
    EXPECT_EQ(kPartsBackground, m_window.PartPixel(71, 103));
    EXPECT_EQ(kPartsBackground, m_window.PartPixel(30, 104));
}
