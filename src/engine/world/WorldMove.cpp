// Side-view movement: objects walk on solid ground and platforms, fall, jump and bump their heads,
// climb ladders and ride elevators, against the attribute maps of the main plane.
#include <cstdlib>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/world/Trop.h"
#include "engine/world/WorldMgr.h"
#include "engine/world/WorldProbe.h"

namespace {

// Ground is whatever carries an object from above. The sideways and head tests look for TROP_SOLID
// alone, so a platform holds an object up but does not stop it from the side or from below.
bool IsGround(int attribute)
{
    return attribute == TROP_SOLID || attribute == TROP_PLATFORM;
}

// Takes a long long because the difference of two int coordinates can overflow an int. The cast is
// reached only once the value lies between lo and hi.
int Clamp(long long v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : (int)v);
}

// KEZ_NO_RECT in the left edge alone marks a rectangle as absent.
bool HasBox(const tagRECT& rc)
{
    return rc.left != KEZ_NO_RECT;
}

// Both ends are inclusive: spans 0 to 10 and 10 to 20 share column 10 and so overlap.
bool OverlapX(int aLeft, int aRight, int bLeft, int bRight)
{
    return aLeft <= bRight && bLeft <= aRight;
}

} // namespace

// Splits a long move into steps of at most m_nMaxStepX by m_nMaxStepY. The wall probes look only
// at the column the box would reach, so a longer stride could pass a thin wall unseen. Both limits
// must be above zero, as they are divisors below.
DWORD CWorldMgr::MoveObject(CDynamic* object, int x, int y, unsigned long flags)
{
    if (!object)
        return 0;
    long long dx = (long long)x - object->GetX(), dy = (long long)y - object->GetY();
    // Elevator riders and free objects go through in one call whatever the distance.
    if ((llabs(dx) <= m_nMaxStepX && llabs(dy) <= m_nMaxStepY) || object->IsFlagSet(DYNFLAG_ONELEVATOR)
        || object->GetMoveState() == MOVESTATE_FREE)
        return MoveObjectEx(object, x, y, flags);
    // As many steps as the distance needs; a step that the maps push elsewhere cannot make the walk
    // run on for ever.
    long long steps
        = (llabs(dx) + m_nMaxStepX - 1) / m_nMaxStepX + (llabs(dy) + m_nMaxStepY - 1) / m_nMaxStepY + 1;
    // Each step overwrites this, so the caller gets the flags of the last step only.
    DWORD result = 0;
    // With both limits at 8, a move from 0, 0 to 20, 5 is allowed 3 + 1 + 1 = 5 steps. Unhindered,
    // x goes 8, 16, 20 and the target check ends the loop after the third.
    for (; steps > 0; --steps) {
        int state = object->GetMoveState();
        // Measured afresh from where the object now stands, so a correction made by one step is
        // taken into account by the next.
        int sx = object->GetX() + Clamp((long long)x - object->GetX(), -m_nMaxStepX, m_nMaxStepX);
        int sy = object->GetY() + Clamp((long long)y - object->GetY(), -m_nMaxStepY, m_nMaxStepY);
        result = MoveObjectEx(object, sx, sy, flags);
        // A change of state, such as a landing or a ladder grab, drops the rest of the distance,
        // since another handler would take over from here.
        if (object->GetMoveState() != state || (result & (MOVE_STOPPED | MOVE_UNMOVED))
            || (object->GetX() == x && object->GetY() == y))
            break;
    }
    return result;
}

// Runs one step through the handler for the object's state. Handlers return sideways blocks as
// flags but show head bumps and landings only by the state they leave behind, which is turned into
// flags here. A state without a case neither moves the object nor reports anything.
DWORD CWorldMgr::MoveObjectEx(CDynamic* object, int x, int y, unsigned long flags)
{
    if (!object)
        return 0;
    if (IsFlagSet(WORLDFLAG_TOPDOWN))
        return TopDown_MoveObjectEx(object, x, y, flags);
    const int oldX = object->GetX(), oldY = object->GetY();
    DWORD result = 0;
    switch (object->GetMoveState()) {
    case MOVESTATE_WALK:
    case MOVESTATE_WALK2:
    case MOVESTATE_WALK5:
        result = MoveWalkingObject(object, x, y, flags);
        break;
    case MOVESTATE_JUMP:
        result = MoveJumpingObject(object, x, y, flags);
        if (object->GetMoveState() == MOVESTATE_FALL)
            result |= MOVE_BLOCKED_UP;
        break;
    case MOVESTATE_FALL:
        result = MoveFallingObject(object, x, y, flags);
        if (object->GetMoveState() == MOVESTATE_WALK)
            result |= MOVE_BLOCKED_DOWN;
        break;
    case MOVESTATE_CLIMB:
        result = MoveClimbingObject(object, x, y, flags);
        break;
    case MOVESTATE_FREE:
        object->SetX(x);
        object->SetY(y);
        break;
    case MOVESTATE_AIR:
        // Level moves count as falling, so an object in this state can land without any change in
        // y.
        if (y < oldY) {
            result = MoveJumpingObject(object, x, y, flags);
            if (object->GetMoveState() == MOVESTATE_FALL) {
                // The head check has set FALL; restoring AIR keeps the object in its own mode, and
                // the flag alone tells of the bump. A landing below does keep its WALK.
                object->SetMoveState(MOVESTATE_AIR);
                result |= MOVE_BLOCKED_UP;
            }
        } else {
            result = MoveFallingObject(object, x, y, flags);
            if (object->GetMoveState() == MOVESTATE_WALK)
                result |= MOVE_BLOCKED_DOWN;
        }
        break;
    default:
        return 0;
    }
    // MOVE_STOPPED also ends the loop in MoveObject, so no further step is tried after a block,
    // bump or landing.
    if (result & (MOVE_BLOCKED | MOVE_BLOCKED_UP | MOVE_BLOCKED_DOWN))
        result |= MOVE_STOPPED;
    if (object->IsFlagSet(DYNFLAG_ONATTR4))
        result |= MOVE_ON_SPECIAL;
    if (object->IsFlagSet(DYNFLAG_ONELEVATOR))
        result |= MOVE_ON_ELEVATOR;
    if (object->GetX() == oldX && object->GetY() == oldY)
        result |= MOVE_UNMOVED;
    return result;
}

// x is both request and answer, and comes back as the old X when a wall blocks. The edge is probed
// at the target y, and a purely vertical move is not probed at all.
DWORD CWorldMgr::HorizontalStep(CDynamic* object, int* x, int y, unsigned long flags)
{
    if (*x > object->GetX())
        return MoveObjectRight(object, *x, y, x, flags);
    if (*x < object->GetX())
        return MoveObjectLeft(object, *x, y, x, flags);
    return 0;
}

// A blocked object keeps its old X instead of closing the gap. At X 100 with a right edge of 10, a
// request for 108 probes column 118; if that is solid the object stays at 100, even with free
// columns before the wall.
DWORD CWorldMgr::MoveObjectRight(CDynamic* object, int x, int y, int* newX, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    const int column = x + box.right;
    bool blocked = WorldProbe_Walk(y + box.top, y + box.bottom, object->GetMoveResY(),
        [&](int row) { return GetTropAttribFromCoord(column, row) == TROP_SOLID; });
    *newX = blocked ? object->GetX() : x;
    return blocked ? (MOVE_BLOCKED | MOVE_BLOCKED_EAST) : 0;
}

DWORD CWorldMgr::MoveObjectLeft(CDynamic* object, int x, int y, int* newX, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    const int column = x + box.left;
    bool blocked = WorldProbe_Walk(y + box.top, y + box.bottom, object->GetMoveResY(),
        [&](int row) { return GetTropAttribFromCoord(column, row) == TROP_SOLID; });
    *newX = blocked ? object->GetX() : x;
    return blocked ? (MOVE_BLOCKED | MOVE_BLOCKED_WEST) : 0;
}

// Settles x, then the head, and only then looks for a ladder, elevator or ground at the corrected
// position. The helpers read the stored position as the old one, so SetX and SetY must come last.
DWORD CWorldMgr::MoveWalkingObject(CDynamic* object, int x, int y, unsigned long flags)
{
    DWORD result = HorizontalStep(object, &x, y, flags);
    if (y < object->GetY())
        y = CheckUpwardsObjectHead(object, x, y, flags);
    int ladderX = x;
    // With MOVEFLAG_GRABLADDER set only the upward test is made; MOVEFLAG_CLIMBDOWN counts only
    // without it, even if the upward test fails.
    if ((flags & MOVEFLAG_GRABLADDER)
            ? CanObjectClimbUp(object, x, y, &ladderX, flags)
            : ((flags & MOVEFLAG_CLIMBDOWN) && CanObjectClimbDown(object, x, y, &ladderX, flags))) {
        object->SetMoveState(MOVESTATE_CLIMB);
        if (flags & MOVEFLAG_CENTREONLADDER)
            x = ladderX;
    } else if (object->IsFlagSet(DYNFLAG_ONELEVATOR)) {
        // For a rider this replaces the ground check. The test also fails without
        // MOVEFLAG_ELEVATORS, so a rider moved without that flag starts to fall.
        if (!IsObjectOnElevator(object, object->GetElevator(), x, y, flags))
            object->SetMoveState(MOVESTATE_FALL);
    } else {
        // y comes back unchanged; the call matters for the FALL state it sets when nothing
        // supports the object.
        y = CheckObjectGround(object, x, y, flags);
    }
    object->SetX(x);
    object->SetY(y);
    return result;
}

DWORD CWorldMgr::MoveJumpingObject(CDynamic* object, int x, int y, unsigned long flags)
{
    DWORD result = HorizontalStep(object, &x, y, flags);
    y = CheckUpwardsObjectHead(object, x, y, flags);
    int ladderX = x;
    // Tested after the head check, so a grab replaces the FALL that a bump has set, and
    // MoveObjectEx then reports no MOVE_BLOCKED_UP.
    if ((flags & MOVEFLAG_GRABLADDER) && CanObjectClimbUp(object, x, y, &ladderX, flags)) {
        object->SetMoveState(MOVESTATE_CLIMB);
        if (flags & MOVEFLAG_CENTREONLADDER)
            x = ladderX;
    }
    object->SetX(x);
    object->SetY(y);
    return result;
}

DWORD CWorldMgr::MoveFallingObject(CDynamic* object, int x, int y, unsigned long flags)
{
    const int requestedX = x;
    DWORD result = HorizontalStep(object, &x, y, flags);
    if (flags & MOVEFLAG_ELEVATORS)
        IsFallingObjectOnElevator(object, x, y, &y, flags);
    // An elevator that caught the object has already set WALK and y, which a ground check could
    // overwrite.
    if (object->GetMoveState() != MOVESTATE_WALK)
        y = CheckDownwardsObjectGround(object, x, y, flags);
    int ladderX = x;
    // Tested at the landed height; a grab replaces WALK, so the ladder wins over the landing.
    if ((flags & MOVEFLAG_GRABLADDER) && CanObjectClimbUp(object, x, y, &ladderX, flags)) {
        object->SetMoveState(MOVESTATE_CLIMB);
        if (flags & MOVEFLAG_CENTREONLADDER)
            x = ladderX;
    }
    // A landing is what stopped the move, not the wall beside it.
    if (object->GetMoveState() == MOVESTATE_WALK && x != requestedX && (result & MOVE_BLOCKED))
        result &= ~(MOVE_BLOCKED | MOVE_BLOCKED_EAST | MOVE_BLOCKED_WEST);
    object->SetX(x);
    object->SetY(y);
    return result;
}

// The vertical part goes first here, so the sideways probe runs at the corrected height, for
// instance on the ladder top just reached. An unchanged y takes the upward branch.
DWORD CWorldMgr::MoveClimbingObject(CDynamic* object, int x, int y, unsigned long flags)
{
    if (y > object->GetY())
        y = MoveClimbingObjectDown(object, x, y, flags);
    else
        y = MoveClimbingObjectUp(object, x, y, flags);
    DWORD result = HorizontalStep(object, &x, y, flags);
    object->SetX(x);
    object->SetY(y);
    return result;
}

// While the state is CLIMB the ground check ignores ladder tops, so a climber is not stopped by
// them. Reaching ground gives WALK; having no ladder above the head or under the feet gives FALL.
int CWorldMgr::MoveClimbingObjectDown(CDynamic* object, int x, int y, unsigned long flags)
{
    int newY = CheckDownwardsObjectGround(object, x, y, flags);
    if (object->GetMoveState() != MOVESTATE_WALK && !CheckObjectClimb(object, x, newY))
        object->SetMoveState(MOVESTATE_FALL);
    return newY;
}

int CWorldMgr::MoveClimbingObjectUp(CDynamic* object, int x, int y, unsigned long flags)
{
    int newY = CheckUpwardsObjectHead(object, x, y, flags);
    if (CheckObjectClimb(object, x, newY))
        return newY;
    const tagRECT box = WorldProbe_Box(object);
    int top = 0;
    // Past the end of the ladder the object is set down on its top. With a bottom edge of 15, a
    // climb from 100 to 92 and a topmost ladder row of 112, y becomes 112 - 15 - 1 = 96, so the
    // feet are on row 111.
    if (FindLadderTop(x, object->GetY() + box.bottom + 1, newY + box.bottom + 1, &top) && newY < top) {
        object->SetMoveState(MOVESTATE_WALK);
        return top - box.bottom - 1;
    }
    return newY;
}

// One supporting column is enough, so an object stands on a ledge by its edge alone. Only the
// state can change, never the height.
int CWorldMgr::CheckObjectGround(CDynamic* object, int x, int y, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    const int feet = y + box.bottom;
    const bool climbing = object->GetMoveState() == MOVESTATE_CLIMB;
    bool supported = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(), [&](int column) {
        int below = GetTropAttribFromCoord(column, feet + 1);
        // Ground counts only where the feet row itself is clear of it, which means at its upper
        // surface.
        if (IsGround(below) && !IsGround(GetTropAttribFromCoord(column, feet)))
            return true;
        return !climbing && below == TROP_LADDER && IsLadderTop(column, feet + 1);
    });
    if (!supported)
        object->SetMoveState(MOVESTATE_FALL);
    return y;
}

int CWorldMgr::CheckDownwardsObjectGround(CDynamic* object, int x, int y, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    const int below = y + box.bottom + 1;
    // Only the column at x is tested here, not the full width of the box.
    if (GetTropAttribFromCoord(x, below) == TROP_SPECIAL)
        object->SetFlag(DYNFLAG_ONATTR4);
    const int oldY = object->GetY();
    int landed = y;
    bool found = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(), [&](int column) {
        int a = GetTropAttribFromCoord(column, below);
        int g = 0;
        // The leftmost probe that finds a landing decides the height. With a bottom edge of 15, a
        // fall from 100 to 108 tests row 124; if ground starts at row 120, the object lands at 104
        // with its feet on row 119.
        if (IsGround(a) && GetSupportGroundTop(object, column, below, &g)) {
            landed = g;
            return true;
        }
        // The search stops at the row under the old feet, so a ladder whose top was already at or
        // above that row does not catch the object.
        if (a == TROP_LADDER && object->GetMoveState() != MOVESTATE_CLIMB
            && FindLadderTop(column, below, below + oldY - y, &g)) {
            landed = g - box.bottom - 1;
            return true;
        }
        return false;
    });
    if (found)
        object->SetMoveState(MOVESTATE_WALK);
    return landed;
}

// Climbs from the tested row to the old feet row, looking for the first row that is not ground. If
// there is none, the feet were already inside the ground and it gives no landing, which lets an
// object drop out of a platform it is passing through.
bool CWorldMgr::GetSupportGroundTop(CDynamic* object, int x, int row, int* y)
{
    const tagRECT box = WorldProbe_Box(object);
    const int feet = object->GetY() + box.bottom;
    for (int r = row; r >= feet; --r) {
        if (!IsGround(GetTropAttribFromCoord(x, r))) {
            *y = r - box.bottom;
            return true;
        }
    }
    return false;
}

// A bump sets FALL whatever the state was, and callers rely on that to learn of it.
int CWorldMgr::CheckUpwardsObjectHead(CDynamic* object, int x, int y, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    const int above = y + box.top - 1;
    int bumped = y;
    bool hit = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(), [&](int column) {
        int h = 0;
        if (GetTropAttribFromCoord(column, above) == TROP_SOLID
            && GetHeadBumpBottom(object, column, above, &h)) {
            bumped = h;
            return true;
        }
        return false;
    });
    if (hit)
        object->SetMoveState(MOVESTATE_FALL);
    return bumped;
}

// Searches downwards from the tested row for the first one that is not solid and puts the head
// there. With a top edge of 0, a jump from 100 to 92 tests row 91; a ceiling ending at row 95
// gives y 96.
bool CWorldMgr::GetHeadBumpBottom(CDynamic* object, int x, int row, int* y)
{
    const tagRECT box = WorldProbe_Box(object);
    const int head = object->GetY() + box.top;
    for (int r = row; r <= head - 1; ++r) {
        if (GetTropAttribFromCoord(x, r) != TROP_SOLID) {
            *y = r - box.top;
            return true;
        }
    }
    return false;
}

int CWorldMgr::CheckObjectHead(CDynamic* object, int x, int y, unsigned long)
{
    const tagRECT box = WorldProbe_Box(object);
    bool solid = WorldProbe_Walk(x + box.left, x + box.right, object->GetMoveResX(),
        [&](int column) { return GetTropAttribFromCoord(column, y + box.top) == TROP_SOLID; });
    return solid ? object->GetY() : y;
}

bool CWorldMgr::IsLadderTop(int x, int y)
{
    return GetTropAttribFromCoord(x, y) == TROP_LADDER && GetTropAttribFromCoord(x, y - 1) != TROP_LADDER;
}

// Scans upwards from the row above from, up to and including to. Row from itself is not tested,
// yet it is the answer when the row above it is no ladder.
bool CWorldMgr::FindLadderTop(int x, int from, int to, int* top)
{
    if (to >= from)
        return false;
    for (int r = from - 1; r >= to; --r) {
        if (GetTropAttribFromCoord(x, r) != TROP_LADDER) {
            *top = r + 1;
            return true;
        }
    }
    return false;
}

// Looks in the single column x, just outside the box at head and feet; a ladder behind the middle
// alone does not hold the object.
bool CWorldMgr::CheckObjectClimb(CDynamic* object, int x, int y)
{
    const tagRECT box = WorldProbe_Box(object);
    return GetTropAttribFromCoord(x, y + box.top - 1) == TROP_LADDER
        || GetTropAttribFromCoord(x, y + box.bottom + 1) == TROP_LADDER;
}

namespace {

// The centre of the ladder tile at (x, y), or x when the cell has no map.
int LadderCentre(const CWorldMgr* world, int x, int y)
{
    // The halving drops the remainder: borders 32 and 63 give 47.
    int left = 0, right = 0;
    return world->GetTropLeftRightBorderFromCoord(x, y, &left, &right) ? (left + right) / 2 : x;
}

} // namespace

bool CWorldMgr::CanObjectClimbUp(CDynamic* object, int x, int y, int* ladderX, unsigned long flags)
{
    const int row = y + WorldProbe_Box(object).top - 1;
    if (GetTropAttribFromCoord(x, row) != TROP_LADDER)
        return false;
    *ladderX = (flags & MOVEFLAG_CENTREONLADDER) ? LadderCentre(this, x, row) : x;
    return true;
}

bool CWorldMgr::CanObjectClimbDown(CDynamic* object, int x, int y, int* ladderX, unsigned long flags)
{
    // Looks two rows under the feet. For an object standing on a ladder top that is the ladder's
    // second row, so a ladder one row deep is not enough.
    const int row = y + WorldProbe_Box(object).bottom + 2;
    if (GetTropAttribFromCoord(x, row) != TROP_LADDER)
        return false;
    *ladderX = (flags & MOVEFLAG_CENTREONLADDER) ? LadderCentre(this, x, row) : x;
    return true;
}

// The platform top must be exactly the row under the feet, at the candidate position. A gap of a
// single row already counts as having left.
bool CWorldMgr::IsObjectOnElevator(CDynamic* object, CDynamic* elevator, int x, int y, unsigned long flags)
{
    if (!elevator || !(flags & MOVEFLAG_ELEVATORS) || elevator->GetHitType() != KEZ_HITTYPE_ELEVATOR
        || !HasBox(elevator->GetHitBox()) || !object->HasMoveBox())
        return false;
    const tagRECT& box = object->GetMoveBox();
    const tagRECT& platform = elevator->GetHitBox();
    return OverlapX(x + box.left, x + box.right, elevator->GetX() + platform.left,
               elevator->GetX() + platform.right)
        && elevator->GetY() + platform.top == y + box.bottom + 1;
}

bool CWorldMgr::IsFallingObjectOnElevator(CDynamic* object, CDynamic* elevator, int x, int y, int* newY)
{
    if (!elevator || !HasBox(elevator->GetHitBox()) || !object->HasMoveBox() || y < object->GetY())
        return false;
    const tagRECT& box = object->GetMoveBox();
    const tagRECT& platform = elevator->GetHitBox();
    const int g = elevator->GetY() + platform.top;
    // Taking back an upward move gives the top before the elevator rose. With a top now at 118, a
    // delta of -4 and old feet on row 119, the earlier top of 122 was still below the feet, so the
    // elevator can catch the object.
    const int up = elevator->GetDeltaY() < 0 ? elevator->GetDeltaY() : 0;
    if (g - up < object->GetY() + box.bottom)
        return false;
    if (!OverlapX(
            x + box.left, x + box.right, elevator->GetX() + platform.left, elevator->GetX() + platform.right))
        return false;
    // A level move needs the platform directly under the feet; a falling one needs the feet to
    // reach at least the row above it. The answer may lie higher than the old y when the elevator
    // has risen past the feet.
    if (y == object->GetY() ? g != y + box.bottom + 1 : y + box.bottom < g - 1)
        return false;
    *newY = g - box.bottom - 1;
    return true;
}

// The first elevator in list order that catches the object wins. State, elevator and flag are set
// together, since the next walking step reads all three.
bool CWorldMgr::IsFallingObjectOnElevator(CDynamic* object, int x, int y, int* newY, unsigned long flags)
{
    CDynamicMgr* dynamics = m_pKez ? m_pKez->GetDynamicMgr() : nullptr;
    if (!(flags & MOVEFLAG_ELEVATORS) || !dynamics)
        return false;
    CObList* list = dynamics->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* other = static_cast<CDynamic*>(list->GetNext(pos));
        if (other == object || other->GetHitType() != KEZ_HITTYPE_ELEVATOR)
            continue;
        if (IsFallingObjectOnElevator(object, other, x, y, newY)) {
            object->SetMoveState(MOVESTATE_WALK);
            object->SetElevator(other);
            object->SetFlag(DYNFLAG_ONELEVATOR);
            return true;
        }
    }
    return false;
}
