// The world's sector grids: sector arithmetic, rectangle queries with and without removal, and the
// iterator's order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/world/KezThing.h"
#include "engine/world/ThingMgr.h"

namespace {

// A grid that records what it is handed.
class CTakeGrid : public CThingMgr {
public:
    // GetThings hands over each record it finds through this call. The list is never emptied by
    // the grid, so a test clears it between queries.
    void TakeThing(CThingPoint* p) override { m_taken.push_back(p); }
    std::vector<CThingPoint*> m_taken;
};

// With sized false, the grid picks its own sector size, a tenth of the rectangle, and the size
// field is ignored.
struct SectorCase {
    tagRECT rect;
    bool sized;
    tagSIZE size;
    int xShift, yShift, across, rows;
};

// The sector size is rounded down to a power of two so that a shift replaces the division: 100
// becomes 64, shift 6. Edges are inclusive, so the count is the last sector's index plus one: 1000
// >> 6 = 15 gives 16 across. Width 1023 also gives 16, but 1024 starts a seventeenth.
TEST(ThingMgrTest, SectorArithmetic)
{
    const SectorCase cases[] = {
        { { 0, 0, 1000, 500 }, true, { 100, 100 }, 6, 6, 16, 8 },
        { { 0, 0, 1000, 500 }, false, { 0, 0 }, 6, 5, 16, 16 }, // sectors of 100 x 50
        { { 0, 0, 1000, 500 }, true, { 64, 32 }, 6, 5, 16, 16 },
        { { 0, 0, 1023, 511 }, true, { 64, 64 }, 6, 6, 16, 8 },
        { { 0, 0, 1024, 512 }, true, { 64, 64 }, 6, 6, 17, 9 },
        { { 1000, 500, 0, 0 }, true, { 100, 100 }, 6, 6, 16, 8 }, // edges in either order
        { { 0, 0, 7, 7 }, true, { 1, 1 }, 0, 0, 8, 8 },
    };
    for (const SectorCase& c : cases) {
        CTakeGrid grid;
        int ok = c.sized ? grid.Init(c.rect, c.size) : grid.Init(c.rect);
        ASSERT_EQ(1, ok);
        EXPECT_EQ(c.xShift, grid.GetXShift()) << c.rect.right;
        EXPECT_EQ(c.yShift, grid.GetYShift()) << c.rect.right;
        EXPECT_EQ(1 << c.xShift, grid.GetSectorWidth());
        EXPECT_EQ(c.across, grid.GetSectorsAcross()) << c.rect.right;
        EXPECT_EQ(c.rows, grid.GetSectorRows()) << c.rect.right;
        EXPECT_EQ(c.across * c.rows, grid.GetSectorTotal());
    }
    CTakeGrid zero;
    EXPECT_EQ(0, zero.Init(tagRECT { 0, 0, 5, 5 })); // a tenth of 5 is no size
    // A grid whose Init failed refuses an insert.
    EXPECT_EQ(0, zero.Insert(nullptr));
}

TEST(ThingMgrTest, RecordsOnTheFarEdgesSitInTheLastSector)
{
    CTakeGrid grid;
    ASSERT_EQ(1, grid.Init(tagRECT { 0, 0, 1000, 500 }, tagSIZE { 100, 100 }));
    CThingPoint corner, origin, outside;
    corner.SetPoint(1000, 500);
    origin.SetPoint(0, 0);
    outside.SetPoint(1001, 0);
    ASSERT_EQ(1, grid.Insert(&corner));
    ASSERT_EQ(1, grid.Insert(&origin));
    // 1000 >> 6 = 15 and 500 >> 6 = 7, so the corner falls into the last column and row. One step
    // further, at 1001, the point is outside and gets no owner.
    EXPECT_EQ(grid.GetSector(15, 7), corner.GetOwner());
    EXPECT_EQ(grid.GetSector(0, 0), origin.GetOwner());
    EXPECT_EQ(0, grid.Insert(&outside));
    EXPECT_EQ(nullptr, outside.GetOwner());
    EXPECT_EQ(2, grid.GetCount());

    grid.Delete(&corner);
    EXPECT_EQ(nullptr, corner.GetOwner());
    EXPECT_EQ(1, grid.GetCount());
    grid.Delete(&corner); // in no grid: nothing happens
    EXPECT_EQ(1, grid.GetCount());
    // Returns how many records were unlinked. The records are locals of the test, so the grid only
    // links them and must not free them.
    EXPECT_EQ(1, grid.RemoveAll());
    EXPECT_EQ(nullptr, origin.GetOwner());
    EXPECT_EQ(0, grid.GetCount());
}

TEST(ThingMgrTest, GetThingsTakesTheRecordsInsideEdgesIncluded)
{
    CTakeGrid grid;
    // The origin is not 0 here, so sectors have to be counted from the grid's left and top edges.
    ASSERT_EQ(1, grid.Init(tagRECT { 100, 100, 1100, 600 }, tagSIZE { 100, 100 }));
    CThingPoint a, b, c, d;
    a.SetPoint(100, 150); // on the grid's left edge
    b.SetPoint(300, 300); // on the query's corner
    c.SetPoint(301, 300); // just outside the query, in a visited sector
    d.SetPoint(900, 500);
    for (CThingPoint* p : { &a, &b, &c, &d })
        ASSERT_EQ(1, grid.Insert(p));

    // Only touching the grid's left edge still visits the first column.
    EXPECT_EQ(1, grid.GetThings(tagRECT { 0, 0, 100, 1000 }, 0));
    EXPECT_EQ(&a, grid.m_taken[0]);
    grid.m_taken.clear();

    EXPECT_EQ(0, grid.GetThings(tagRECT { 0, 0, 99, 1000 }, 0)); // wholly outside
    EXPECT_EQ(0, grid.GetThings(tagRECT { 1101, 0, 2000, 1000 }, 0));

    // The last argument 1 takes the found records out of the grid. Points b and c share a sector,
    // as (300 - 100) >> 6 and (301 - 100) >> 6 are both 3, so choosing sectors is not enough and
    // each point must be compared with the query.
    EXPECT_EQ(2, grid.GetThings(tagRECT { -50, 120, 300, 300 }, 1));
    EXPECT_EQ(nullptr, a.GetOwner());
    EXPECT_EQ(nullptr, b.GetOwner());
    EXPECT_NE(nullptr, c.GetOwner());
    EXPECT_EQ(2, grid.GetCount());
}

TEST(ThingMgrTest, IteratorWalksRowByRowAndSkipsRecordsOutside)
{
    CTakeGrid grid;
    ASSERT_EQ(1, grid.Init(tagRECT { 0, 0, 255, 255 }, tagSIZE { 64, 64 }));
    CThingPoint p[5];
    p[0].SetPoint(200, 10); // row 0, column 3
    p[1].SetPoint(10, 10); // row 0, column 0
    p[2].SetPoint(70, 100); // row 1, column 1
    p[3].SetPoint(65, 125); // row 1, column 1, outside the query below
    p[4].SetPoint(10, 250); // row 3
    for (CThingPoint& q : p)
        ASSERT_EQ(1, grid.Insert(&q));

    CThingIterator it;
    std::vector<CThingPoint*> all;
    for (CThingPoint* q = it.First(&grid, 0); q; q = it.Next())
        all.push_back(q);
    // p[3] and p[2] share a sector, and p[3] comes first because it was inserted later.
    EXPECT_EQ((std::vector<CThingPoint*> { &p[1], &p[0], &p[3], &p[2], &p[4] }), all)
        << "sector order, newest first within a sector";
    EXPECT_EQ(nullptr, it.Next());

    std::vector<CThingPoint*> some;
    // With removal on, each record is already unlinked when it is returned, and Next must still
    // find its way on from there. p[3] at y 125 lies in a visited sector but below the query's
    // bottom of 120, so it stays.
    for (CThingPoint* q = it.First(&grid, tagRECT { 0, 0, 200, 120 }, 1); q; q = it.Next()) {
        some.push_back(q);
        EXPECT_EQ(nullptr, q->GetOwner());
    }
    EXPECT_EQ((std::vector<CThingPoint*> { &p[1], &p[0], &p[2] }), some);
    EXPECT_EQ(2, grid.GetCount());
    EXPECT_NE(nullptr, p[3].GetOwner());

    EXPECT_EQ(nullptr, it.First(&grid, tagRECT { 300, 0, 400, 10 }, 0));
    // After a First that found nothing, Next must also return null instead of resuming the earlier
    // walk.
    EXPECT_EQ(nullptr, it.Next());
}

TEST(ThingMgrTest, TermUnlinksTheRecords)
{
    // Declared outside the inner block so that it outlives the grid. If the grid's destruction did
    // not unlink it, its owner pointer would refer to a sector that no longer exists.
    CKezThing thing;
    EXPECT_EQ(nullptr, thing.GetDynamic());
    {
        CTakeGrid grid;
        ASSERT_EQ(1, grid.Init(tagRECT { 0, 0, 100, 100 }, tagSIZE { 16, 16 }));
        thing.SetPoint(50, 50);
        ASSERT_EQ(1, grid.Insert(&thing));
    }
    EXPECT_EQ(nullptr, thing.GetOwner());
}

} // namespace
