// A plane's geometry: tile shifts, scrolling with clamps, wrapping and parallax, the page mapping,
// and the pieces of tiles a view shows in painting order.
#include <gtest/gtest.h>

#include <vector>

#include "WorldTestSupport.h"
#include "engine/Archiver.h"
#include "support/TestEnv.h"

namespace {

struct Piece {
    int x, y, left, top, right, bottom, column, row;
    bool operator==(const Piece& o) const
    {
        return x == o.x && y == o.y && left == o.left && top == o.top && right == o.right
            && bottom == o.bottom && column == o.column && row == o.row;
    }
};

std::vector<Piece> Pieces(const CPlane* plane)
{
    std::vector<Piece> out;
    plane->ForEachVisibleCell([&](const KezPlaneCell_struct& c) {
        out.push_back(Piece { c.nPageX, c.nPageY, c.rcSource.left, c.rcSource.top, c.rcSource.right,
            c.rcSource.bottom, c.nColumn, c.nRow });
    });
    return out;
}

TEST(PlaneTest, ShiftsAndSizes)
{
    CWorldKez kez;
    CPlane* p = kez.World()->AddPlane(10, 5, 32, 16, 100, 100, "P");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(5, p->GetColShift());
    EXPECT_EQ(4, p->GetRowShift());
    EXPECT_EQ(320, p->GetWidth());
    EXPECT_EQ(80, p->GetHeight());
    EXPECT_EQ(3, p->XToCol(127));
    EXPECT_EQ(64, p->RowToY(4));
    EXPECT_EQ(KEZ_TILE_EMPTY, p->GetValue(9, 4));
    EXPECT_EQ(nullptr, kez.World()->AddPlane(0, 5, 32, 16, 100, 100, "NONE"));
}

TEST(PlaneTest, ScrollingClampsWrapsAndFollows)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World(); // view 1024 x 768
    CPlane* narrow = world->AddPlane(20, 40, 32, 32, 100, 100, "NARROW"); // 640 x 1280
    world->SetMainPlane(0);
    world->SetPosition(300, 600);
    // The view is wider than the plane: after the right-edge correction the map starts left of 0.
    EXPECT_EQ(639, narrow->GetMapRect().right);
    EXPECT_EQ(639 - 1023, narrow->GetMapRect().left);
    EXPECT_EQ(216, narrow->GetMapRect().top); // 600 - 384
    world->SetPosition(-50, 5000);
    EXPECT_EQ(0, narrow->GetPositionX());
    EXPECT_EQ(1279, narrow->GetPositionY());
    EXPECT_EQ(1279, narrow->GetMapRect().bottom);

    CWorldKez kez2;
    CWorldMgr* w2 = kez2.World();
    CPlane* wrap = w2->AddPlane(64, 64, 32, 32, 100, 100, "WRAP"); // 2048 x 2048
    wrap->SetFlag(PLANEFLAG_WRAPX);
    CPlane* half = w2->AddPlane(64, 64, 32, 32, 50, 50, "HALF");
    w2->SetMainPlane(0);
    w2->SetPosition(-10, 1000);
    EXPECT_EQ(2038, wrap->GetPositionX());
    EXPECT_EQ(1019, half->GetPositionX()); // half of the main plane's resulting position
    EXPECT_EQ(500, half->GetPositionY());
    // The map runs past the right edge; world x 5 shows right of world x 2040.
    EXPECT_EQ(2038 - 512, wrap->GetMapRect().left);
    EXPECT_GT(wrap->GetMapRect().right, 2047);
    int x = 5, y = 1000;
    wrap->WorldToLocal(&x, &y);
    EXPECT_EQ(5 + 2048 - (2038 - 512), x);
    EXPECT_EQ(384, y);
    int x2 = 2040, y2 = 1000;
    wrap->WorldToLocal(&x2, &y2);
    EXPECT_EQ(2040 - (2038 - 512), x2);
}

TEST(PlaneTest, VisiblePiecesInPaintingOrder)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    tagRECT view { 10, 20, 10 + 49, 20 + 29 }; // 50 x 30
    world->SetViewRect(&view);
    CPlane* p = world->AddPlane(8, 8, 32, 16, 100, 100, "P");
    world->SetMainPlane(0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            p->SetValue(c, r, KEZ_TILE_FILL);
    p->SetValue(2, 3, KEZ_TILE_EMPTY);
    world->SetPosition(60, 50); // map (35, 35) to (84, 64)
    ASSERT_EQ(35, p->GetMapRect().left);
    ASSERT_EQ(35, p->GetMapRect().top);
    std::vector<Piece> expect = {
        // row 2 (y 32-47), visible rows 3 to 15 of it
        { 10, 20, 3, 3, 32, 16, 1, 2 },
        { 39, 20, 0, 3, 21, 16, 2, 2 },
        // row 3 (y 48-63), whole, its column 2 empty
        { 10, 33, 3, 0, 32, 16, 1, 3 },
        // row 4, rows 0 to 0 of it
        { 10, 49, 3, 0, 32, 1, 1, 4 },
        { 39, 49, 0, 0, 21, 1, 2, 4 },
    };
    EXPECT_EQ(expect, Pieces(p));

    // A view inside one tile shows one piece of it.
    tagRECT small { 0, 0, 9, 9 };
    world->SetViewRect(&small);
    world->SetPosition(40, 40);
    std::vector<Piece> one = { { 0, 0, 3, 3, 13, 13, 1, 2 } };
    EXPECT_EQ(one, Pieces(p));
}

TEST(PlaneTest, WrappedColumnsAreShownAgainAfterTheEdge)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    tagRECT view { 0, 0, 63, 15 };
    world->SetViewRect(&view);
    CPlane* p = world->AddPlane(3, 1, 32, 16, 100, 100, "RING"); // 96 wide
    p->SetFlag(PLANEFLAG_WRAPX);
    world->SetMainPlane(0);
    for (int c = 0; c < 3; ++c)
        p->SetValue(c, 0, KezTileValue(0, c));
    world->SetPosition(80, 8); // map 48 .. 111: column 1's half, column 2, column 0's half
    std::vector<int> columns;
    p->ForEachVisibleCell([&](const KezPlaneCell_struct& c) { columns.push_back(c.nColumn); });
    EXPECT_EQ((std::vector<int> { 1, 2, 0 }), columns);
}

} // namespace

namespace {

TEST(PlaneArchiveTest, SavedStateLoadsBackIntoAPlaneOfTheSameSize)
{
    std::string dir = lextest::MakeTempDir("lexplane");
    std::string path = dir + "/state.kez";
    {
        CWorldKez kez;
        CWorldMgr* world = kez.World();
        CPlane* p = world->AddPlane(4, 3, 32, 32, 50, 100, "SAVED");
        world->SetMainPlane(0);
        p->SetValue(2, 1, KezTileValue(3, 7));
        world->SetPosition(70, 40);
        CFileArchiver ar;
        ar.Init(path.c_str(), 0, 0);
        ASSERT_EQ(1, ar.Open());
        EXPECT_EQ(1, world->Archive(&ar, 3, 0, 0));
        EXPECT_EQ(1, world->Archive(&ar, 4, 0, 0));
        ar.Close();
        EXPECT_EQ(128u + 14 * 4 + 12 * 4 + 128, ar.GetSize());
    }
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    CPlane* p = world->AddPlane(4, 3, 32, 32, 100, 100, "FRESH");
    world->SetMainPlane(0);
    CFileArchiver ar;
    ar.Init(path.c_str(), 1, 0);
    ASSERT_EQ(1, ar.Open());
    EXPECT_EQ(1, world->Archive(&ar, 7, 0, 0));
    EXPECT_EQ(0x30007u, p->GetValue(2, 1));
    EXPECT_STREQ("SAVED", p->GetName());
    EXPECT_EQ(70, p->GetPositionX());
    ar.Close();

    // A plane of another size refuses the saved map; no main plane, no archive.
    CWorldKez other;
    other.World()->AddPlane(5, 3, 32, 32, 100, 100, "WIDER");
    EXPECT_EQ(0, other.World()->Archive(&ar, 8, 0, 0));
    other.World()->SetMainPlane(0);
    CFileArchiver again;
    again.Init(path.c_str(), 1, 0);
    ASSERT_EQ(1, again.Open());
    EXPECT_EQ(0, other.World()->Archive(&again, 7, 0, 0));
    EXPECT_EQ(0, other.World()->Archive(nullptr, 7, 0, 0));
    again.Close();
    lextest::RemoveTree(dir);
}

} // namespace
