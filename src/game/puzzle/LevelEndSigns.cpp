// The level-end signs and the phrase rating; see LevelEndSigns.h.
#include "game/puzzle/LevelEndSigns.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/puzzle/ModeMgr.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/Sounds.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "std/QorRandom.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Messages.h"

namespace {

// Runs the end of a level as a set of state machines, one logic function per sprite, each doing
// one step per call. The level-end sign leads: it waits for the phrase, slides in, adds the stars
// and the rating strip, gives the bonus command, waits for the player and slides out, then posts
// CMD_LEVEL_SIGN_GONE. In Party the hooks decide when it goes on, and there are no stars or strip.
// The sprites work together through the two ratings and the stop flag here, and by finding each
// other by sprite id. This first value is the rating now shown, which follows the pointer.
int s_nRating = 0;
// The rating a click on the stars chose; the strip shows it while the mouse is elsewhere.
int s_nChosenRating = 0;
// Raised by LevelStopStars and lowered only by LevelAddStars; each star reads it in its own logic
// and removes itself.
bool s_bStopStars = false;

// The space bar, as the key map names it.
const int kKeySpace = host::kMacKeySpace;
const int kSignX = 650;
// The slide in starts here and the slide out ends here, so the sign covers 1368 - 447 = 921 pixels
// each way outside Party.
const int kBelowScreenY = 1368;
const int kRestY = 447;
// Where the rating strip and the prompt stand: the sign's last row and the foot of the sign.
const int kRatingX = 652, kRatingY = 581;
const int kPromptDy = 204;

// A star's flight runs in LOGIC_STATE_WAIT; STAR_FLY is a single step before it and STAR_WAIT the
// pause after it.
enum {
    STAR_FLY = 90011,
    STAR_WAIT = 90001,
    BONUS_ZOOM = 18007,
    BONUS_ZOOMING = 18008,
    BONUS_GLOW = 18010,
    BONUS_REST = 18011,
    REQUEST_FADEIN = 18012,
    REQUEST_FADINGIN = 18015,
};

// Linear in game time from a at t0 to b at t1, clamped.
int Lerp(DWORD t0, DWORD t1, LONG a, LONG b, DWORD now)
{
    // The 64-bit casts keep game times above 2^31 positive while letting the end values be
    // negative, as the stars' -64 is. From 1368 at 1000 to 447 at 1750, time 1375 is halfway and
    // gives about 907.
    return (int)Utils_ScaleToRange((int64_t)t0, (int64_t)t1, (int64_t)a, (int64_t)b, (int64_t)now);
}

bool IsPlayMode(int mode)
{
    return g_nPlayMode == mode;
}

// The logics receive a CDynamic, so the type is checked before the cast; null means the object has
// no picture to set.
CSprite* AsSprite(CDynamic* object)
{
    return object->GetType() == KEZTYPE_SPRITE ? static_cast<CSprite*>(object) : nullptr;
}

CSprite* AddSprite(CDynamic* owner, DWORD id, int x, int y, int z, const char* logic)
{
    // A child goes to its owner's engine; without an owner the global one is used. Null comes back
    // when there is no manager, so callers test the result.
    CKez* kez = owner ? owner->GetKez() : &g_Kez;
    CDynamicMgr* mgr = kez ? kez->GetDynamicMgr() : nullptr;
    return mgr ? mgr->AddSprite(id, x, y, z, logic, 0) : nullptr;
}

bool Clicked()
{
    return g_bLeftClick || macIsKeyDown(kKeySpace);
}

// A click on the rating strip chooses the rating; it does not end the level.
bool ClickOnRatingStrip()
{
    // The space bar is left out on purpose of the test: pressed over the strip, it still counts as
    // the click that ends the level.
    if (!g_bLeftClick || !Shell_IsKezValid())
        return false;
    CSprite* strip = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_RATINGSTARS);
    return strip && Utils_IsPointInSprite(strip, g_xCursor, g_yCursor, 0, 0);
}

bool StarMustVanish()
{
    // In these substates no star may be seen, whether or not anyone called LevelStopStars.
    switch (g_nPlaySubState) {
    case PLAYSUB_RESET:
    case PLAYSUB_PLAY:
    case PLAYSUB_INTRO_LEVEL:
    case PLAYSUB_INTRO_GAMEPLAY:
    case PLAYSUB_OVER_EXPLANATION:
    case PLAYSUB_OVER_FINAL:
        return true;
    }
    return s_bStopStars;
}

} // namespace

int LevelGetRating()
{
    return s_nRating;
}

int LevelAddStars(int count, unsigned long delay)
{
    // Must come before the stars are made: with the flag still raised from the last level, each
    // would remove itself on its first step.
    s_bStopStars = false;
    // The shower flies out again and again for as long as the sign stands: the screen is at rest
    // with it, as with a twinkle.
    g_Kez.SetRestlessID(SPRITEID_GOLDSTARS);
    for (int i = 0; i < count; i++)
        if (CSprite* star = AddSprite(nullptr, SPRITEID_GOLDSTARS, 0, 0, 2800, "LevelStarLogic"))
            star->GetLogic()->SetTimeDelay(delay);
    // The number asked for, even if some sprites could not be made.
    return count;
}

void LevelStopStars()
{
    // Removes nothing itself; a star goes when its logic next runs, so one waiting out a delay
    // stays until then.
    s_bStopStars = true;
}

void LevelRemoveAllSprites()
{
    // The stars, the rating strip and the server sign are not in this list.
    for (DWORD id : { (DWORD)SPRITEID_LEVELPROMPT, (DWORD) SPRITEID_PARTYWARNING, (DWORD)SPRITEID_BONUSSIGN, (DWORD)SPRITEID_LEVELENDSIGN })
        Utils_RemoveSpriteID(id, false);
}

void LevelAddRequestServerDataSign()
{
    // At most one such sign exists. The position 0, 0 is only a placeholder until the first step
    // of its logic sets the real one.
    if (!Utils_ExistSpriteID(SPRITEID_SERVERDATASIGN))
        AddSprite(nullptr, SPRITEID_SERVERDATASIGN, 0, 0, 3015, "LevelRequestServerDataSign");
}

void LevelRemoveRequestServerDataSign(bool now)
{
    // At once means straight into the fade; otherwise the RUN state first lets the sign stand 1250
    // ms from its creation. Both calls name the fading state as the one to leave alone, so a fade
    // under way is not started again.
    if (now) {
        Utils_RemoveSpriteID(SPRITEID_SERVERDATALIGHTS, false);
        Utils_SetStateForSpriteIDIfNotState(SPRITEID_SERVERDATASIGN, LEVELEND_REQUEST_GOFAST, LEVELEND_REQUEST_FADING);
    } else
        Utils_SetStateForSpriteIDIfNotState(SPRITEID_SERVERDATASIGN, LOGIC_STATE_RUN, LEVELEND_REQUEST_FADING);
}

// ---- Party: the sign waits for the whole phrase and for the server, and the round's rhythm (the
// next round started, the warning that it soon starts) replaces the rating and the player's click.

const PartyLevelHooks_struct* g_pPartyLevelHooks = nullptr;

namespace {

const int kPartySignX = 511;
const int kPartyRestY = 453;
// Measured from the sign, so at rest the prompt stands at 511 + 256 = 767, 453 + 192 = 645.
const int kPartyPromptDx = 256;
const int kPartyPromptDy = 192;
// The longest the party sign waits for the phrase and the server before it slides in anyway.
const DWORD kPartyRevealDeadlineMs = 3000;
const tagRECT kPartyChatArea = { 21, 567, 481, 721 };

enum {
    LEVELEND_PARTY_WAITREVEAL = 18017,
    LEVELEND_PARTY_CLICKED = 18016,
    PARTYFRAME_SIGN = 1,
    PARTYFRAME_AUTOCONTINUE = 3,
    PARTYFRAME_AWAITING = 4,
    PARTYFRAME_OUTOFSTEP = 5,
};

bool IsParty()
{
    return IsPlayMode(PLAYMODE_PARTY);
}

// With no hook set the answer is yes, so the sign cannot hang in LEVELEND_PARTY_CLICKED. The other
// three queries below answer no or 0 in that case.
bool PartyContinue()
{
    return !g_pPartyLevelHooks || !g_pPartyLevelHooks->IsContinueLevel || g_pPartyLevelHooks->IsContinueLevel();
}

bool PartyAutoContinue()
{
    return g_pPartyLevelHooks && g_pPartyLevelHooks->IsAutoContinue && g_pPartyLevelHooks->IsAutoContinue();
}

bool PartyHosed()
{
    return g_pPartyLevelHooks && g_pPartyLevelHooks->IsHosedLevel && g_pPartyLevelHooks->IsHosedLevel();
}

int PartyPlayers()
{
    return g_pPartyLevelHooks && g_pPartyLevelHooks->GetNumValidPlayers ? g_pPartyLevelHooks->GetNumValidPlayers() : 0;
}

// A prompt beside the party sign; hidden() says whether it must go again at once.
void AddPartyPrompt(CDynamic* sign, DWORD id, const char* set, int frame, bool hidden)
{
    CSprite* prompt = AddSprite(sign, id, sign->GetX() + kPartyPromptDx, sign->GetY() + kPartyPromptDy,
        sign->GetZ() + 1, "AlphaCycle");
    if (!prompt)
        return;
    prompt->SetImage(set, frame);
    if (hidden) {
        prompt->SetDrawFlag(DRAWFLAG_HIDDEN);
        prompt->Remove();
    }
}

// A left click outside the chat panel, or the space bar.
bool PartyClicked()
{
    // The panel's edges count as inside. Only the mouse is held back by it; the space bar counts
    // wherever the pointer is.
    bool inChat = g_xCursor >= kPartyChatArea.left && g_xCursor <= kPartyChatArea.right
        && g_yCursor >= kPartyChatArea.top && g_yCursor <= kPartyChatArea.bottom;
    return (g_bLeftClick && !inChat) || macIsKeyDown(kKeySpace);
}

// State 5 of a party sign. The prompt (slots as in LevelEndSignLogic) comes first.
void PartyWaiting(CDynamic* object, CLogic* logic, LogicSlots& slots, DWORD now)
{
    // Tested first: once the round goes on, no prompt, click report or warning is due, and the
    // next state takes the sign away.
    if (PartyContinue()) {
        logic->SetState(LEVELEND_PARTY_CLICKED);
        return;
    }
    // The pending flag makes this happen once; LevelEndIsSettling reads the same slot.
    if (now >= slots.m_dwTime3 && slots.m_nValue2) {
        slots.m_nValue2 = 0;
        AddPartyPrompt(object, SPRITEID_LEVELPROMPT, "GAME_ENDLEVEL", 2, PartyHosed());
    }
    // A hosed level takes the same path as a click, so it is reported through the hook without
    // waiting for the player.
    if (PartyClicked() || PartyHosed()) {
        Utils_RemoveSpriteID(SPRITEID_LEVELPROMPT, false);
        Utils_RemoveSpriteID(SPRITEID_PARTYWARNING, false);
        // Leaving this state here means one click is reported once, however long the button stays
        // down.
        logic->SetState(LEVELEND_PARTY_CLICKED);
        // With fewer than two valid players there is nobody else to wait for, so no such prompt is
        // added.
        if (PartyPlayers() >= 2)
            AddPartyPrompt(object, SPRITEID_LEVELPROMPT, "GAME_ENDLEVEL_PARTY", PARTYFRAME_AWAITING,
                PartyHosed() || PartyAutoContinue());
        if (g_pPartyLevelHooks && g_pPartyLevelHooks->ClickToContinueLevel)
            g_pPartyLevelHooks->ClickToContinueLevel();
        Sounds_PartyClickToContinue();
        return;
    }
    // The warning takes the prompt's place beside the sign, so the prompt goes first. The id test
    // keeps the warning and its sound to one time while it stands.
    if (PartyAutoContinue() && !Utils_ExistSpriteID(SPRITEID_PARTYWARNING)) {
        Utils_RemoveSpriteID(SPRITEID_LEVELPROMPT, false);
        AddPartyPrompt(object, SPRITEID_PARTYWARNING, "GAME_ENDLEVEL_PARTY", PARTYFRAME_AUTOCONTINUE, PartyHosed());
        Sounds_PartyAutoContinueWarning();
    }
}

} // namespace

// True while the signs will still change by themselves, false when there is no sign or it only
// waits for someone. The bonus sign is looked up by logic name as well as id, because its glow
// carries the same id with another logic.
bool LevelEndIsSettling()
{
    if (!Shell_IsKezValid())
        return false;
    CDynamicMgr* objects = g_Kez.GetDynamicMgr();
    // A sign waiting out a delay runs no logic meanwhile, so its state is read here.
    if (CSprite* bonus = objects->GetSpriteFromID(SPRITEID_BONUSSIGN, "LevelEndBonusSignLogic"))
        if (bonus->GetLogic() && bonus->GetLogic()->GetState() != BONUS_REST)
            return true;
    CDynamic* sign = objects->GetDynamicFromID(SPRITEID_LEVELENDSIGN);
    CLogic* logic = sign ? sign->GetLogic() : nullptr;
    if (!logic)
        return false;
    switch (logic->GetState()) {
    case LOGIC_STATE_RUN:
        return LogicSlots(logic).m_nValue2 != 0; // the prompt still to come
    // The sign now waits for the other players, which may take any time, so it counts as at rest.
    case LEVELEND_PARTY_CLICKED:
        return false;
    default:
        return true;
    }
}

// Slots: m_dwTime1/2 the slide, m_nUser4/5 start and rest y, m_nValue1 the slide cue played,
// m_dwTime3 the prompt time, m_nValue2 the prompt pending; in Party m_dwTime4 the reveal deadline.
int LevelEndSignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    // Outside Party the states run NEW, SLIDEUP, SLIDINGIN, BONUS, RUN, SLIDEOUT, SLIDINGOUT.
    // Party adds WAITREVEAL after NEW and CLICKED between RUN and SLIDEOUT.
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        // Nothing is set up until the last letter has finished revealing; the steps below then run
        // just once per sign.
        if (g_PhraseDisplay.GetNumRevealingLetters() > 0)
            break;
        // Both go back to 0, or the strip would open with the last level's choice.
        s_nRating = s_nChosenRating = 0;
        object->SetX(IsParty() ? kPartySignX : kSignX);
        object->SetY(kBelowScreenY);
        if (g_pModeMgr)
            g_pModeMgr->DrawEndLevel();
        if (sprite && IsParty())
            sprite->SetImage("GAME_ENDLEVEL_PARTY", PartyHosed() ? PARTYFRAME_OUTOFSTEP : PARTYFRAME_SIGN);
        else if (sprite)
            sprite->SetImage("GAME_ENDLEVEL", 1);
        object->SetClipRect(0, 0, 1023, 726);
        // Gives the bonus sign time to play: it needs 1250 ms of delay and 350 ms of zoom, 1600 in
        // all, if both signs start together.
        if (Utils_ExistSpriteID(SPRITEID_BONUSSIGN))
            logic->SetTimeDelay(2000);
        // Counted from now, so a 2000 ms delay set just above uses up part of the 3000.
        slots.m_dwTime4 = now + kPartyRevealDeadlineMs;
        if (IsParty())
            logic->SetState(LEVELEND_PARTY_WAITREVEAL);
        else
            logic->SetState(LEVELEND_SLIDEUP);
        break;
    case LEVELEND_PARTY_WAITREVEAL:
        // All three must be over: hidden letters, letters being revealed, and the server sign.
        // Past the deadline the sign comes regardless.
        if ((g_PhraseDisplay.GetNumHiddenLetters() > 0 || g_PhraseDisplay.GetNumRevealingLetters() > 0
                || Utils_ExistSpriteID(SPRITEID_SERVERDATASIGN))
            && now < slots.m_dwTime4)
            break;
        logic->SetState(LEVELEND_SLIDEUP);
        break;
    case LEVELEND_SLIDEUP:
        // Kept for the way out too: SLIDINGOUT runs from m_nUser5 back to m_nUser4.
        slots.m_nUser4 = object->GetY();
        slots.m_nUser5 = IsParty() ? kPartyRestY : kRestY;
        // 250 ms of standing still, then 750 of movement: entered at 10000, the slide runs from
        // 10250 to 11000. Until then the clamp in Lerp holds the sign at its start.
        slots.m_dwTime1 = now + 250;
        slots.m_dwTime2 = now + 1000;
        slots.m_nValue1 = 0;
        if (!IsParty())
            LevelAddStars(60, 850);
        logic->SetState(LEVELEND_SLIDINGIN);
        break;
    case LEVELEND_SLIDINGIN:
        if (now >= slots.m_dwTime1 && !slots.m_nValue1) {
            Sounds_LevelEndSignSlideIn();
            slots.m_nValue1 = 1;
        }
        object->SetY(Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nUser4, slots.m_nUser5, now));
        if (now >= slots.m_dwTime2) {
            Sounds_LevelEndSignSlideInStop();
            object->SetY(slots.m_nUser5);
            // The level-end sign now stands where the bonus sign was, so that one goes only after
            // the slide has ended.
            Utils_RemoveSpriteID(SPRITEID_BONUSSIGN, false);
            if (!IsParty())
                AddSprite(object, SPRITEID_RATINGSTARS, 0, 0, 3010, "LevelEndRatingLogic");
            // The prompt is due after 250 ms, but the 500 ms delay comes first, so it appears on
            // the first step in RUN.
            slots.m_dwTime3 = now + 250;
            slots.m_nValue2 = 1;
            logic->SetTimeDelay(500);
            logic->SetState(LEVELEND_BONUS);
        }
        break;
    // A state of its own, left at once, so the bonus command is given a single time and before any
    // click is accepted.
    case LEVELEND_BONUS:
        if (g_pModeMgr)
            g_pModeMgr->OnGameCommand(GCMD_LEVEL_BONUS, 0, 0);
        logic->SetState(LOGIC_STATE_RUN);
        break;
    case LOGIC_STATE_RUN:
        if (IsParty()) {
            PartyWaiting(object, logic, slots, now);
            break;
        }
        if (now >= slots.m_dwTime3 && slots.m_nValue2) {
            slots.m_nValue2 = 0;
            if (CSprite* prompt = AddSprite(object, SPRITEID_LEVELPROMPT, object->GetX(), object->GetY() + kPromptDy,
                    object->GetZ() + 1, "AlphaCycle"))
                prompt->SetImage("GAME_ENDLEVEL", 2);
        }
        // Must be tested before Clicked, which accepts a left click anywhere and would end the
        // level with it.
        if (ClickOnRatingStrip()) {
            s_nChosenRating = s_nRating;
            Sounds_StarRating(s_nChosenRating);
        } else if (Clicked()) {
            // The clicked choice wins over the hovered one: after a click on 2 stars, pressing
            // space while the pointer shows 4 rates the phrase 2. With no click on the strip the
            // rating is 0.
            s_nRating = s_nChosenRating;
            Sounds_LevelEndSignDismiss(s_nRating);
            g_PhraseDisplay.RatePhrase(s_nRating);
            Utils_RemoveSpriteID(SPRITEID_LEVELPROMPT, false);
            Utils_RemoveSpriteID(SPRITEID_PARTYWARNING, false);
            logic->SetTimeDelay(200);
            logic->SetState(LEVELEND_SLIDEOUT);
        }
        break;
    case LEVELEND_PARTY_CLICKED:
        // The click has been reported; the sign stands until the hook says that the level goes on.
        if (!PartyContinue())
            break;
        LevelStopStars();
        Sounds_LevelEndSignDismiss(s_nRating);
        Utils_RemoveSpriteID(SPRITEID_LEVELPROMPT, false);
        Utils_RemoveSpriteID(SPRITEID_PARTYWARNING, false);
        logic->SetTimeDelay(100);
        logic->SetState(LEVELEND_SLIDEOUT);
        break;
    case LEVELEND_SLIDEOUT:
        LevelStopStars();
        // The strip does not move with the sign, so it has to go before the slide starts.
        Utils_RemoveSpriteID(SPRITEID_RATINGSTARS, false);
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 750;
        Sounds_LevelEndSignSlideOut();
        logic->SetState(LEVELEND_SLIDINGOUT);
        break;
    case LEVELEND_SLIDINGOUT:
        object->SetY(Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nUser5, slots.m_nUser4, now));
        if (now >= slots.m_dwTime2) {
            // Sent in the same step that removes the sign, so it is posted once, and only when the
            // slide is over.
            PostMessage(g_hWnd, WM_COMMAND, CMD_LEVEL_SIGN_GONE, 0);
            object->Remove();
        }
        break;
    }
    return 1;
}

// Slots: m_nUser4/5 the strip's left and right edges.
int LevelEndRatingLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    if (!sprite)
        return 1;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW: {
        object->SetX(kRatingX);
        object->SetY(kRatingY);
        sprite->SetImage("GAME_RATINGS", 0);
        CImage* image = sprite->GetImage();
        int w = image ? image->GetWidth() : 0;
        // x is the middle of the picture, and 6 pixels at each end are left out. With a width of
        // 200 the edges are 652 - 100 + 6 = 558 and 652 - 100 + 200 - 6 = 746.
        slots.m_nUser4 = object->GetX() - w / 2 + 6;
        slots.m_nUser5 = object->GetX() - w / 2 + w - 6;
        logic->SetState(LOGIC_STATE_WAIT);
        break;
    }
    case LOGIC_STATE_WAIT: {
        // The frame number is the rating itself, so the picture shown tells whether the rating
        // changed and a sound is due.
        int shown = sprite->GetImageIndex();
        if (!Utils_IsPointInSprite(sprite, g_xCursor, g_yCursor, 0, 0)) {
            if (shown != s_nChosenRating)
                Sounds_StarRating(s_nChosenRating);
            sprite->SetImage("GAME_RATINGS", s_nChosenRating);
            // Leaving the strip takes back a rating that was only hovered.
            s_nRating = s_nChosenRating;
            break;
        }
        int left = slots.m_nUser4, right = slots.m_nUser5;
        // The pointer is pushed right, by 4 pixels at the left edge and 60 at the right, so high
        // ratings come sooner. With edges 558 and 746, x 700 gets a skew of 46; the sum is 746,
        // which already gives 5 stars.
        int skew = Utils_ScaleToRange(left, right, 4, 60, g_xCursor);
        int rating = Utils_ScaleToRange(left, right, 1, 5, g_xCursor + skew);
        if (rating != shown)
            Sounds_StarRating(rating);
        sprite->SetImage("GAME_RATINGS", rating);
        s_nRating = rating;
        break;
    }
    }
    return 1;
}

// Slots: m_nUser4..7 start and end point, m_nUser8/9 start and end alpha, m_nValue1/2 the frames,
// m_dwTime1/2 the flight.
int LevelStarLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    DWORD state = logic->GetState();
    // LOGIC_STATE_WAIT is left out because it makes its own checks: a star not yet flying is
    // hidden and heeds only the stop flag.
    if (state != LOGIC_STATE_WAIT && StarMustVanish()) {
        object->Remove();
        return 1;
    }
    switch (state) {
    case LOGICSTATE_NEW: {
        slots.m_nUser4 = Qor_GetRandom(500, 624);
        slots.m_nUser5 = Qor_GetRandom(300, 468);
        // Picks the edge to fly to: top, right, bottom or left. The targets lie 64 beyond an area
        // of 1024 by 768, so a star leaves it entirely before its flight ends.
        switch (Qor_GetRandom(1, 4)) {
        case 1:
            slots.m_nUser6 = Qor_GetRandom(-64, 1088);
            slots.m_nUser7 = -64;
            break;
        case 2:
            slots.m_nUser6 = 1088;
            slots.m_nUser7 = Qor_GetRandom(-64, 832);
            break;
        case 3:
            slots.m_nUser6 = Qor_GetRandom(-64, 1088);
            slots.m_nUser7 = 832;
            break;
        default:
            slots.m_nUser6 = -64;
            slots.m_nUser7 = Qor_GetRandom(-64, 832);
            break;
        }
        slots.m_nUser8 = 0;
        slots.m_nUser9 = Qor_GetRandom(128, 228);
        slots.m_nValue1 = 1;
        slots.m_nValue2 = 20;
        if (sprite)
            sprite->SetImage("GAME_ENDLEVEL_STARS_GOLD", 1);
        object->SetDrawFlag(DRAWFLAG_HIDDEN);
        // Each star waits up to 1000 ms and flies for 350 to 1200, which spreads them out. Draws
        // of 50 and 60 at time 5000 give a flight from 5500 to 6100.
        slots.m_dwTime1 = now + 10 * (DWORD)Qor_GetRandom(0, 100);
        slots.m_dwTime2 = slots.m_dwTime1 + 10 * (DWORD)Qor_GetRandom(35, 120);
        logic->SetState(STAR_FLY);
        break;
    }
    case STAR_FLY:
        logic->SetState(LOGIC_STATE_WAIT);
        break;
    case LOGIC_STATE_WAIT:
        if (now < slots.m_dwTime1) {
            if (s_bStopStars)
                object->Remove();
            break;
        }
        if (StarMustVanish()) {
            object->Remove();
            break;
        }
        object->ClearDrawFlag(DRAWFLAG_HIDDEN);
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        // Alpha, position and frame share one time span, so a star starts at alpha 0 near the
        // middle and is at its strongest, on frame 20, when it reaches its target.
        object->SetAlphaValue((BYTE)Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nUser8, slots.m_nUser9, now));
        object->SetX(Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nUser4, slots.m_nUser6, now));
        object->SetY(Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nUser5, slots.m_nUser7, now));
        if (sprite)
            sprite->SetImage("GAME_ENDLEVEL_STARS_GOLD",
                Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nValue1, slots.m_nValue2, now));
        if (now >= slots.m_dwTime2)
            logic->SetState(STAR_WAIT);
        break;
    // After a pause of up to 1000 ms the star goes back to NEW and draws a fresh path, so the
    // shower repeats until StarMustVanish holds.
    case STAR_WAIT:
        object->SetDrawFlag(DRAWFLAG_HIDDEN);
        logic->SetTimeDelay(10 * (DWORD)Qor_GetRandom(0, 100));
        logic->SetState(LOGICSTATE_NEW);
        break;
    }
    return 1;
}

// Slots: m_dwTime1/2 the zoom, m_nValue1/2 the set's first and last frame.
int LevelEndBonusSignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    // Every mode other than classic gets the strategy pictures.
    bool classic = IsPlayMode(PLAYMODE_CLASSIC);
    const char* zoomSet = classic ? "GAME_ENDLEVEL_BONUS_CLASSIC_ZOOM" : "GAME_ENDLEVEL_BONUS_STRATEGY_ZOOM";
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        // The same wait as the level-end sign's, so neither covers letters that are still being
        // revealed.
        if (g_PhraseDisplay.GetNumRevealingLetters() > 0)
            break;
        object->SetX(650);
        object->SetY(447);
        if (sprite)
            sprite->SetImage(zoomSet);
        object->SetDrawFlag(DRAWFLAG_HIDDEN);
        logic->SetTimeDelay(1250);
        logic->SetState(BONUS_ZOOM);
        break;
    case BONUS_ZOOM: {
        CImageSet* set = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImageSet(zoomSet) : nullptr;
        // Without the set the state stays as it is and the lookup is tried again on the next step;
        // the frame range below needs it.
        if (!set)
            break;
        Sounds_LevelEndBonusSignZoomIn();
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 350;
        slots.m_nValue1 = set->GetFirstImageIndex();
        slots.m_nValue2 = set->GetLastImageIndex();
        logic->SetState(BONUS_ZOOMING);
        break;
    }
    case BONUS_ZOOMING:
        object->ClearDrawFlag(DRAWFLAG_HIDDEN);
        if (sprite)
            sprite->SetImage(zoomSet,
                Lerp(slots.m_dwTime1, slots.m_dwTime2, slots.m_nValue1, slots.m_nValue2, now));
        // The award sound and the bonus command belong to the end of the zoom, and the change of
        // state keeps them to one time. The last frame is then set outright.
        if (now >= slots.m_dwTime2) {
            Sounds_LevelEndBonusSignAward();
            if (g_pModeMgr)
                g_pModeMgr->OnGameCommand(GCMD_BONUS_SIGN, 0, 0);
            if (sprite)
                sprite->SetImage(zoomSet, slots.m_nValue2);
            logic->SetState(BONUS_GLOW);
        }
        break;
    case BONUS_GLOW:
        // The glow shares the sign's id, so code looking for the sign by id alone may find the
        // glow.
        if (CSprite* glow = AddSprite(
                object, SPRITEID_BONUSSIGN, object->GetX() - 3, object->GetY() - 59, object->GetZ() + 1, "AniCycle")) {
            glow->SetImage(classic ? "GAME_ENDLEVEL_BONUS_CLASSIC_CYCLE" : "GAME_ENDLEVEL_BONUS_STRATEGY_CYCLE");
            glow->SetAni("GAME_CYCLE100", 1);
        }
        // No case handles this state: the sign simply stands until another logic removes it.
        logic->SetState(BONUS_REST);
        break;
    }
    return 1;
}

// Slots: m_dwTime1/2 the fade, m_dwTime3 the creation time.
int LevelRequestServerDataSign(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    // Shared by the end of the fade-in and by RUN, whichever comes first; the id test prevents a
    // second set. The lights are placed from the sign's position, so NEW must have run.
    auto addLights = [&]() {
        if (Utils_ExistSpriteID(SPRITEID_SERVERDATALIGHTS))
            return;
        if (CSprite* lights = AddSprite(object, SPRITEID_SERVERDATALIGHTS, object->GetX() - 1, object->GetY() + 37,
                object->GetZ() + 1, "AniCycle"))
            lights->SetImage("GAME_LAYOUTS_PARTY_SIGNS_LIGHTS");
    };
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetX(760);
        object->SetY(412);
        if (sprite)
            sprite->SetImage("GAME_LAYOUTS_PARTY_SIGNS", 1);
        object->SetDrawFlag(DRAWFLAG_HIDDEN);
        // The shortest standing time in RUN counts from here, fade-in included.
        slots.m_dwTime3 = now;
        logic->SetState(REQUEST_FADEIN);
        break;
    case REQUEST_FADEIN:
        Utils_RemoveSpriteID(SPRITEID_RATINGSTARS, false);
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 200;
        Sounds_LevelEndSignFadeOut();
        logic->SetState(REQUEST_FADINGIN);
        break;
    case REQUEST_FADINGIN:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        object->ClearDrawFlag(DRAWFLAG_HIDDEN);
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 255, 0, now));
        // Once the fade is over the alpha flag goes, and the lights come only now because they do
        // not fade with the sign.
        if (now >= slots.m_dwTime2) {
            addLights();
            object->ClearDrawFlag(DRAWFLAG_ALPHA);
            logic->SetState(LOGIC_STATE_WAIT);
        }
        break;
    // Nothing ends this state from inside; LevelRemoveRequestServerDataSign moves the sign on.
    case LOGIC_STATE_WAIT:
        break;
    case LOGIC_STATE_RUN:
        addLights();
        // The request to go can arrive during the fade-in, so the sign is first made fully
        // visible.
        object->ClearDrawFlag(DRAWFLAG_ALPHA | DRAWFLAG_HIDDEN);
        // Created at 4000 and asked to go at 4600, the sign stands until 5250 and has faded by
        // 5550. The unsigned difference stays right when the clock wraps.
        if (now - slots.m_dwTime3 < 1250)
            break;
        // Asked to go and shown long enough.
        [[fallthrough]];
    case LEVELEND_REQUEST_GOFAST:
        Utils_RemoveSpriteID(SPRITEID_SERVERDATALIGHTS, false);
        // The fade times must be set before FADING is entered, which only reads them; falling
        // through makes the first fade step in this same call.
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 300;
        logic->SetState(LEVELEND_REQUEST_FADING);
        [[fallthrough]];
    case LEVELEND_REQUEST_FADING:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        // The levels run the opposite way to the fade-in, 0 to 255 here against 255 to 0 there.
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            object->Remove();
        break;
    }
    return 1;
}
