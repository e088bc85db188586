// An engine with logic, object and world managers but no display, and a world built pixel by
// pixel for the movement tests: one main plane of 1 x 1 tiles whose attribute map index is the
// attribute itself.
#pragma once
#include <memory>

#include "../KezTestSupport.h"
#include "WorldFixture.h"
#include "engine/Sprite.h"
#include "engine/world/Plane.h"
#include "engine/world/Trop.h"
#include "engine/world/WorldMgr.h"

class CWorldKez : public CObjectsOnlyKez {
public:
    CWorldKez()
    {
        m_pWorldMgr = new CWorldMgr(this, 0, 0);
        m_pWorldMgr->Init(1024, 768);
        m_pLogicMgr->AddLogic(&CWorldKez::Nothing, "NOTHING", 0);
    }
    CWorldMgr* World() { return m_pWorldMgr; }
    static int Nothing(CDynamic*) { return 1; }

    // A main plane of width x height pixels, all open, with attribute maps 0 to 4 that answer
    // their own index everywhere.
    CPlane* PixelWorld(int width, int height)
    {
        CPlane* plane = m_pWorldMgr->AddPlane(width, height, 1, 1, 100, 100, "MAIN");
        m_pWorldMgr->SetMainPlane(m_pWorldMgr->GetNumPlanes() - 1);
        worldtest::Bytes block;
        block.Pad(KEZ_TROP_HDR_SIZE);
        block.Put32(8, 5);
        for (int a = 0; a <= 4; ++a)
            worldtest::AppendTrop(&block, 1, 1, a, a, tagRECT { 0, 0, 0, 0 });
        m_pWorldMgr->AddTrops(block.m_b.data(), (unsigned long)block.Size(), 0);
        return plane;
    }
    // Fills the rectangle (inclusive) with an attribute.
    void Paint(int left, int top, int right, int bottom, int attribute)
    {
        CPlane* plane = m_pWorldMgr->GetMainPlane();
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                plane->SetValue(x, y, attribute == TROP_OPEN ? KEZ_TILE_EMPTY : KezTileValue(0, attribute));
    }
    // A sprite with a move box, not handed to the object manager.
    std::unique_ptr<CSprite> Mover(int x, int y, int state, tagRECT box)
    {
        std::unique_ptr<CSprite> s(new CSprite(this, 1, 0));
        s->Init(x, y, 0, m_pLogicMgr->GetLogic("NOTHING"));
        s->SetMoveBox(box);
        s->SetMoveState(state);
        return s;
    }
};
