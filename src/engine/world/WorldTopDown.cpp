// Top-down movement (world flag 0x4): objects walk against solid tiles and platforms in the four
// directions and bump into one another.
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/world/Trop.h"
#include "engine/world/WorldMgr.h"
#include "engine/world/WorldProbe.h"

namespace {

// Edges are inclusive, so boxes that share just one row or column of points overlap.
bool BoxesOverlap(const tagRECT& a, int ax, int ay, const tagRECT& b, int bx, int by)
{
    return ax + a.left <= bx + b.right && bx + b.left <= ax + a.right && ay + a.top <= by + b.bottom
        && by + b.top <= ay + a.bottom;
}

// Platforms are walls here, unlike in the side view, where they only carry objects from above.
bool Blocks(int attribute)
{
    return attribute == TROP_SOLID || attribute == TROP_PLATFORM;
}

} // namespace

// Opens platforms to objects with DYNFLAG_CROSSATTR2 and to no others. The clear-line searches
// below read the map directly, so they do not make this exception.
int CWorldMgr::TopDownAttrib(CDynamic* object, int x, int y) const
{
    int a = GetTropAttribFromCoord(x, y);
    if (a == TROP_PLATFORM && object->IsFlagSet(DYNFLAG_CROSSATTR2))
        return TROP_OPEN;
    return a;
}

// Unlike the side view, this handles only two walking states and the free one; in other states the
// object stays put and the result is 0, without even MOVE_UNMOVED.
DWORD CWorldMgr::TopDown_MoveObjectEx(CDynamic* object, int x, int y, unsigned long)
{
    if (!object)
        return 0;
    const int oldX = object->GetX(), oldY = object->GetY();
    DWORD result = 0;
    switch (object->GetMoveState()) {
    case MOVESTATE_WALK:
    case MOVESTATE_WALK2:
        result = TopDown_MoveWalkingObject(object, x, y);
        break;
    case MOVESTATE_FREE:
        object->SetX(x);
        object->SetY(y);
        break;
    default:
        return 0;
    }
    // Blocks in all four directions carry MOVE_BLOCKED, so one test is enough. A bump alone does
    // not count as stopped, though it may still leave the object unmoved.
    if (result & MOVE_BLOCKED)
        result |= MOVE_STOPPED;
    if (object->IsFlagSet(DYNFLAG_ONATTR4))
        result |= MOVE_ON_SPECIAL;
    if (object->IsFlagSet(DYNFLAG_ONELEVATOR))
        result |= MOVE_ON_ELEVATOR;
    if (object->GetX() == oldX && object->GetY() == oldY)
        result |= MOVE_UNMOVED;
    return result;
}

// The axes are settled one after the other, so an object blocked on one can slide along the wall
// on the other. The x step is probed at the requested y, the y step at the x already corrected.
// The stored position serves as the old one until both are done.
DWORD CWorldMgr::TopDown_MoveWalkingObject(CDynamic* object, int x, int y)
{
    DWORD result = 0;
    if (x > object->GetX())
        result |= TopDown_MoveObjectEast(object, x, y, &x);
    else if (x < object->GetX())
        result |= TopDown_MoveObjectWest(object, x, y, &x);
    if (y > object->GetY())
        result |= TopDown_MoveObjectSouth(object, x, y, &y);
    else if (y < object->GetY())
        result |= TopDown_MoveObjectNorth(object, x, y, &y);
    object->SetX(x);
    object->SetY(y);
    return result;
}

// Each direction probes the leading edge of the box at the new position. A blocked probe pulls the
// candidate back to the last clear line before the wall; of several, the one nearest the object
// wins, so no probe lets the box into a wall another probe found.

DWORD CWorldMgr::TopDown_MoveObjectEast(CDynamic* object, int x, int y, int* resultX)
{
    const tagRECT box = WorldProbe_Box(object);
    const int column = x + box.right;
    DWORD result = 0;
    int candidate = x;
    bool stuck = WorldProbe_Walk(y + box.top, y + box.bottom, object->GetMoveResY(), [&](int row) {
        if (!Blocks(TopDownAttrib(object, column, row)))
            return false;
        result |= MOVE_BLOCKED | MOVE_BLOCKED_EAST;
        // With the object at 100, a right edge of 10 and a request for 108, column 118 is probed.
        // If the wall starts at 115, the search finds column 114 open and the candidate becomes
        // 104.
        int clear = TopDown_FindClearWestX(object, column, row);
        if (clear < candidate)
            candidate = clear;
        // Back at the old X no other probe can pull the box further, so the walk ends early.
        return candidate == object->GetX();
    });
    if (stuck) {
        *resultX = object->GetX();
        return result;
    }
    // Bumping is tested at the position the walls allow. A bump gives up the whole movement on
    // this axis, and any blocked flags are kept beside the bump flags.
    if (TopDown_IsBumping(object, candidate, y)) {
        *resultX = object->GetX();
        return result | MOVE_BUMPED | MOVE_BUMP_EAST;
    }
    *resultX = candidate;
    return result;
}

DWORD CWorldMgr::TopDown_MoveObjectWest(CDynamic* object, int x, int y, int* resultX)
{
    const tagRECT box = WorldProbe_Box(object);
    const int column = x + box.left;
    DWORD result = 0;
    int candidate = x;
    bool stuck = WorldProbe_Walk(y + box.top, y + box.bottom, object->GetMoveResY(), [&](int row) {
        if (!Blocks(TopDownAttrib(object, column, row)))
            return false;
        result |= MOVE_BLOCKED | MOVE_BLOCKED_WEST;
        int clear = TopDown_FindClearEastX(object, column, row);
        // Moving west, the larger x is nearer to the object, so the comparison is reversed. With a
        // left edge of -10, a move from 100 to 92 against a wall ending at column 85 finds 86 open
        // and gives 96.
        if (clear > candidate)
            candidate = clear;
        return candidate == object->GetX();
    });
    if (stuck) {
        *resultX = object->GetX();
        return result;
    }
    if (TopDown_IsBumping(object, candidate, y)) {
        *resultX = object->GetX();
        return result | MOVE_BUMPED | MOVE_BUMP_WEST;
    }
    *resultX = candidate;
    return result;
}

DWORD CWorldMgr::TopDown_MoveObjectSouth(CDynamic* object, int x, int y, int* resultY)
{
    const tagRECT box = WorldProbe_Box(object);
    const int row = y + box.bottom;
    DWORD result = 0;
    int candidate = y;
    bool stuck = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(), [&](int column) {
        if (!Blocks(TopDownAttrib(object, column, row)))
            return false;
        // Vertical blocks use the side view's up and down flags, while bumps have flags for north
        // and south.
        result |= MOVE_BLOCKED | MOVE_BLOCKED_DOWN;
        int clear = TopDown_FindClearNorthY(object, column, row);
        if (clear < candidate)
            candidate = clear;
        return candidate == object->GetY();
    });
    if (stuck) {
        *resultY = object->GetY();
        return result;
    }
    // x is the corrected one from the horizontal step, though it is not yet stored in the object.
    if (TopDown_IsBumping(object, x, candidate)) {
        *resultY = object->GetY();
        return result | MOVE_BUMPED | MOVE_BUMP_SOUTH;
    }
    *resultY = candidate;
    return result;
}

DWORD CWorldMgr::TopDown_MoveObjectNorth(CDynamic* object, int x, int y, int* resultY)
{
    const tagRECT box = WorldProbe_Box(object);
    const int row = y + box.top;
    DWORD result = 0;
    int candidate = y;
    bool stuck = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(), [&](int column) {
        if (!Blocks(TopDownAttrib(object, column, row)))
            return false;
        result |= MOVE_BLOCKED | MOVE_BLOCKED_UP;
        int clear = TopDown_FindClearSouthY(object, column, row);
        // As in the west, the larger value is the shorter move, so it wins.
        if (clear > candidate)
            candidate = clear;
        return candidate == object->GetY();
    });
    if (stuck) {
        *resultY = object->GetY();
        return result;
    }
    if (TopDown_IsBumping(object, x, candidate)) {
        *resultY = object->GetY();
        return result | MOVE_BUMPED | MOVE_BUMP_NORTH;
    }
    *resultY = candidate;
    return result;
}

// Walks back from the blocked column towards the object's leading edge, without testing that edge
// itself. The first open column becomes the new place of the edge; if there is none, the old X
// tells the caller that there is no room to move.
int CWorldMgr::TopDown_FindClearWestX(CDynamic* object, int px, int py)
{
    const tagRECT box = WorldProbe_Box(object);
    for (int q = px - 1; q > object->GetX() + box.right; --q) {
        if (GetTropAttribFromCoord(q, py) == TROP_OPEN)
            return q - box.right;
    }
    return object->GetX();
}

int CWorldMgr::TopDown_FindClearEastX(CDynamic* object, int px, int py)
{
    const tagRECT box = WorldProbe_Box(object);
    for (int q = px + 1; q < object->GetX() + box.left; ++q) {
        if (GetTropAttribFromCoord(q, py) == TROP_OPEN)
            return q - box.left;
    }
    return object->GetX();
}

// Must return either the old Y or a value beyond it in the direction of travel, because the caller
// takes equality with the old Y as stuck.
int CWorldMgr::TopDown_FindClearNorthY(CDynamic* object, int px, int py)
{
    const tagRECT box = WorldProbe_Box(object);
    for (int q = py - 1; q > object->GetY() + box.bottom; --q) {
        if (GetTropAttribFromCoord(px, q) == TROP_OPEN)
            return q - box.bottom;
    }
    return object->GetY();
}

int CWorldMgr::TopDown_FindClearSouthY(CDynamic* object, int px, int py)
{
    const tagRECT box = WorldProbe_Box(object);
    for (int q = py + 1; q < object->GetY() + box.top; ++q) {
        if (GetTropAttribFromCoord(px, q) == TROP_OPEN)
            return q - box.top;
    }
    return object->GetY();
}

// Both objects need DYNFLAG_BUMPS, but the type mask is checked one way only: the mover's mask
// against the other's hit type.
bool CWorldMgr::TopDown_IsBumping(CDynamic* object, int x, int y)
{
    CDynamicMgr* dynamics = m_pKez ? m_pKez->GetDynamicMgr() : nullptr;
    if (!object->IsFlagSet(DYNFLAG_BUMPS) || !dynamics)
        return false;
    CObList* list = dynamics->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* other = static_cast<CDynamic*>(list->GetNext(pos));
        if (other == object || !other->IsFlagSet(DYNFLAG_BUMPS)
            || !(other->GetHitType() & object->GetBumpTypeFlags())
            || !TopDown_IsBumpIntersecting(object, other, x, y))
            continue;
        // The mover decides first. If its DoBump declines, the other object is not told and the
        // search goes on; the first accepted bump ends it, so a step has at most one per axis.
        if (object->DoBump(other)) {
            other->DoBump(object);
            return true;
        }
    }
    return false;
}

bool TopDown_IsBumpIntersecting(CDynamic* a, CDynamic* b, int x, int y)
{
    if (!a || !b || !a->HasMoveBox() || !b->HasMoveBox())
        return false;
    // Objects that already overlap do not bump, so two that ended up inside each other can still
    // walk apart.
    if (BoxesOverlap(a->GetMoveBox(), a->GetX(), a->GetY(), b->GetMoveBox(), b->GetX(), b->GetY()))
        return false;
    // Only the first box is placed at the candidate position; the second is taken where it stands.
    return BoxesOverlap(a->GetMoveBox(), x, y, b->GetMoveBox(), b->GetX(), b->GetY());
}
