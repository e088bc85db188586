// The letter grid's sprite logics; see the header.
#include "game/puzzle/LetterLogics.h"

#include <cstdio>

#include "engine/Dynamic.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "engine/Visual.h"
#include "engine/rez/RezMgr.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/Particles.h"
#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/WordSearch.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "std/QorRandom.h"

namespace {

// The tile logic's words beside the grid's own (the cell pointer and the stop time).
enum { TILE_PHASE = 2, TILE_SKIPBLANK = 3, TILE_LANDSOUND = 4, TILE_FRAMEDELAY = 5 };
// The badge logic's words beside the power-up id.
enum { BADGE_BLINKSTART = 1, BADGE_BLINKEND = 2, BADGE_DIRECTION = 3, BADGE_BLINKSLEFT = 4 };
// The finder's next position in the best word, counted up by one for each letter it presses.
enum { FINDER_INDEX = 0 };

// States shared by both award logics. LetterAwardLogic goes START, GROW, PAUSE, TOSCORE, or from
// GROW to FADESTART and FADE in party mode; LetterPartyAwardLogic uses START, GROW, FADESTART and
// FADE.
enum {
    AWARD_START = 37001,
    AWARD_GROW = 37002,
    AWARD_PAUSE = 37003,
    AWARD_TOSCORE = 37004,
    AWARD_FADESTART = 37005,
    AWARD_FADE = 37006,
};
// Shared by the smaller logics: the connector stays in RUN, the highlight and the finder stay in
// WAIT, and the badge goes from RUN to WAIT once its tile has settled.
enum { STATE_RUN = 5, STATE_WAIT = 15 };

// Draw flags dropped together when a tile returns to its plain face or begins a flip, so that no
// hiding, fading or flashing carries over. A spin start drops just the hidden flag.
const DWORD kTileStill = DRAWFLAG_HIDDEN | DRAWFLAG_ALPHA | DRAWFLAG_FLASH;

CGridLetter* CellOf(CLogic* logic)
{
    return static_cast<CGridLetter*>(logic->m_pUser[GRIDLOGIC_PTR_CELL]);
}

// The test is a range, so it depends on the numeric order of the GRIDTILE states: a state added
// between GRIDTILE_SELECT and GRIDTILE_AT_REST counts as settled. The badge logic uses it to
// decide when to appear and when to go.
bool IsTileSettled(const CGridLetter* cell)
{
    int state = cell ? cell->GetSpriteLogicState() : -1;
    return state >= GRIDTILE_SELECT && state <= GRIDTILE_AT_REST;
}

// Common entry of both flips. It prepares the words that TileFlipStep reads and starts from the
// tile's present letter; the new letter is fetched later, in phase 4. With skipBlank, phase 1
// jumps straight to phase 4.
void StartTileFlip(CSprite* sprite, CLogic* logic, bool skipBlank)
{
    sprite->SetImage(LU_GetBigImageSet(LU_GetLetter(sprite)));
    sprite->SetAni("GAME_CYCLE50", 0);
    sprite->ClearDrawFlag(kTileStill);
    logic->m_nUser[TILE_FRAMEDELAY] = 50;
    logic->m_nUser[TILE_PHASE] = 1;
    logic->m_nUser[TILE_SKIPBLANK] = skipBlank;
    logic->SetState(GRIDTILE_FLIP_IN);
}

// The blank face turning: frames 5 to 18 of the blank set.
void ShowBlankTurn(CSprite* sprite)
{
    sprite->SetImage(LU_GetBigImageSet(0), 5);
}

// One step of a spin, run after the caller has advanced the frame. The letter face turns past
// frame 3, the blank face takes over at 5 and runs past 17, then phase 4 either starts another
// round or hands over to the flip that lands the letter.
void TileSpinStep(CSprite* sprite, CLogic* logic)
{
    LONG& phase = logic->m_nUser[TILE_PHASE];
    switch (phase) {
    case 1:
        if (sprite->GetImageIndex() > 3)
            phase = 2;
        break;
    case 2:
        ShowBlankTurn(sprite);
        phase = 3;
        break;
    case 3:
        if (sprite->GetImageIndex() > 17)
            phase = 4;
        break;
    case 4:
        sprite->SetImage(1);
        // The signed difference keeps the comparison right when the clock wraps. With a stop time
        // of 5000 and a clock of 4800 it is 200, so the tile goes round again; at 5000 it is 0 and
        // the spin ends. The stop time must be set by whoever starts the spin.
        if ((LONG)(logic->m_nUser[GRIDLOGIC_USER_STOPTIME] - g_dwGameTime) > 0) {
            phase = 1;
            break;
        }
        // The landing is done by TileFlipStep. Skipping the blank sends it from phase 1 to phase
        // 4, as the tile has been turning blank already. The longer delay slows the last turn, for
        // example from 45 to 55.
        logic->SetState(GRIDTILE_FLIP_IN);
        phase = 1;
        logic->m_nUser[TILE_FRAMEDELAY] += 10;
        logic->m_nUser[TILE_SKIPBLANK] = 1;
        logic->m_nUser[TILE_LANDSOUND] = 1;
        break;
    }
}

// One step of a flip, run after the caller has advanced the frame. Phase 1 turns the old face
// away, 2 and 3 turn the blank, 4 swaps in the new letter, 5 finishes the turn and 6 puts the tile
// to rest.
void TileFlipStep(CSprite* sprite, CLogic* logic)
{
    LONG& phase = logic->m_nUser[TILE_PHASE];
    switch (phase) {
    case 1:
        if (sprite->GetImageIndex() > 3)
            phase = logic->m_nUser[TILE_SKIPBLANK] ? 4 : 2;
        break;
    case 2:
        ShowBlankTurn(sprite);
        phase = 3;
        break;
    case 3:
        // The blank leaves at frame 14, and the letter's set enters at that same frame in phase 4,
        // so the change of face falls in mid-turn.
        if (sprite->GetImageIndex() > 13)
            phase = 4;
        break;
    case 4: {
        // The grid lands the cell as its tile turns, reading the grid as it stands now.
        int letter = g_GridMgr.LandLetterAtCoord(sprite->GetX(), sprite->GetY());
        sprite->SetImage(LU_GetBigImageSet(letter), 14);
        phase = 5;
        break;
    }
    case 5:
        if (sprite->GetImageIndex() > 17)
            phase = 6;
        break;
    case 6:
        sprite->SetImage(1);
        // The unselect state then sets the plain face once more from the sprite's letter, clears
        // the still flags and moves on to rest.
        logic->SetState(GRIDTILE_UNSELECT);
        // The flag is raised at the end of a spin, so ordinary flips land without this sound.
        // Clearing it below keeps the tile's next flip quiet too.
        if (logic->m_nUser[TILE_LANDSOUND])
            Sounds_LetterSpinningStop();
        logic->m_nUser[TILE_LANDSOUND] = 0;
        break;
    }
}

// Loads frames 1 to 11 of the award picture from the archive and shows it; false without the set.
bool ShowAwardSet(CSprite* sprite, const char* setName, const char* itemName)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return false;
    // The results of the single loads are not looked at; whether the sprite ends up with an image
    // set decides the outcome below.
    for (int frame = 1; frame <= 11; frame++)
        images->LoadImage(setName, frame, &g_RezMgr, itemName);
    sprite->SetImage(setName);
    return sprite->GetImageSet() != nullptr;
}

// A length of 7 asks for the set GAME_AWARDS_WORD7 from the archive item GAME_IMAGES_AWARDS_WORD7.
bool SetAwardImageSet(CSprite* sprite, int length)
{
    char setName[64], itemName[64];
    snprintf(setName, sizeof setName, "GAME_AWARDS_WORD%i", length);
    snprintf(itemName, sizeof itemName, "GAME_IMAGES_AWARDS_WORD%i", length);
    return ShowAwardSet(sprite, setName, itemName);
}

// The slot picks the colour in the name: slot 2 with length 6 gives GAME_AWARDS_PARTY_RED_WORD6.
bool SetPartyAwardImageSet(CSprite* sprite, int length, int slot)
{
    static const char* const kColours[] = { "GOLD", "BLUE", "RED", "GREEN" };
    const char* colour = slot >= 0 && slot <= 3 ? kColours[slot] : "";
    char setName[64], itemName[64];
    snprintf(setName, sizeof setName, "GAME_AWARDS_PARTY_%s_WORD%i", colour, length);
    snprintf(itemName, sizeof itemName, "GAME_IMAGES_AWARDS_PARTY_%s_WORD%i", colour, length);
    return ShowAwardSet(sprite, setName, itemName);
}

// Takes the set's frame range into the record, or removes the award when the picture is missing.
bool TakeAwardFrames(CSprite* sprite, CLogic* logic, bool haveSet)
{
    if (!haveSet) {
        // The sprite has no image set here, so the function must return before the frame range is
        // read from it.
        sprite->Remove();
        return false;
    }
    CImageSet* set = sprite->GetImageSet();
    int first = set->GetFirstImageIndex();
    // A first index of 0 is taken as 1, because the frames are loaded from 1 upwards.
    logic->m_nUser[AWARDLOGIC_USER_FIRSTFRAME] = first ? first : 1;
    logic->m_nUser[AWARDLOGIC_USER_LASTFRAME] = set->GetLastImageIndex();
    logic->SetState(AWARD_START);
    return true;
}

// The logic's words are signed; times are read back as unsigned so that differences wrap the way
// the game clock does.
DWORD Time(CLogic* logic, int word)
{
    return (DWORD)logic->m_nUser[word];
}

// True from the moment t itself. The signed difference survives a clock wrap: for t = 0xFFFFFFF0
// and a clock of 0x10 it is 32, so t has been reached. This holds while the two times lie less
// than half the clock's range apart.
bool Reached(DWORD t)
{
    return (LONG)(g_dwGameTime - t) >= 0;
}

// The value scaled from..to over the award's start..end at the game clock.
int Scaled(CLogic* logic, int from, int to)
{
    return Utils_ScaleToRange((int)Time(logic, AWARDLOGIC_USER_START), (int)Time(logic, AWARDLOGIC_USER_END),
        from, to, (int)g_dwGameTime);
}

// Both arguments are offsets from now, not a start and a duration: 500 and 850 give a wait of 500
// followed by 350 of movement.
void SetAwardTimes(CLogic* logic, DWORD startIn, DWORD endIn)
{
    logic->m_nUser[AWARDLOGIC_USER_START] = (LONG)(g_dwGameTime + startIn);
    logic->m_nUser[AWARDLOGIC_USER_END] = (LONG)(g_dwGameTime + endIn);
}

} // namespace

// A state machine in which outside code starts an action by setting a state. Select, unselect and
// the start states do their work once and move on by themselves; spinning and flipping advance one
// frame a call. States without a case, such as GRIDTILE_SELECTED, leave the tile as it is.
int LetterGridItemLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetFlag(DYNFLAG_NOHITTEST);
        logic->m_nUser[TILE_LANDSOUND] = 0;
        logic->SetState(GRIDTILE_UNSELECT);
        // A new tile gets its letter face and comes to rest within this same call.
        [[fallthrough]];
    case GRIDTILE_UNSELECT:
        sprite->SetImage(LU_GetBigImageSet(LU_GetLetter(sprite)));
        sprite->ClearDrawFlag(kTileStill);
        logic->SetState(GRIDTILE_AT_REST);
        break;
    case GRIDTILE_SELECT:
        sprite->SetImage(LU_GetBigImageSelSet(LU_GetLetter(sprite)));
        // Moving on at once makes the picture change and the sound happen a single time per
        // selection.
        logic->SetState(GRIDTILE_SELECTED);
        Sounds_SelectLetter();
        break;
    case GRIDTILE_SPIN_START:
        sprite->SetImage(LU_GetBigImageSet(LU_GetLetter(sprite)));
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        sprite->SetAni("GAME_CYCLE25", 0);
        logic->m_nUser[TILE_PHASE] = 1;
        // Each tile draws its own pace, so tiles started together do not turn in step.
        logic->m_nUser[TILE_FRAMEDELAY] = Qor_GetRandom(30, 70);
        logic->SetState(GRIDTILE_SPINNING);
        break;
    case GRIDTILE_SPINNING:
        sprite->IncImage();
        // The delay is set before the step runs, so a slower pace chosen by TileSpinStep counts
        // from the next frame on.
        logic->SetTimeDelay((DWORD)logic->m_nUser[TILE_FRAMEDELAY]);
        TileSpinStep(sprite, logic);
        break;
    case GRIDTILE_FLIP_START:
        // This flip shows the blank face between the letters; GRIDTILE_FLIP_OUT below goes from
        // the old letter straight to the new one.
        StartTileFlip(sprite, logic, false);
        break;
    case GRIDTILE_FLIP_OUT:
        StartTileFlip(sprite, logic, true);
        break;
    case GRIDTILE_FLIP_IN:
        sprite->IncImage();
        logic->SetTimeDelay((DWORD)logic->m_nUser[TILE_FRAMEDELAY]);
        TileFlipStep(sprite, logic);
        break;
    default:
        break;
    }
    return 1;
}

int LetterConnectorLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        object->SetFlag(DYNFLAG_NOHITTEST);
        // An animation already given to the sprite is kept; the default cycle is for connectors
        // that came without one.
        if (!sprite->HasAni())
            sprite->SetAni("GAME_CYCLE100", 0);
        logic->SetState(STATE_RUN);
    } else if (logic->GetState() == STATE_RUN) {
        sprite->UpdateAni();
    }
    return 1;
}

int LetterHighlightLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        object->SetFlag(DYNFLAG_NOHITTEST);
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        sprite->SetZ(102);
        logic->SetState(STATE_WAIT);
        return 1;
    }
    if (logic->GetState() != STATE_WAIT)
        return 1;
    // Hidden first on each call and shown again if every test below passes, so the highlight
    // vanishes as soon as the cursor leaves the grid, play stops or the tile starts to turn.
    sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
    if (g_nPlaySubState != PLAYSUB_PLAY || !g_GridMgr.IsCoordInGrid(g_xCursor, g_yCursor))
        return 1;
    CGridLetter* cell = g_GridMgr.GetGridLetterAtCoord(g_xCursor, g_yCursor);
    int state = cell ? cell->GetSpriteLogicState() : -1;
    // This also covers a null cell, whose state was set to -1, so the cell can be used below.
    if (state != GRIDTILE_AT_REST && state != GRIDTILE_SELECTED)
        return 1;
    CSprite* tile = static_cast<CSprite*>(cell->GetSprite());
    // The frame comes from the tile's own current set, so the highlight follows both the letter
    // and the plain or selected face.
    sprite->SetImage(tile->GetImageSet(), 20);
    sprite->SetX(tile->GetX());
    sprite->SetY(tile->GetY());
    sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
    return 1;
}

// The badge waits hidden until its tile has settled, fades out and in three times, then stays
// solid until the tile turns.
int LetterPowerupLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    CGridLetter* cell = CellOf(logic);
    const DWORD now = g_dwGameTime;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW: {
        object->SetFlag(DYNFLAG_NOHITTEST);
        sprite->SetAni("GAME_CYCLE200", 0);
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        // An end time of 0 lies in the past, so the first call in STATE_WAIT normally starts the
        // first fade. That start flips the direction from -1 to 1.
        logic->m_nUser[BADGE_BLINKSTART] = 0;
        logic->m_nUser[BADGE_BLINKEND] = 0;
        logic->m_nUser[BADGE_DIRECTION] = -1;
        logic->m_nUser[BADGE_BLINKSLEFT] = 7;
        if (const char* setName = GridLetter_GetPowerupImageSetName(logic->m_nUser[GRIDLOGIC_USER_POWERUP]))
            sprite->SetImage(setName);
        logic->SetState(STATE_RUN);
        break;
    }
    case STATE_RUN:
        if (IsTileSettled(cell)) {
            sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
            logic->SetState(STATE_WAIT);
        }
        break;
    case STATE_WAIT: {
        LONG& left = logic->m_nUser[BADGE_BLINKSLEFT];
        DWORD start = Time(logic, BADGE_BLINKSTART), end = Time(logic, BADGE_BLINKEND);
        // Each start takes one from the count and turns the direction round. With 7 to begin with,
        // six fades of 450 are drawn, while the count runs from 6 down to 1. The seventh start
        // leaves 0, and the next call drops the alpha flag. Fades alternate, so the sixth ends at
        // value 0, fully visible.
        if ((LONG)(now - end) > 0 && left > 0) {
            logic->m_nUser[BADGE_BLINKSTART] = (LONG)now;
            logic->m_nUser[BADGE_BLINKEND] = (LONG)(now + 450);
            logic->m_nUser[BADGE_DIRECTION] = -logic->m_nUser[BADGE_DIRECTION];
            left--;
        } else if (left > 0) {
            DWORD alpha = Utils_ScaleToRangeDword(start, end, 0, 255, now);
            if (logic->m_nUser[BADGE_DIRECTION] == -1)
                alpha = 255 - alpha;
            sprite->SetAlphaValue((BYTE)alpha);
            sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        } else {
            sprite->ClearDrawFlag(DRAWFLAG_ALPHA);
        }
        // The power-up goes with its tile as soon as the tile starts to spin or flip.
        if (cell && !IsTileSettled(cell))
            g_GridMgr.TakePowerupOffTurningTile(cell->GetCol(), cell->GetRow());
        break;
    }
    default:
        break;
    }
    return 1;
}

// Plays the best word into the chain by itself, as presses on the grid: a right press at cell 1,
// 1, a pause of 1000, then one letter every 200.
int LetterFinderLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        logic->m_nUser[FINDER_INDEX] = 0;
        g_LetterChain.OnRButtonDown(g_GridMgr.GetItemDrawX(1), g_GridMgr.GetItemDrawY(1));
        logic->SetState(STATE_WAIT);
        logic->SetTimeDelay(1000);
        return 1;
    }
    if (logic->GetState() != STATE_WAIT)
        return 1;
    int i = logic->m_nUser[FINDER_INDEX];
    int letter = g_BestWord.GetLetterAt(i), col = g_BestWord.GetColAt(i), row = g_BestWord.GetRowAt(i);
    // A -1 in any of the three marks the end of the word. The sprite then removes itself, so no
    // length needs to be kept here.
    if (letter == -1 || col == -1 || row == -1) {
        object->Remove();
        return 1;
    }
    // The letters go through the same handler as a player's presses, at the pixel position where
    // the cell is drawn, so the chain's own linking rules decide what is taken.
    g_LetterChain.OnLButtonDown(g_GridMgr.GetItemDrawX(col), g_GridMgr.GetItemDrawY(row));
    logic->m_nUser[FINDER_INDEX] = i + 1;
    logic->SetTimeDelay(200);
    return 1;
}

// The big-word picture: it grows at the grid, bursts into stars and, outside party mode, flies to
// the score, where its bonus is paid. The length is checked on each call, before any state runs,
// and one outside 5 to 12 removes the award.
int LetterAwardLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    const int length = logic->m_nUser[AWARDLOGIC_USER_LENGTH];
    if (length < 5 || length > 12) {
        object->Remove();
        return 1;
    }
    // Not yet filled in during the first call; TakeAwardFrames writes them there, and the states
    // that read them come later.
    const int first = logic->m_nUser[AWARDLOGIC_USER_FIRSTFRAME],
              last = logic->m_nUser[AWARDLOGIC_USER_LASTFRAME];
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        sprite->SetX(g_GridMgr.GetItemDrawX(3));
        sprite->SetY(g_GridMgr.GetItemDrawY(3));
        // The result can be ignored: the helper has either moved the logic to AWARD_START or
        // removed the sprite.
        TakeAwardFrames(sprite, logic, SetAwardImageSet(sprite, length));
        break;
    case AWARD_START:
        SetAwardTimes(logic, 500, 850);
        logic->SetState(AWARD_GROW);
        logic->SetTimeDelay(500);
        break;
    case AWARD_GROW:
        if (!Reached(Time(logic, AWARDLOGIC_USER_START)))
            break;
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        sprite->SetImage(Scaled(logic, first, last));
        if (Reached(Time(logic, AWARDLOGIC_USER_END))) {
            sprite->ClearDrawFlag(DRAWFLAG_ALPHA);
            // Sets the last frame outright, so the final picture does not depend on how far past
            // the end time this call came.
            sprite->SetImage(last);
            Sounds_BigWordAward(length);
            int x = sprite->GetX(), y = sprite->GetY();
            // The inner square reaches 120 pixels from the award's centre and the outer one 240,
            // so the stars spread from the picture to twice its reach.
            tagRECT inner = { x - 120, y - 120, x + 120, y + 120 };
            tagRECT outer = { x - 240, y - 240, x + 240, y + 240 };
            Particles_AddRandomInToOut(
                30, 250, object->GetZ() + 1, inner, outer, g_dwGameTime, 0, "GAME_STAR", 1, false, true);
            // Party mode ends the award with a fade, so the flight and the bonus in AWARD_TOSCORE
            // are not reached there.
            logic->SetState(g_nPlayMode == PLAYMODE_PARTY ? AWARD_FADESTART : AWARD_PAUSE);
            logic->SetTimeDelay(650);
        }
        break;
    case AWARD_PAUSE:
        SetAwardTimes(logic, 750, 1075);
        // The flight's starting point is stored because the sprite's own position changes on each
        // call; scaling from the moving position would bend the path and its speed.
        logic->m_nUser[AWARDLOGIC_USER_STARTX] = sprite->GetX();
        logic->m_nUser[AWARDLOGIC_USER_STARTY] = sprite->GetY();
        logic->SetState(AWARD_TOSCORE);
        logic->SetTimeDelay(750);
        break;
    case AWARD_TOSCORE:
        if (!Reached(Time(logic, AWARDLOGIC_USER_START)))
            break;
        sprite->SetX(Scaled(logic, logic->m_nUser[AWARDLOGIC_USER_STARTX], 195));
        sprite->SetY(Scaled(logic, logic->m_nUser[AWARDLOGIC_USER_STARTY], 287));
        // The frame range runs backwards, undoing the growth while the award travels.
        sprite->SetImage(Scaled(logic, last, first));
        if (Reached(Time(logic, AWARDLOGIC_USER_END))) {
            // The bonus is added on arrival, so an award removed earlier pays nothing. Removing
            // the sprite in the same step keeps it from being paid twice.
            Play_AddScore(ScoreRules_BigWordBonus(length));
            Sounds_BonusPointsAwarded();
            object->Remove();
        }
        break;
    case AWARD_FADESTART:
        SetAwardTimes(logic, 750, 1050);
        logic->SetState(AWARD_FADE);
        break;
    case AWARD_FADE:
        if (!Reached(Time(logic, AWARDLOGIC_USER_START)))
            break;
        // For sprites a higher value means more transparent: 0 is solid and 255 is gone, which is
        // when the award is removed.
        sprite->SetAlphaValue((BYTE)Scaled(logic, 0, 255));
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        if (Reached(Time(logic, AWARDLOGIC_USER_END)))
            object->Remove();
        break;
    default:
        break;
    }
    return 1;
}

// The award beside a party player's avatar. It grows while fading in, holds, then shrinks while
// fading out; it adds no score.
int LetterPartyAwardLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    const int length = logic->m_nUser[AWARDLOGIC_USER_LENGTH];
    const int slot = logic->m_nUser[AWARDLOGIC_USER_SLOT];
    if (length < 5 || length > 12) {
        object->Remove();
        return 1;
    }
    const int first = logic->m_nUser[AWARDLOGIC_USER_FIRSTFRAME],
              last = logic->m_nUser[AWARDLOGIC_USER_LASTFRAME];
    // Marks that the sound of the current movement has been played, since the grow and fade states
    // run many times. It is reset before each of the two movements.
    LONG& soundPlayed = logic->m_nUser[AWARDLOGIC_USER_SOUNDPLAYED];
    switch (logic->GetState()) {
    case LOGICSTATE_NEW: {
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        int avatarY = g_pPartyWordHooks && g_pPartyWordHooks->GetAvatarCenterY
            ? g_pPartyWordHooks->GetAvatarCenterY(slot)
            : -1;
        sprite->SetX(401);
        // An avatar centre of 240 puts the award at 225. Without hooks, or with a negative answer,
        // it goes to the fixed height 227.
        sprite->SetY(avatarY >= 0 ? avatarY - 15 : 227);
        TakeAwardFrames(sprite, logic, SetPartyAwardImageSet(sprite, length, slot));
        break;
    }
    case AWARD_START:
        SetAwardTimes(logic, 500, 750);
        soundPlayed = 0;
        logic->SetState(AWARD_GROW);
        logic->SetTimeDelay(500);
        break;
    case AWARD_GROW:
        if (!Reached(Time(logic, AWARDLOGIC_USER_START)))
            break;
        if (!soundPlayed) {
            Sounds_PartyAwardZoomIn(slot);
            soundPlayed = 1;
        }
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        // The mirror image of the fade at the end: 255 down to 0 brings the award from invisible
        // to solid as it grows.
        sprite->SetAlphaValue((BYTE)Scaled(logic, 255, 0));
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        sprite->SetImage(Scaled(logic, first, last));
        if (Reached(Time(logic, AWARDLOGIC_USER_END))) {
            sprite->ClearDrawFlag(DRAWFLAG_ALPHA);
            sprite->SetImage(last);
            // The other slots are limited to the zoom sounds, so several awards at once do not
            // each play the big-word sound.
            if (slot == 0)
                Sounds_BigWordAward(length);
            logic->SetTimeDelay(500);
            logic->SetState(AWARD_FADESTART);
        }
        break;
    case AWARD_FADESTART:
        SetAwardTimes(logic, 750, 1000);
        soundPlayed = 0;
        logic->SetState(AWARD_FADE);
        break;
    case AWARD_FADE:
        if (!Reached(Time(logic, AWARDLOGIC_USER_START)))
            break;
        if (!soundPlayed) {
            Sounds_PartyAwardZoomOut(slot);
            soundPlayed = 1;
        }
        // Frames and transparency both run opposite to AWARD_GROW, over 250 after a hold of 750.
        sprite->SetImage(Scaled(logic, last, first));
        sprite->SetAlphaValue((BYTE)Scaled(logic, 0, 255));
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        if (Reached(Time(logic, AWARDLOGIC_USER_END)))
            object->Remove();
        break;
    default:
        break;
    }
    return 1;
}
