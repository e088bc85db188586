// The general sprite logics; see GenericLogics.h.
#include "game/shell/GenericLogics.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "lib/funcs/QorFuncSimpProjectile.h"

namespace {

// Drives single sprites as small state machines. Each logic is called again and again with its
// object; the first call, in LOGICSTATE_NEW, prepares the sprite, and later calls compare the game
// clock with deadlines in the logic's slots to move, fade or remove it. Nothing is kept between
// calls but the state and slots in the logic record, apart from one settling flag shared by the
// signs and the tile fade. Slot meanings differ from logic to logic, so a spawner must fill them
// for the logic it names. Hints and blinking marks share common bodies that take their timings as
// parameters.
const DWORD kCycleHalfPeriod = 750;
const int kOffScreenY = 818;
// One piece each 25 ms, each living 300 ms, leaves about 12 pieces behind a flying sprite at a
// time.
const DWORD kTrailEvery = 25;
const DWORD kTrailLength = 300;
const DWORD kTrailSpriteID = 1701;

// Gives null for an object that is not one of the three sprite types, so callers must test the
// result before using pictures or animations.
CSprite* AsSprite(CDynamic* object)
{
    int type = object ? object->GetType() : 0;
    if (type == KEZTYPE_SPRITE || type == KEZTYPE_MULTISPRITE || type == KEZTYPE_CUSTOMSPRITE)
        return static_cast<CSprite*>(object);
    return nullptr;
}

// The two flights and the path follower do not call this, so their sprites keep the hit-test flag
// they were spawned with.
void SetUp(CDynamic* object)
{
    object->SetFlag(DYNFLAG_NOHITTEST);
}

void Hide(CDynamic* object)
{
    object->SetDrawFlag(DRAWFLAG_HIDDEN);
}

void Show(CDynamic* object)
{
    object->ClearDrawFlag(DRAWFLAG_HIDDEN);
}

// The level measures transparency: 0 is opaque and 255 invisible, so a fade-in runs from 255 down.
void AlphaAt(CDynamic* object, BYTE level)
{
    object->SetDrawFlag(DRAWFLAG_ALPHA);
    object->SetAlphaValue(level);
}

void AlphaOff(CDynamic* object)
{
    object->ClearDrawFlag(DRAWFLAG_ALPHA);
}

// The frame that runs first -> last (or last -> first) over start..end; false without a set.
bool RunFrames(CSprite* sprite, DWORD start, DWORD end, bool backwards, DWORD now)
{
    CImageSet* set = sprite ? sprite->GetImageSet() : nullptr;
    if (!set)
        return false;
    int first = set->GetFirstImageIndex(), last = set->GetLastImageIndex();
    // With frames 1 to 5 over 1000..1400, time 1100 gives frame 2 forward and frame 4 backward.
    int64_t from = backwards ? last : first, to = backwards ? first : last;
    int64_t frame = Utils_ScaleToRange((int64_t)start, (int64_t)end, from, to, (int64_t)now);
    sprite->SetImage((int)frame);
    return true;
}

bool AnyClick()
{
    return g_bLeftClick || g_bRightClick || g_bKeyDown || g_bGuiButtonClick;
}

int CycleAni(CDynamic* object, bool removeAtTime1)
{
    CLogic* logic = object->GetLogic();
    CSprite* sprite = AsSprite(object);
    if (logic->GetState() == LOGICSTATE_NEW) {
        SetUp(object);
        if (sprite && !sprite->HasAni())
            sprite->SetAni("GAME_CYCLE100", 0);
        logic->SetState(LOGIC_STATE_RUN);
    } else if (logic->GetState() == LOGIC_STATE_RUN) {
        if (sprite)
            sprite->UpdateAni();
        // Tested from the second call on. A slot left at 0 counts as already due, so the sprite
        // then goes at that call.
        if (removeAtTime1 && g_dwGameTime >= LogicSlots(logic).m_dwTime1)
            object->Remove();
    }
    return 1;
}

enum HintKind { HINT_PLAIN, HINT_STATIC, HINT_CURSOR, HINT_PARTY };

struct HintStyle {
    HintKind kind;
    DWORD giveUp; // ms after the first call
    DWORD fadeIn;
    BYTE shownLevel; // the alpha level once faded in
    DWORD fadeOut;
    DWORD linger; // ms the faded-out object lives on, 0 = removed at once
};

// Indexed by HintKind, so the rows must keep the order of the enum.
const HintStyle s_hints[] = {
    { HINT_PLAIN, 16000, 750, 0, 350, 0 },
    { HINT_STATIC, 12000, 250, 0, 250, 6000 },
    { HINT_CURSOR, 16000, 750, 48, 250, 0 },
    { HINT_PARTY, 12000, 225, 0, 225, 500 },
};

bool HintDismissed(const HintStyle& style, CDynamic* object, const LogicSlots& slots, DWORD now)
{
    // The time limit counts from the first call, fade-in included: a plain hint is fully shown
    // from 750 ms and gives up at 16000 ms.
    if (now >= slots.m_dwTime1)
        return true;
    switch (style.kind) {
    case HINT_PLAIN:
        // m_dwTime2 is set one second after the fade-in ends, so a click made in play before then
        // does not close the hint. Leaving play closes it without that wait.
        return g_nPlaySubState != PLAYSUB_PLAY || (AnyClick() && now > slots.m_dwTime2);
    case HINT_STATIC:
        // Also closes as soon as the point 32 below the cursor position no longer tests as inside
        // the sprite. Right clicks and keys do not count here.
        return g_nPlaySubState != PLAYSUB_PLAY || g_bLeftClick || g_bGuiButtonClick
            || !Utils_IsPointInSprite(AsSprite(object), g_xCursor, g_yCursor + 32, 16, 16);
    case HINT_CURSOR:
        return g_nPlaySubState != PLAYSUB_PLAY || AnyClick();
    case HINT_PARTY:
        return !Play_IsInPlay() || g_bLeftClick || g_bGuiButtonClick;
    }
    return false;
}

int PopupHint(CDynamic* object, const HintStyle& style)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    // Done before the state is looked at, so the hint follows the cursor during its fades too.
    if (style.kind == HINT_CURSOR) {
        object->SetX(g_xCursor);
        object->SetY(g_yCursor - 32);
    }
    // The new state is handled by the switch below in the same call, so the fade-in starts at
    // once, at its invisible end.
    if (logic->GetState() == LOGICSTATE_NEW) {
        Hide(object);
        SetUp(object);
        logic->SetState(LOGIC_STATE_FADEIN);
        slots.m_dwTime1 = now + style.giveUp;
        slots.m_dwTime3 = now;
        slots.m_dwTime4 = now + style.fadeIn;
    }
    switch (logic->GetState()) {
    case LOGIC_STATE_FADEIN:
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime3, slots.m_dwTime4, 255, style.shownLevel, now));
        if (now >= slots.m_dwTime4) {
            // The cursor hint rests at level 48, so its alpha must stay on; the other kinds rest
            // opaque and can drop it.
            if (style.kind != HINT_CURSOR)
                AlphaOff(object);
            logic->SetState(LOGIC_STATE_WAIT);
            if (style.kind == HINT_PLAIN)
                slots.m_dwTime2 = now + 1000;
        }
        break;
    case LOGIC_STATE_WAIT:
        if (HintDismissed(style, object, slots, now)) {
            slots.m_dwTime3 = now;
            slots.m_dwTime4 = now + style.fadeOut;
            logic->SetState(LOGIC_STATE_FADEOUT);
        }
        break;
    case LOGIC_STATE_FADEOUT:
        Show(object);
        // Starts from the level the hint rested at, so the cursor hint does not jump from 48 to
        // opaque when it begins to fade.
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime3, slots.m_dwTime4, style.shownLevel, 255, now));
        if (now >= slots.m_dwTime4) {
            if (style.linger) {
                // The object outlives its fade, 6000 ms for a static hint and 500 ms for a party
                // hint, and the REMOVE state takes it away on the next call.
                logic->SetTimeDelay(style.linger);
                logic->SetState(LOGIC_STATE_REMOVE);
            } else {
                object->Remove();
            }
        }
        break;
    case LOGIC_STATE_REMOVE:
        object->Remove();
        break;
    }
    return 1;
}

// The blink of the attention marks: hiddenMs hidden, shownMs shown, counted in frame steps.
void BlinkStep(CDynamic* object, CLogic* logic, LogicSlots& slots)
{
    if (logic->GetState() == LOGIC_STATE_BLINK_HIDDEN) {
        Hide(object);
        // Time beyond the phase end is dropped, not carried over, so phases run slightly long: 750
        // ms in steps of 16 ends after 47 steps, at 752.
        slots.m_dwTime3 += g_dwDeltaTime;
        if (slots.m_dwTime3 >= slots.m_dwTime1) {
            slots.m_dwTime3 = 0;
            logic->SetState(LOGIC_STATE_BLINK_SHOWN);
        }
    } else if (logic->GetState() == LOGIC_STATE_BLINK_SHOWN) {
        Show(object);
        slots.m_dwTime3 += g_dwDeltaTime;
        if (slots.m_dwTime3 >= slots.m_dwTime2) {
            slots.m_dwTime3 = 0;
            logic->SetState(LOGIC_STATE_BLINK_HIDDEN);
        }
    }
}

int Blink(CDynamic* object, DWORD hiddenMs, DWORD shownMs, bool startShown)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    if (logic->GetState() == LOGICSTATE_NEW) {
        Hide(object);
        SetUp(object);
        slots.m_dwTime1 = hiddenMs;
        slots.m_dwTime2 = shownMs;
        slots.m_dwTime3 = 0;
        // The first call is a hidden frame either way.
        logic->SetState(LOGIC_STATE_BLINK_HIDDEN);
        BlinkStep(object, logic, slots);
        // Overrides the state after the step has hidden the object, so one hidden frame is
        // followed by the shown phase. The time of that first step normally counts toward the
        // shown phase.
        if (startShown)
            logic->SetState(LOGIC_STATE_BLINK_SHOWN);
        return 1;
    }
    BlinkStep(object, logic, slots);
    return 1;
}

// Starts t1..t2 at now and now + length unless the spawner set both.
void DefaultSpan(LogicSlots& slots, DWORD length)
{
    if (!slots.m_dwTime1 || !slots.m_dwTime2) {
        // Both ends are replaced together: if a spawner set one and left the other 0, the one it
        // set is lost.
        slots.m_dwTime1 = g_dwGameTime;
        slots.m_dwTime2 = g_dwGameTime + length;
    }
}

} // namespace

int DoNothing(CDynamic*)
{
    return 1;
}

int DoNothingRemove(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        SetUp(object);
        logic->SetState(LOGIC_STATE_RUN);
    } else if (logic->GetState() == LOGIC_STATE_RUN && g_dwGameTime >= LogicSlots(logic).m_dwTime1) {
        object->Remove();
    }
    return 1;
}

int AniCycle(CDynamic* object)
{
    return CycleAni(object, false);
}

int AniCycleRemove(CDynamic* object)
{
    return CycleAni(object, true);
}

int AlphaCycle(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        SetUp(object);
        AlphaAt(object, 0);
        // The half period is kept in a slot because m_dwTime1 and m_dwTime2 are rewritten at each
        // turn. Whatever a spawner put in these three slots is overwritten.
        slots.m_dwTime3 = kCycleHalfPeriod;
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + kCycleHalfPeriod;
        logic->SetState(LOGIC_STATE_FADEOUT);
        break;
    case LOGIC_STATE_FADEOUT:
    case LOGIC_STATE_FADEIN: {
        BYTE level = (BYTE)Utils_ScaleToRangeDword(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now);
        bool out = logic->GetState() == LOGIC_STATE_FADEOUT;
        // One rising level serves both directions: 250 ms into a half of 750 it is 85, used as 85
        // on the way out and as 170 on the way in.
        object->SetAlphaValue(out ? level : (BYTE)(255 - level));
        if (now > slots.m_dwTime2) {
            // The next half starts from now and not from the old deadline, so a late frame delays
            // the pulse instead of making it skip.
            slots.m_dwTime1 = now;
            slots.m_dwTime2 = now + slots.m_dwTime3;
            logic->SetState(out ? LOGIC_STATE_FADEIN : LOGIC_STATE_FADEOUT);
        }
        break;
    }
    }
    return 1;
}

int FlyingObjectLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    auto* path = static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
    // Without a path the sprite stays where it is, and no end command is posted.
    if (!path)
        return 1;
    // This call frees the path, which belongs to the object. The slot is cleared so that a further
    // call stops at the null test above.
    if (logic->GetState() == LOGICSTATE_REMOVING) {
        delete path;
        slots.m_pUserData = nullptr;
        return 1;
    }
    if (logic->GetState() == LOGICSTATE_NEW) {
        logic->SetState(LOGIC_STATE_PATH);
        slots.m_dwTime4 = 0;
        // Asks for the call in the removing state; without it the path would not be deleted.
        object->SetFlag(DYNFLAG_CALLONREMOVE);
    }
    if (logic->GetState() != LOGIC_STATE_PATH)
        return 1;

    DWORD now = g_dwGameTime;
    CSprite* sprite = AsSprite(object);
    // A sprite without pictures still flies and arrives; it only has no frames to run.
    if (slots.m_nParam4 == 1)
        RunFrames(sprite, slots.m_dwTime1, slots.m_dwTime2, true, now);
    else if (slots.m_nParam3 == 1)
        RunFrames(sprite, slots.m_dwTime1, slots.m_dwTime2, false, now);

    int x = object->GetX(), y = object->GetY();
    path->GetPos((int)now, x, y);
    if (path->AtEnd((int)now)) {
        Logic_RemoveAndPost(object);
    } else {
        object->SetX(x);
        object->SetY(y);
        // Falling below the screen removes the sprite without posting the end command, unlike
        // reaching the end of the path.
        if (y > kOffScreenY)
            object->Remove();
    }

    // m_dwTime4 holds the trail timer between calls. Each piece is a separate sprite one step
    // lower in Z, showing the frame the flying sprite has at that moment.
    if (slots.m_nParam5 == 1 && Utils_UpdateCountdownTimer(slots.m_dwTime4, kTrailEvery)) {
        CDynamicMgr* mgr = object->GetKez() ? object->GetKez()->GetDynamicMgr() : nullptr;
        CSprite* trail = mgr ? mgr->AddSprite(kTrailSpriteID, object->GetX(), object->GetY(),
                             object->GetZ() - 1, "AlphaTrailLogic", 0)
                             : nullptr;
        if (trail) {
            if (sprite && sprite->GetImageSet())
                trail->SetImage(sprite->GetImageSet(), sprite->GetImageIndex());
            LogicSlots trailSlots(trail->GetLogic());
            // Both times are set, so AlphaTrailLogic uses this 300 ms span and not its own default
            // of 250.
            trailSlots.m_dwTime1 = now;
            trailSlots.m_dwTime2 = now + kTrailLength;
        }
    }
    return 1;
}

int DirectFlyingObjectLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    if (logic->GetState() == LOGICSTATE_NEW)
        logic->SetState(LOGIC_STATE_PATH);
    if (logic->GetState() != LOGIC_STATE_PATH)
        return 1;
    DWORD now = g_dwGameTime;
    int64_t t1 = slots.m_dwTime1, t2 = slots.m_dwTime2;
    // The place is worked out anew from the clock, so skipped frames do not change the flight:
    // from x 100 to 500 over 1000..2000, time 1250 gives 200.
    object->SetX(
        (int)Utils_ScaleToRange(t1, t2, (int64_t)slots.m_nUser2, (int64_t)slots.m_nUser3, (int64_t)now));
    object->SetY(
        (int)Utils_ScaleToRange(t1, t2, (int64_t)slots.m_nUser4, (int64_t)slots.m_nUser5, (int64_t)now));
    if (slots.m_nValue2)
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
    // As for the arc: without pictures the flight still ends and posts its command.
    if (slots.m_nValue1)
        RunFrames(AsSprite(object), slots.m_dwTime1, slots.m_dwTime2, false, now);
    if (now >= slots.m_dwTime2) {
        // Sets the exact end point first, because the last frame may come later than the deadline.
        object->SetX(slots.m_nUser3);
        object->SetY(slots.m_nUser5);
        Logic_RemoveAndPost(object);
    }
    return 1;
}

int PopupHintLogic(CDynamic* object)
{
    return PopupHint(object, s_hints[HINT_PLAIN]);
}

int PopupStaticHintLogic(CDynamic* object)
{
    return PopupHint(object, s_hints[HINT_STATIC]);
}

int PopupCursorHintLogic(CDynamic* object)
{
    return PopupHint(object, s_hints[HINT_CURSOR]);
}

int PopupPartyHintLogic(CDynamic* object)
{
    return PopupHint(object, s_hints[HINT_PARTY]);
}

int AniAlphaForwardLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    if (logic->GetState() == LOGICSTATE_NEW) {
        Hide(object);
        SetUp(object);
        CImageSet* set = sprite ? sprite->GetImageSet() : nullptr;
        int frames = set ? set->GetLastImageIndex() - set->GetFirstImageIndex() + 1 : 4;
        slots.m_dwTime1 = now;
        // Allows 75 ms a frame, so 8 frames give 600 ms; without an image set 4 frames are
        // assumed. The test for a positive count keeps a negative one from turning into a huge
        // unsigned span.
        slots.m_dwTime2 = now + 75 * (DWORD)(frames > 0 ? frames : 0);
        logic->SetState(LOGIC_STATE_WAIT);
    }
    if (logic->GetState() != LOGIC_STATE_WAIT)
        return 1;
    // Stays true for an object that is not a sprite, which is then removed in its first call. For
    // a sprite, the end of the animation or the deadline ends it, whichever comes first.
    bool finished = true;
    if (sprite) {
        sprite->UpdateAni();
        finished = sprite->IsAniFinished();
    }
    if (!finished) {
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
    }
    if (finished || now >= slots.m_dwTime2)
        object->Remove();
    return 1;
}

namespace {

// One flag for all objects: it tells that some logic made a note, not which one or how many.
bool s_bSettling = false;

} // namespace

void Logic_NoteSettling()
{
    s_bSettling = true;
}

// Reading clears the flag, so there can be one reader a frame; a second take would get false
// unless a new note came between.
bool Logic_TakeSettling()
{
    bool settling = s_bSettling;
    s_bSettling = false;
    return settling;
}

int SignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    // Tested before the switch, so the call that ends the fade-in still counts as settling. A sign
    // waiting for input is at rest.
    if (logic->GetState() != LOGIC_STATE_WAIT)
        Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        Hide(object);
        SetUp(object);
        logic->SetState(LOGIC_STATE_FADEIN);
        slots.m_dwTime3 = now;
        slots.m_dwTime4 = now + 750;
        break;
    case LOGIC_STATE_FADEIN:
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime3, slots.m_dwTime4, 255, 0, now));
        if (now >= slots.m_dwTime4) {
            AlphaOff(object);
            logic->SetState(LOGIC_STATE_WAIT);
        }
        break;
    case LOGIC_STATE_WAIT:
        if (g_bLeftClick || g_bRightClick || g_bKeyDown) {
            slots.m_dwTime3 = now;
            slots.m_dwTime4 = now + 250;
            logic->SetState(LOGIC_STATE_FADEOUT);
            // Posted when the fade-out begins, not when it ends, so the receiver can go on while
            // the sign is still fading for 250 ms. Leaving the WAIT state at once keeps a second
            // click from posting again.
            Logic_PostEndCommand(logic);
        }
        break;
    case LOGIC_STATE_FADEOUT:
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime3, slots.m_dwTime4, 0, 255, now));
        if (now >= slots.m_dwTime4)
            object->Remove();
        break;
    }
    return 1;
}

int FadeInOutSignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    // A fade-in set for later than a moment from now is a sign kept back, not one on its way.
    if (logic->GetState() != LOGIC_STATE_WAIT
        && (logic->GetState() != LOGIC_STATE_FADEIN || (LONG)(slots.m_dwTime1 - now) < 5000))
        Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        Hide(object);
        SetUp(object);
        logic->SetState(LOGIC_STATE_FADEIN);
        // Keeps the length of the fade-in for the fade-out, as the two times are overwritten then:
        // 2000..2750 gives 750 ms both ways.
        slots.m_dwTime3 = slots.m_dwTime2 - slots.m_dwTime1;
        break;
    case LOGIC_STATE_FADEIN:
        // Stays hidden until its start time. Clicks are not looked at before the WAIT state, so
        // they cannot dismiss a sign that is still to come.
        if (now < slots.m_dwTime1)
            break;
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 255, 0, now));
        if (now >= slots.m_dwTime2) {
            AlphaOff(object);
            logic->SetState(LOGIC_STATE_WAIT);
        }
        break;
    case LOGIC_STATE_WAIT:
        if (g_bLeftClick || g_bRightClick || g_bKeyDown) {
            slots.m_dwTime1 = now;
            slots.m_dwTime2 = now + slots.m_dwTime3;
            logic->SetState(LOGIC_STATE_FADEOUT);
        }
        break;
    case LOGIC_STATE_FADEOUT:
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            object->Remove();
        break;
    }
    return 1;
}

int AttentionFlashLogic(CDynamic* object)
{
    return Blink(object, 750, 250, false);
}

int AttentionContinueFlashLogic(CDynamic* object)
{
    return Blink(object, 250, 1250, true);
}

int FlashLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        SetUp(object);
        Show(object);
        // Set once; this logic does nothing on later calls and leaves the flashing to the draw
        // flags.
        object->SetDrawFlag(DRAWFLAG_FLASH | DRAWFLAG_FLASHSHORTOFF);
        logic->SetState(LOGIC_STATE_RUN);
    }
    return 1;
}

int TileFadeInLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    // Noted in each state, the hidden wait included, so the screen does not count as at rest until
    // the tile has been removed.
    Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        SetUp(object);
        Hide(object);
        logic->SetState(LOGIC_STATE_RUN);
        DefaultSpan(slots, 750);
        break;
    case LOGIC_STATE_RUN:
        if (now >= slots.m_dwTime1)
            logic->SetState(LOGIC_STATE_WAIT);
        break;
    case LOGIC_STATE_WAIT:
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 255, 0, now));
        if (now >= slots.m_dwTime2) {
            CSprite* sprite = AsSprite(object);
            CFixedMgr* fixed = object->GetKez() ? object->GetKez()->GetFixedMgr() : nullptr;
            // The picture is added to the background at the same place before the sprite goes, so
            // the tile does not vanish. Without a picture or a fixed manager the sprite is just
            // removed.
            if (sprite && sprite->GetImage() && fixed)
                fixed->AddTile(object->GetX(), object->GetY(), sprite->GetImage(), 0);
            object->Remove();
        }
        break;
    }
    return 1;
}

int AlphaTrailLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        SetUp(object);
        // The sprite is not hidden while it waits for m_dwTime1, unlike the tile above, so a piece
        // can be seen from its first frame.
        logic->SetState(LOGIC_STATE_RUN);
        DefaultSpan(slots, 250);
        break;
    case LOGIC_STATE_RUN:
        if (now >= slots.m_dwTime1)
            logic->SetState(LOGIC_STATE_WAIT);
        break;
    case LOGIC_STATE_WAIT:
        Show(object);
        AlphaAt(object, Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            object->Remove();
        break;
    }
    return 1;
}

int GenericQorFuncBaseTXYLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    auto* path = static_cast<CQorFuncBaseTXY*>(slots.m_pUserData);
    if (!path)
        return 1;
    if (logic->GetState() == LOGICSTATE_REMOVING) {
        // Bit 0 of m_nUser1 tells whether the object owns the path. A shared path is left alone,
        // and its owner must keep it alive while this logic runs.
        if (slots.m_nUser1 & 1)
            delete path;
        slots.m_pUserData = nullptr;
        return 1;
    }
    if (logic->GetState() == LOGICSTATE_NEW) {
        logic->SetState(LOGIC_STATE_PATH);
        object->SetFlag(DYNFLAG_CALLONREMOVE);
    }
    if (logic->GetState() != LOGIC_STATE_PATH)
        return 1;
    DWORD now = g_dwGameTime;
    // The deadline alone ends the motion; the path is not asked whether it has finished. At the
    // deadline the sprite is not moved again before the end command is posted.
    if (now < slots.m_dwTime1) {
        int x = object->GetX(), y = object->GetY();
        path->GetPos((int)now, x, y);
        object->SetX(x);
        object->SetY(y);
    } else {
        Logic_RemoveAndPost(object);
    }
    return 1;
}
