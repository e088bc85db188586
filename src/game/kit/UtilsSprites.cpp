// The sprite helpers; see UtilsSprites.h.
#include "game/kit/UtilsSprites.h"

#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/PlayInput.h"
#include "game/kit/ShellGlobals.h"
#include "lib/funcs/QorFuncSimpProjectile.h"
#include "platform/win/Clock.h"

namespace {

// Arc and straight flights share this ID, so a call by ID with 201 reaches both kinds.
const DWORD kFlyingSpriteID = 201;
const int kFlipY = 768;
// The arc leaves its start this long after the sprite appears there.
const DWORD kFlightLead = 50;

// Guards the casts to CSprite in Collect: an object of another type in the manager's list must not
// be treated as a sprite.
bool IsSprite(CDynamic* object)
{
    int type = object->GetType();
    return type == KEZTYPE_SPRITE || type == KEZTYPE_MULTISPRITE || type == KEZTYPE_CUSTOMSPRITE;
}

// The sprites that pass the test, in Z order. The walk has its own cursor and is finished before
// anything acts on the sprites, so a logic run from here may walk the sprites itself or add some.
template <typename Test> std::vector<CSprite*> Collect(Test test)
{
    std::vector<CSprite*> found;
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    // Without a manager the result is empty, so the counts are 0 and the state setters do nothing.
    if (!mgr)
        return found;
    CObList* list = mgr->GetDynamics();
    // GetNext returns the current object and moves pos on in the same call, so pos already points
    // past the object being tested.
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        if (object && IsSprite(object) && test(static_cast<CSprite*>(object)))
            found.push_back(static_cast<CSprite*>(object));
    }
    return found;
}

auto WithID(DWORD id)
{
    // The ID is captured by value because the test outlives this function; a reference would
    // dangle.
    return [id](CSprite* sprite) { return sprite->GetID() == id; };
}

auto WithIDAndState(DWORD id, DWORD state)
{
    // The logic is tested before its state is read, so a sprite without logic matches no state at
    // all.
    return [id, state](CSprite* sprite) {
        return sprite->GetID() == id && sprite->GetLogic() && sprite->GetLogic()->GetState() == state;
    };
}

auto WithIDHavingLogic(DWORD id)
{
    // The callers that set or send a state use GetLogic() on the results without a check of their
    // own and rely on this test.
    return [id](CSprite* sprite) { return sprite->GetID() == id && sprite->GetLogic(); };
}

int RemoveAll(const std::vector<CSprite*>& sprites, bool purgeNow)
{
    // The purge runs once, after the loop, and the sprite pointers are not used again after it;
    // only their number is. The manager is not checked here, so callers must first make sure that
    // the engine is valid.
    for (CSprite* sprite : sprites)
        sprite->Remove();
    if (purgeNow)
        g_Kez.GetDynamicMgr()->RemoveAllFlagged();
    return (int)sprites.size();
}

// The arc of a flying sprite and the sprite at its start; null (and nothing kept) on failure.
CSprite* AddArcSprite(int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1,
    const char* imageSet, int frame, int command, int commandParam)
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    if (!mgr)
        return nullptr;
    auto* path = new CQorFuncSimpProjectileYFlip;
    // With t0 = 1000 and t1 = 1600 the path gets 1050 as its start and 600 as its duration. Until
    // the path is stored in the logic's slots it belongs to this function, so both failure exits
    // delete it.
    if (!path->Init_g(kFlipY, (int)(t0 + kFlightLead), x0, y0, x1, y1, (int)(t1 - t0), apexY, true, true)) {
        delete path;
        return nullptr;
    }
    int x = x0, y = y0;
    // The sprite is placed where the path puts it at t0, which is 50 before the arc's own start.
    path->GetPos((int)t0, x, y);
    CSprite* sprite = mgr->AddSprite(kFlyingSpriteID, x, y, z, "FlyingObjectLogic", 0);
    if (!sprite) {
        delete path;
        return nullptr;
    }
    // The logic frees the path in its last call; asked for here, so a sprite removed before its
    // first update frees it too.
    sprite->SetFlag(DYNFLAG_CALLONREMOVE);
    LogicSlots slots(sprite->GetLogic());
    // Stored as a pointer to the base class, so whoever reads the slot must take it back as that
    // type and not as the YFlip class.
    slots.m_pUserData = static_cast<CQorFuncSimpProjectile*>(path);
    slots.m_nParam1 = command;
    slots.m_nParam2 = commandParam;
    slots.m_dwTime1 = t0;
    slots.m_dwTime2 = t1;
    // An unknown image set is no failure: the sprite is still returned and flies without this
    // image.
    if (imageSet && g_Kez.GetImageMgr() && g_Kez.GetImageMgr()->GetImageSet(imageSet))
        sprite->SetImage(imageSet, frame);
    return sprite;
}

} // namespace

int Utils_GetNumSpritesWithID(DWORD id)
{
    return (int)Collect(WithID(id)).size();
}

int Utils_GetNumSpritesWithIDAndLogicState(DWORD id, DWORD state)
{
    return (int)Collect(WithIDAndState(id, state)).size();
}

bool Utils_ExistSpriteID(DWORD id)
{
    return Utils_GetNumSpritesWithID(id) > 0;
}

bool Utils_ExistSpriteIDRange(DWORD low, DWORD high)
{
    // Both ends belong to the range: 200 to 201 finds a flying sprite. A low above high finds
    // nothing.
    return !Collect([low, high](CSprite* sprite) {
        return sprite->GetID() >= low && sprite->GetID() <= high;
    }).empty();
}

bool Utils_ExistSpriteWithIDAndLogicState(DWORD id, DWORD state)
{
    return Utils_GetNumSpritesWithIDAndLogicState(id, state) > 0;
}

CSprite* Utils_GetSpriteWithIDAndLogicState(DWORD id, DWORD state)
{
    // Collect keeps the list's order, so among several matches the first in Z order is returned.
    std::vector<CSprite*> found = Collect(WithIDAndState(id, state));
    return found.empty() ? nullptr : found.front();
}

int Utils_RemoveSpriteID(DWORD id, bool purgeNow)
{
    // RemoveAll uses the manager unchecked when it purges, so this test has to come first here and
    // in the other removers.
    if (!g_Kez.IsValid())
        return 0;
    return RemoveAll(Collect(WithID(id)), purgeNow);
}

int Utils_RemoveSpritesWithIDAndLogicState(DWORD id, DWORD state, bool purgeNow)
{
    if (!g_Kez.IsValid())
        return 0;
    return RemoveAll(Collect(WithIDAndState(id, state)), purgeNow);
}

int Utils_RemoveSpritesWithIDAndNotLogicState(DWORD id, DWORD state, bool purgeNow)
{
    if (!g_Kez.IsValid())
        return 0;
    // A sprite without logic does not count as being in another state. It is left alone here, just
    // as in the removal by matching state.
    return RemoveAll(Collect([id, state](CSprite* sprite) {
        return sprite->GetID() == id && sprite->GetLogic() && sprite->GetLogic()->GetState() != state;
    }),
        purgeNow);
}

int Utils_RemoveSpriteBrand(DWORD brand, bool purgeNow)
{
    if (!g_Kez.IsValid())
        return 0;
    CSprite* sprite = g_Kez.GetDynamicMgr()->GetSpriteFromBrand(brand);
    if (!sprite)
        return 0;
    return RemoveAll({ sprite }, purgeNow);
}

int Utils_SetStateForSpriteID(DWORD id, DWORD state)
{
    // Only the state is stored; the logic function is not run here, unlike in
    // Utils_SendStateToSpriteID.
    std::vector<CSprite*> found = Collect(WithIDHavingLogic(id));
    for (CSprite* sprite : found)
        sprite->GetLogic()->SetState(state);
    return (int)found.size();
}

int Utils_SetStateForSpriteIDIfNotState(DWORD id, DWORD state, DWORD skipState)
{
    // Only skipState protects a sprite. With state 5 and skipState 7, a sprite already in 5 is set
    // again and counted, while one in 7 is left out.
    std::vector<CSprite*> found = Collect([id, skipState](CSprite* sprite) {
        return sprite->GetID() == id && sprite->GetLogic() && sprite->GetLogic()->GetState() != skipState;
    });
    for (CSprite* sprite : found)
        sprite->GetLogic()->SetState(state);
    return (int)found.size();
}

void Utils_SendStateToSprite(CSprite* sprite, DWORD state)
{
    CLogic* logic = sprite ? sprite->GetLogic() : nullptr;
    if (!logic)
        return;
    // The state is lent for a single call, like a message: a sprite in state 3 that is sent 9 runs
    // its function once with 9 and is back in 3 afterwards. A state the function sets for itself
    // during that call is overwritten.
    DWORD was = logic->GetState();
    logic->SetState(state);
    if (logic->GetFunction())
        logic->GetFunction()(sprite);
    // The logic is used again after its function has run, so that function must not destroy its
    // own sprite during the call.
    logic->SetState(was);
}

int Utils_SendStateToSpriteID(DWORD id, DWORD state)
{
    std::vector<CSprite*> found = Collect(WithIDHavingLogic(id));
    for (CSprite* sprite : found)
        Utils_SendStateToSprite(sprite, state);
    return (int)found.size();
}

void Utils_SendStateToSpriteBrand(DWORD brand, DWORD state)
{
    // A brand that finds no sprite needs no test here, since the call accepts null.
    if (CDynamicMgr* mgr = g_Kez.GetDynamicMgr())
        Utils_SendStateToSprite(mgr->GetSpriteFromBrand(brand), state);
}

void Utils_UpdateSpriteLogicFunction(CSprite* sprite)
{
    // Runs the logic once more in its current state, in addition to any update the engine makes.
    CLogic* logic = sprite ? sprite->GetLogic() : nullptr;
    if (logic && logic->GetFunction())
        logic->GetFunction()(sprite);
}

int Utils_UpdateSpriteLogicFunctionForID(DWORD id)
{
    // Collected by ID alone, so the result also counts sprites that have no logic and for which
    // nothing was run.
    std::vector<CSprite*> found = Collect(WithID(id));
    for (CSprite* sprite : found)
        Utils_UpdateSpriteLogicFunction(sprite);
    return (int)found.size();
}

CSprite* Utils_AddFlyingSprite(int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1,
    const char* imageSet, int frame, int command, int commandParam, bool framesForward, bool framesBackward,
    bool trail)
{
    CSprite* sprite = AddArcSprite(x0, y0, x1, y1, z, apexY, t0, t1, imageSet, frame, command, commandParam);
    if (!sprite)
        return nullptr;
    // AddArcSprite fills parameters 1 and 2 and the times; 3 to 5 are set by this form alone, not
    // by the alpha one.
    LogicSlots slots(sprite->GetLogic());
    slots.m_nParam3 = framesForward ? 1 : 0;
    slots.m_nParam4 = framesBackward ? 1 : 0;
    slots.m_nParam5 = trail ? 1 : 0;
    return sprite;
}

CSprite* Utils_AddFlyingAlphaSprite(int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1,
    const char* imageSet, int frame, BYTE alpha, int command, int commandParam)
{
    CSprite* sprite = AddArcSprite(x0, y0, x1, y1, z, apexY, t0, t1, imageSet, frame, command, commandParam);
    if (!sprite)
        return nullptr;
    // Set for every alpha value, 0 included, whereas the direct form below takes 0 to mean no
    // alpha drawing.
    sprite->SetDrawFlag(DRAWFLAG_ALPHA);
    sprite->SetAlphaValue(alpha);
    return sprite;
}

CSprite* Utils_AddDirectFlyingAlphaSprite(int x0, int y0, int x1, int y1, int z, DWORD t0, DWORD t1,
    const char* imageSet, int frame, BYTE alpha, bool animateFrames, int command, int commandParam)
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    CSprite* sprite
        = mgr ? mgr->AddSprite(kFlyingSpriteID, x0, y0, z, "DirectFlyingObjectLogic", 0) : nullptr;
    if (!sprite)
        return nullptr;
    // A straight flight has no path object, so there is nothing to free and no call on removal is
    // asked for. The end points go straight into the slots.
    LogicSlots slots(sprite->GetLogic());
    slots.m_nParam1 = command;
    slots.m_nParam2 = commandParam;
    slots.m_dwTime1 = t0;
    slots.m_dwTime2 = t1;
    // Both x values come first, then both y values, which is not the order of the arguments.
    slots.m_nUser2 = x0;
    slots.m_nUser3 = x1;
    slots.m_nUser4 = y0;
    slots.m_nUser5 = y1;
    if (imageSet && g_Kez.GetImageMgr() && g_Kez.GetImageMgr()->GetImageSet(imageSet))
        sprite->SetImage(imageSet, frame);
    if (alpha != 0) {
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        sprite->SetAlphaValue(alpha);
    }
    slots.m_nValue2 = 0;
    slots.m_nValue1 = animateFrames ? 1 : 0;
    return sprite;
}

bool Utils_IsPointInRect(int x, int y, const tagRECT& rect)
{
    // All four edges count as inside, unlike the Windows PtInRect, which leaves out right and
    // bottom. A rectangle built for this test must therefore end on its last pixel.
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

bool Utils_IsPointInSprite(CSprite* sprite, int x, int y, int padX, int padY)
{
    CImage* image = sprite ? sprite->GetImage() : nullptr;
    if (!image)
        return false;
    // The image is centred on the sprite with halves truncated. At x = 100 a width of 5 covers 98
    // to 102 and a width of 4 covers 98 to 101; a padX of 3 widens the first to 95 to 105.
    int w = image->GetWidth(), h = image->GetHeight();
    tagRECT rect;
    rect.left = sprite->GetX() - w / 2 - padX;
    rect.top = sprite->GetY() - h / 2 - padY;
    rect.right = sprite->GetX() - w / 2 + w - 1 + padX;
    rect.bottom = sprite->GetY() - h / 2 + h - 1 + padY;
    return Utils_IsPointInRect(x, y, rect);
}

void Utils_AddIgnoreClickTime(DWORD ms)
{
    // Replaces any earlier pause, even a longer one. Keep ms within the 10000 that
    // Utils_IsIgnoringClicks accepts: with 12000, clicks would still pass for the first 2000.
    g_dwIgnoreClickTime = GetTickCount() + ms;
}

bool Utils_IsIgnoringClicks()
{
    // A pause is set a moment ahead, never more than a few seconds. A tick further ahead came with a
    // saved game from another run of the machine's clock (the computer was restarted since), where
    // it would have stopped every click on the board for as long as that clock had run.
    const DWORD kLongestPause = 10000;
    // The difference is unsigned, so one comparison covers both cases. With the end at 5300 and
    // the clock at 5000 it is 300, and clicks are ignored; at 5301 it wraps to 4294967295, and
    // they count again. This also holds when the tick counter itself wraps.
    return g_dwIgnoreClickTime - GetTickCount() <= kLongestPause;
}
