// The world manager over world files written by the test: loading planes, tile values, image-set
// names, attribute maps and placed objects, the plane list operations, and the refusals of
// damaged files.
#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "engine/DynamicMgr.h"
#include "engine/world/SuperObjMgr.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "support/TestEnv.h"

using worldtest::Bytes;
using worldtest::PlaneSpec;

namespace {

// Three planes: a half-speed background, the main plane with objects, and a foreground.
Bytes ThreePlanes()
{
    PlaneSpec back;
    back.name = "BACK";
    back.flags = 0;
    back.speedX = back.speedY = 50;
    back.tiles = std::vector<uint32_t>(12, KEZ_TILE_FILL);
    back.fill = 0x00FF0000;
    PlaneSpec main;
    main.tiles = { KEZ_TILE_EMPTY, KEZ_TILE_FILL, KezTileValue(1, 3), KezTileValue(0, 0) };
    main.imageSets = "GAME_ROCKS, GAME_TREES\t!GAME_SKY";
    main.numImageSets = 3;
    main.objects.push_back(worldtest::ObjectRecord(1, 10, 10, "ROCK", "NOTHING"));
    main.objects.push_back(worldtest::ObjectRecord(2, 128, 10, "OUTSIDE", "NOTHING")); // x = width
    main.objects.push_back(worldtest::ObjectRecord(3, 20, 20, "NOBODY", "NOSUCHLOGIC"));
    main.objects.push_back(worldtest::ObjectRecord(4, 100, 40, "TREE", "NOTHING"));
    PlaneSpec front;
    front.name = "FRONT";
    front.flags = PLANEFLAG_WRAPX;
    front.tiles = { KEZ_TILE_FILL };
    front.z = 9;
    return worldtest::World("FOREST", { back, main, front }, { { 32, 16, 0, 1, { 8, 8, 23, 15 } } }, 60, 20);
}

TEST(WorldMgrTest, InitSetsTheView)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    EXPECT_TRUE(world->IsValid());
    tagRECT view = world->GetViewRect();
    EXPECT_EQ(0, view.left);
    EXPECT_EQ(1023, view.right);
    EXPECT_EQ(767, view.bottom);
    EXPECT_EQ(nullptr, world->GetMainPlane());
    EXPECT_EQ(0, world->SetResolution(0, 600));
    EXPECT_EQ(1, world->SetResolution(800, 600));
    EXPECT_EQ(599, world->GetViewRect().bottom);
    world->Term();
    EXPECT_FALSE(world->IsValid());
}

TEST(WorldMgrTest, LoadsPlanesTilesNamesMapsAndObjects)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    Bytes file = ThreePlanes();
    ASSERT_EQ(1, world->Load(file.m_b.data(), (unsigned long)file.Size()));
    EXPECT_STREQ("FOREST", world->GetName());
    ASSERT_EQ(3, world->GetNumPlanes());
    EXPECT_EQ(1, world->GetMainPlaneIndex());
    CPlane* main = world->GetMainPlane();
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("MAIN", main->GetName());
    EXPECT_EQ(world->GetPlane(0), world->FindPlane("back"));
    EXPECT_EQ(9, world->FindPlane("Front")->GetZ());

    // Tile values: empty, fill, and slot << 16 | index.
    EXPECT_EQ(KEZ_TILE_EMPTY, main->GetValue(0, 0));
    EXPECT_EQ(KEZ_TILE_FILL, main->GetValue(1, 0));
    EXPECT_EQ(0x10003u, main->GetValue(2, 0));
    EXPECT_EQ(1, KezTileSlot(main->GetValue(2, 0)));
    EXPECT_EQ(3, KezTileIndex(main->GetValue(2, 0)));
    EXPECT_EQ(KEZ_TILE_EMPTY, main->GetValue(4, 0)); // outside the map
    EXPECT_EQ(KEZ_TILE_EMPTY, main->GetValue(-1, 0));
    EXPECT_EQ(0x00FF0000u, world->GetPlane(0)->GetFillColor());

    // Image-set names split at every byte below '0' except the terminator.
    EXPECT_STREQ("GAME_ROCKS", main->GetImageSetName(0));
    EXPECT_STREQ("GAME_TREES", main->GetImageSetName(1));
    EXPECT_STREQ("GAME_SKY", main->GetImageSetName(2));
    EXPECT_STREQ("", main->GetImageSetName(3));

    // The attribute map answers through the main plane: cell (3, 0) uses map 0.
    ASSERT_EQ(1, world->GetNumTrops());
    EXPECT_EQ(TROP_SOLID, world->GetTropAttribFromCoord(96 + 8, 8));
    EXPECT_EQ(TROP_OPEN, world->GetTropAttribFromCoord(96 + 7, 8));
    EXPECT_EQ(TROP_OPEN, world->GetTropAttribFromCoord(32 + 10, 8)); // a filled cell

    // Objects: the one at x = width and the one with an unknown logic are skipped; the others are
    // parked in the normal grid and known to the world map.
    CSuperObjMgr* objects = main->GetObjMgr();
    ASSERT_NE(nullptr, objects);
    EXPECT_EQ(2, objects->GetNormalGrid()->GetCount());
    EXPECT_EQ(0, kez.GetDynamicMgr()->GetNumDynamics());
    // The plane fits in one sector, whose list holds the newest record first.
    CDynamic* first = objects->GetFirstDynamic();
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("TREE", first->GetName());
    EXPECT_TRUE(first->IsFlagSet(DYNFLAG_WORLDCOORDS));
    EXPECT_EQ(7, first->GetZ());
    EXPECT_NE(nullptr, kez.GetDynamicMgr()->GetWorldDynamicFromBrand(first->GetBrand()));
    EXPECT_STREQ("ROCK", objects->GetNextDynamic()->GetName());
    EXPECT_EQ(nullptr, objects->GetNextDynamic());
    EXPECT_EQ(nullptr, objects->GetNextDynamic());

    // The start position: the main plane's, the background at half of it.
    EXPECT_EQ(60, main->GetPositionX());
    EXPECT_EQ(30, world->GetPlane(0)->GetPositionX());
    EXPECT_EQ(10, world->GetPlane(0)->GetPositionY());
}

TEST(WorldMgrTest, ObjectRecordFields)
{
    CWorldKez kez;
    Bytes rec;
    rec.m_b = worldtest::ObjectRecord(5, 30, 20, "BOX", "NOTHING");
    rec.Put32(40, DYNFLAG_BUMPS); // object flags
    rec.Put32(48, 123); // logic word 0
    rec.Put32(60, 77); // value word 3
    rec.Put32(76, 0); // move box (0, 5, 0, 9): absent
    rec.Put32(80, 5);
    rec.Put32(84, 0);
    rec.Put32(88, 9);
    rec.Put32(92, (uint32_t)-3); // hit box (-3, -3, 3, 3)
    rec.Put32(96, (uint32_t)-3);
    rec.Put32(100, 3);
    rec.Put32(104, 3);
    rec.Put32(204, 11); // logic words 1, 3, 2, 4
    rec.Put32(208, 33);
    rec.Put32(212, 22);
    rec.Put32(216, 44);
    rec.Put32(268, 128); // hit type
    rec.Put32(276, 4); // move resolution x
    PlaneSpec p;
    p.objects.push_back(rec.m_b);
    Bytes file = worldtest::World("W", { p });
    ASSERT_EQ(1, kez.World()->Load(file.m_b.data(), (unsigned long)file.Size()));
    CDynamic* o = kez.World()->GetMainPlane()->GetObjMgr()->GetFirstDynamic();
    ASSERT_NE(nullptr, o);
    EXPECT_TRUE(o->IsFlagSet(DYNFLAG_BUMPS));
    EXPECT_EQ(123, o->GetLogic()->m_nUser[0]);
    EXPECT_EQ(11, o->GetLogic()->m_nUser[1]);
    EXPECT_EQ(22, o->GetLogic()->m_nUser[2]);
    EXPECT_EQ(33, o->GetLogic()->m_nUser[3]);
    EXPECT_EQ(44, o->GetLogic()->m_nUser[4]);
    EXPECT_EQ(77, o->GetValue(2));
    EXPECT_FALSE(o->HasMoveBox());
    EXPECT_EQ(-3, o->GetHitBox().left);
    EXPECT_EQ(KEZ_NO_RECT, o->GetAttackBox().left);
    EXPECT_EQ(128u, o->GetHitType());
    EXPECT_EQ(4, o->GetMoveResX());
    EXPECT_EQ(10, o->GetMoveResY());
}

TEST(WorldMgrTest, DamagedFilesAreRefused)
{
    Bytes good = ThreePlanes();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        { "header size 1525", 0, 1525 },
        { "plane headers past the end", 736, 0xFFFFFF00u },
        { "more planes than are there", 732, 40 },
        { "tile map past the end", 1524 + 160 + 132, 0xFFFFFFF0u },
        { "tile count past the end", 1524 + 160 + 96, 100000 },
        { "no tiles", 1524 + 160 + 100, 0 },
        { "tile width 0", 1524 + 160 + 88, 0 },
        { "plane header size", 1524 + 160, 161 },
        { "attribute block past the end", 740, 0xFFFFFFF0u },
    };
    for (const Case& c : cases) {
        CWorldKez kez;
        Bytes bad = good;
        bad.Put32(c.at, c.value);
        EXPECT_EQ(0, kez.World()->Load(bad.m_b.data(), (unsigned long)bad.Size())) << c.what;
    }
    // An attribute record of kind 1 fails the block.
    CWorldKez kez;
    Bytes kind1 = good;
    KEZ_WORLD_FILE_HDR_struct h;
    ASSERT_EQ(1, WorldFile_ReadHeader(good.m_b.data(), (unsigned long)good.Size(), &h));
    kind1.Put32(h.dwTropOffset + 32, 1);
    EXPECT_EQ(-1, kez.World()->AddTrops(kind1.m_b.data(), (unsigned long)kind1.Size(), h.dwTropOffset));
    EXPECT_EQ(0, kez.World()->Load(kind1.m_b.data(), (unsigned long)kind1.Size()));
    // A world cut short anywhere loads nothing out of bounds (the sanitizers watch every read).
    for (size_t n = 0; n < good.Size(); n += 97) {
        CWorldKez k;
        k.World()->Load(good.m_b.data(), (unsigned long)n);
    }
}

TEST(WorldMgrTest, CompressedWorlds)
{
    Bytes plain = ThreePlanes();
    for (long delta : { 0L, -1L, 1L }) {
        CWorldKez kez;
        Bytes z = worldtest::Compressed(plain, delta);
        EXPECT_EQ(delta == 0 ? 1 : 0, kez.World()->Load(z.m_b.data(), (unsigned long)z.Size())) << delta;
        if (delta == 0) {
            EXPECT_EQ(3, kez.World()->GetNumPlanes());
            EXPECT_TRUE(kez.World()->IsFlagSet(WORLDFLAG_COMPRESSED));
        }
    }
}

TEST(WorldMgrTest, FromAFileAndItsHeader)
{
    std::string dir = lextest::MakeTempDir("lexworld");
    std::string path = dir + "/forest.kzw";
    Bytes file = ThreePlanes();
    ASSERT_TRUE(lextest::WriteFile(path, file.m_b.data(), file.Size()));
    KEZ_WORLD_FILE_HDR_struct h;
    EXPECT_EQ(1, CWorldMgr::GetWorldHeader(path.c_str(), &h));
    char name[8];
    EXPECT_EQ(1, CWorldMgr::GetWorldName(path.c_str(), name, sizeof(name)));
    EXPECT_STREQ("FOREST", name);
    CWorldKez kez;
    tagRECT view { 0, 0, 639, 479 };
    EXPECT_EQ(1, kez.World()->Init(path.c_str(), &view));
    EXPECT_EQ(3, kez.World()->GetNumPlanes());
    std::string missing = dir + "/none.kzw";
    EXPECT_EQ(0, kez.World()->Init(missing.c_str(), &view));
    EXPECT_FALSE(kez.World()->IsValid()); // a failed file Init terminates
    EXPECT_EQ(0, CWorldMgr::GetWorldHeader(missing.c_str(), &h));

    // The same file as an item of a folder read as an archive.
    CRezMgr rez;
    ASSERT_EQ(1, rez.Open(dir.c_str(), 1, 0));
    CRezItm* item = rez.GetRezFromDosPath("forest.kzw");
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(1, kez.World()->Init(item, &view));
    EXPECT_EQ(3, kez.World()->GetNumPlanes());
    EXPECT_EQ(639, kez.World()->GetViewRect().right);
    EXPECT_FALSE(item->IsLoaded());
    rez.Close();
    lextest::RemoveTree(dir);
}

TEST(WorldMgrTest, PlaneListOperations)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    CPlane* a = world->AddPlane(4, 4, 32, 32, 100, 100, "A");
    CPlane* b = world->AddPlane(4, 4, 32, 32, 100, 100, "B");
    CPlane* c = world->AddPlane(4, 4, 32, 32, 100, 100, "C");
    ASSERT_TRUE(a && b && c);
    world->SetMainPlane(1);
    EXPECT_TRUE(b->IsMain());
    EXPECT_EQ(1, world->ReorderPlane(2, 2));
    EXPECT_EQ(0, world->ReorderPlane(0, 3));
    EXPECT_EQ(0, world->ReorderPlane(-1, 0));
    EXPECT_EQ(1, world->ReorderPlane(1, 0)); // the main plane moves: its index follows
    EXPECT_EQ(b, world->GetPlane(0));
    EXPECT_EQ(0, world->GetMainPlaneIndex());
    EXPECT_EQ(1, world->ReorderPlane(2, 0)); // another plane moves in front of it
    EXPECT_EQ(1, world->GetMainPlaneIndex());
    EXPECT_EQ(b, world->GetPlane(world->GetMainPlaneIndex()));
    // Order now C, B, A. Removing the main plane makes the last plane main.
    EXPECT_EQ(1, world->RemovePlane(1));
    EXPECT_EQ(a, world->GetMainPlane());
    EXPECT_EQ(1, world->GetMainPlaneIndex());
    EXPECT_TRUE(a->IsMain());
    EXPECT_EQ(1, world->RemovePlane(0));
    EXPECT_EQ(0, world->GetMainPlaneIndex());
    EXPECT_EQ(0, world->RemovePlane(5));
    EXPECT_EQ(1, world->RemovePlane(0));
    EXPECT_EQ(nullptr, world->GetMainPlane());
    EXPECT_EQ(-1, world->GetMainPlaneIndex());
}

TEST(WorldMgrTest, ValidateMapTilesReportsMissingImageSets)
{
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    CPlane* p = world->AddPlane(2, 1, 32, 32, 100, 100, "ROCKS");
    p->SetValue(0, 0, KEZ_TILE_FILL);
    char report[200] = "old";
    EXPECT_EQ(1, world->ValidateMapTiles(report, sizeof(report)));
    EXPECT_STREQ("", report);
    p->SetValue(1, 0, KezTileValue(2, 5));
    EXPECT_EQ(0, world->ValidateMapTiles(report, sizeof(report)));
    EXPECT_STREQ("Plane ROCKS: Bad map image set value (2) at 1,0\n", report);
    char tiny[10];
    EXPECT_EQ(0, world->ValidateMapTiles(tiny, sizeof(tiny)));
    EXPECT_EQ(9u, strlen(tiny));
}

} // namespace
