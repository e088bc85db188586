// The rolling counters and the flying word score; see ScoreDisplays.h.
#include "game/puzzle/ScoreDisplays.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/MultiSprite.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"

// Drives two displays through engine logics that keep their state in LogicSlots. A counter holds
// its target in a slot; the setters change only that, and ScoreNumberLogic notices the difference
// on its next run and tells its digit sprites to roll, each through ScoreDigitLogic. A thrown word
// score is laid out once into separate character sprites, which ScoreMatchCharLogic then zooms,
// holds and sends off without further help from the caller. The counters are separate from the
// figures in PlayRound: changing one here does not change g_nScore or g_nTurns.
CMultiSprite* g_pScoreMultiSprite = nullptr;
CMultiSprite* g_pRoundMultiSprite = nullptr;
CMultiSprite* g_pTurnMultiSprite = nullptr;
void (*g_tapFlyingGuessMeterScore)(
    const char* word, DWORD start, DWORD end, int x, int y, int z, int points, int multiplier, bool flag)
    = nullptr;

namespace {

// States of the three logics. The counter and its digits reuse the kit's general states, while the
// flying characters have numbers of their own. Score_IsRolling depends on kCounterRun and
// kDigitIdle being the resting states.
enum {
    kCounterRun = LOGIC_STATE_WAIT,
    kDigitRollWait = LOGIC_STATE_FADEIN,
    kDigitRolling = LOGIC_STATE_FADEOUT,
    kDigitIdle = LOGIC_STATE_IDLE,
    kCharZoomStart = 34001,
    kCharZooming = 34002,
    kCharToMeter = 34003,
    kCharFadeStart = 12049,
    kCharFading = 12050,
};

const int kTextBuffer = 32;
const DWORD kRollStep = 150; // ms between the digits of one roll
const int kRollSwitchFrame = 15; // the spin shows the new digit from this frame on
// The first character of a throw takes about 250 + 1250 + 750 = 2250 ms in Classic and 250 + 1250
// + 500 = 2000 ms where it fades; later ones pause longer.
const DWORD kZoomMs = 250;
const DWORD kPauseMs = 1250;
const DWORD kFlyMs = 750;
const DWORD kFadeMs = 500;
const int kZoomLastFrame = 10;
const int kMeterX = 956, kMeterY = 589;
const int kLinePitch = 43, kCharGap = 2;
const int kMissingWidth = 36, kMissingHalfSlot = 18;

// Builds the format first, because the digit count is only known at run time: 7 digits give
// "%07i", so 1234 becomes "0001234". The width is a minimum, so a larger number yields a longer
// text. m_pUserData must already point to kTextBuffer bytes.
void FormatTarget(CLogic* logic)
{
    LogicSlots slots(logic);
    char format[16];
    snprintf(format, sizeof(format), "%%0%ii", (int)slots.m_nParam2);
    snprintf(static_cast<char*>(slots.m_pUserData), kTextBuffer, format, (int)slots.m_nParam1);
}

// The frame to show of a set, or null when the set is not there.
CImageSet* FindSet(const char* name)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    return images ? images->GetImageSet(name) : nullptr;
}

// One laid-out character of a flying score.
struct ThrowChar {
    char set[64];
    int width; // for the line's width
    int half; // half of the width the character is centred with
};

// The pictures of one line; characters whose set is missing are left out.
int LayOutLine(const char* text, const char* setFormat, bool digitsAsNumbers, ThrowChar* out, int max)
{
    int n = 0;
    for (const char* c = text; *c && n < max; c++) {
        ThrowChar& tc = out[n];
        if (digitsAsNumbers && *c >= '0' && *c <= '9')
            snprintf(tc.set, sizeof(tc.set), setFormat, *c - '0');
        else if (digitsAsNumbers)
            snprintf(tc.set, sizeof(tc.set), "GAME_LETTERS_FLYING_NUMBERS_COMMA");
        else
            snprintf(tc.set, sizeof(tc.set), setFormat, toupper((unsigned char)*c));
        CImageSet* set = FindSet(tc.set);
        // n has not moved yet, so the next character overwrites this entry and the line closes up
        // without a gap.
        if (!set)
            continue;
        CImage* last = set->GetLastImage();
        tc.width = last ? last->GetWidth() : kMissingWidth;
        tc.half = last ? last->GetWidth() / 2 : kMissingHalfSlot / 2;
        n++;
    }
    return n;
}

} // namespace

// Makes no digits itself: ScoreNumberLogic creates them on its first run from the two slots set
// here, so both must be filled before that run.
CMultiSprite* Score_AddNumberMultiSprite(int x, int y, int z, int value, int digits)
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    CMultiSprite* counter = mgr ? mgr->AddMultiSprite(SCORE_COUNTER_ID, x, y, z, "ScoreNumberLogic", 0) : nullptr;
    if (!counter)
        return nullptr;
    LogicSlots slots(counter->GetLogic());
    slots.m_nParam1 = value;
    slots.m_nParam2 = digits;
    return counter;
}

// Only the target changes here. The roll starts when ScoreNumberLogic next runs, so several
// changes before then merge into one roll.
void Score_SetNumber(CMultiSprite* counter, int value)
{
    if (counter && counter->GetLogic())
        LogicSlots(counter->GetLogic()).m_nParam1 = value;
}

// Reads the target, not what the digits show, so a caller sees the new value at once, even in the
// middle of a roll.
int Score_GetNum(CMultiSprite* counter)
{
    return counter && counter->GetLogic() ? (int)LogicSlots(counter->GetLogic()).m_nParam1 : 0;
}

bool Score_IsRolling(CMultiSprite* counter)
{
    if (!counter || !counter->GetLogic())
        return false;
    LogicSlots slots(counter->GetLogic());
    // A counter whose logic has not run yet also counts as rolling. m_nParam3 is the target last
    // handed to the digits, so a difference means a roll is still to be started.
    if (counter->GetLogic()->GetState() != kCounterRun || slots.m_nParam1 != slots.m_nParam3)
        return true;
    for (CSprite* digit = counter->GetFirstSprite(); digit; digit = counter->GetNextSprite())
        if (digit->GetLogic() && digit->GetLogic()->GetState() != kDigitIdle)
            return true;
    return false;
}

int Score_AddNumber(CMultiSprite* counter, int n)
{
    if (!counter)
        return 0;
    Score_SetNumber(counter, Score_GetNum(counter) + n);
    return Score_GetNum(counter);
}

int Score_SubNumber(CMultiSprite* counter, int n)
{
    return counter ? Score_AddNumber(counter, -n) : 0;
}

// Goes through an int32_t so that the field is 4 bytes, and through memcpy so that the buffer
// needs no alignment. The null result replaces the caller's write position, so it must be checked
// before going on.
unsigned char* Score_SaveNum(CMultiSprite* counter, unsigned char* buffer)
{
    if (!counter || !buffer)
        return nullptr;
    int32_t value = Score_GetNum(counter);
    memcpy(buffer, &value, sizeof(value));
    return buffer + sizeof(value);
}

// Sets the target like any other change, so a counter already on screen rolls to the loaded value.
unsigned char* Score_LoadNum(CMultiSprite* counter, unsigned char* buffer)
{
    if (!counter || !buffer)
        return nullptr;
    int32_t value;
    memcpy(&value, buffer, sizeof(value));
    Score_SetNumber(counter, value);
    return buffer + sizeof(value);
}

void Score_AddScore(int n)
{
    Score_AddNumber(g_pScoreMultiSprite, n);
}

void Score_IncRound()
{
    // The last step allowed is 998 to 999, which keeps the round within its three digits.
    if (g_pRoundMultiSprite && Score_GetNum(g_pRoundMultiSprite) <= 998)
        Score_AddNumber(g_pRoundMultiSprite, 1);
}

void Score_DecTurns()
{
    // At 0 the counter stays put, since -1 would put a minus sign among the digits.
    if (g_pTurnMultiSprite && Score_GetNum(g_pTurnMultiSprite) != 0)
        Score_AddNumber(g_pTurnMultiSprite, -1);
}

void Score_IncTurns()
{
    // The last step allowed is 98 to 99, the most that two digits can show.
    if (g_pTurnMultiSprite && Score_GetNum(g_pTurnMultiSprite) <= 98)
        Score_AddNumber(g_pTurnMultiSprite, 1);
}

void Score_AddTurns(int n)
{
    if (g_pTurnMultiSprite && Score_GetNum(g_pTurnMultiSprite) <= 98)
        Score_AddNumber(g_pTurnMultiSprite, n);
}

void Score_SetTurns(int n)
{
    Score_SetNumber(g_pTurnMultiSprite, n);
}

int Score_GetScore()
{
    return Score_GetNum(g_pScoreMultiSprite);
}

int Score_GetRound()
{
    return Score_GetNum(g_pRoundMultiSprite);
}

int Score_GetTurns()
{
    return Score_GetNum(g_pTurnMultiSprite);
}

// Runs the counter in three parts: it frees the text on removal, builds the digit row on the first
// run, and afterwards compares the target with the one last taken up. The row's length is fixed on
// the first run; later targets only change the digits already there.
int ScoreNumberLogic(CDynamic* object)
{
    if (object->GetType() != KEZTYPE_MULTISPRITE)
        return 1;
    CMultiSprite* counter = static_cast<CMultiSprite*>(object);
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    DWORD now = g_dwGameTime;
    // The digits hold the same text pointer but do not own it; this is the one place that frees
    // it.
    if (logic->GetState() == LOGICSTATE_REMOVING) {
        free(slots.m_pUserData);
        slots.m_pUserData = nullptr;
        return 1;
    }
    if (logic->GetState() == LOGICSTATE_NEW) {
        logic->SetState(kCounterRun);
        // Asks for the call with LOGICSTATE_REMOVING, without which the text buffer would leak.
        object->SetFlags(DYNFLAG_CALLONREMOVE);
        // Marks the starting value as already taken up, so a new counter shows it at once instead
        // of rolling to it.
        slots.m_nParam3 = slots.m_nParam1;
        slots.m_pUserData = calloc(1, kTextBuffer);
        FormatTarget(logic);
        const char* text = static_cast<const char*>(slots.m_pUserData);
        int length = (int)strlen(text);
        // Centres the row on the counter. Seven digits span 329, so the first is placed at x - 164
        // + 23 = x - 141 and the last, six steps of 47 further, at x + 141.
        int x = object->GetX() - (length * SCORE_DIGIT_PITCH) / 2 + 23;
        for (int i = 0; i < length; i++, x += SCORE_DIGIT_PITCH) {
            CSprite* digit = counter->AddSprite(
                SCORE_DIGIT_ID, x, object->GetY(), SCORE_COUNTER_Z, "ScoreDigitLogic", 0);
            if (!digit)
                continue;
            LogicSlots d(digit->GetLogic());
            d.m_nParam1 = text[i] - '0';
            // The digit's place in the text, by which a later roll finds the character it has to
            // show.
            d.m_nParam2 = i;
            d.m_pUserData = slots.m_pUserData;
        }
    }
    if (logic->GetState() != kCounterRun || !slots.m_pUserData)
        return 1;
    if (slots.m_nParam1 != slots.m_nParam3) {
        slots.m_nParam3 = slots.m_nParam1;
        FormatTarget(logic);
        const char* text = static_cast<const char*>(slots.m_pUserData);
        int length = (int)strlen(text);
        bool rolling = false;
        DWORD k = 0;
        // Digits before the first difference stay still; that one and all after it in the walk
        // roll, even if unchanged. From 0001234 to 0001334, walked from the left, the 2 starts
        // now, the 3 after 150 ms and the 4 after 300 ms.
        for (CSprite* digit = counter->GetFirstSprite(); digit; digit = counter->GetNextSprite()) {
            LogicSlots d(digit->GetLogic());
            int pos = (int)d.m_nParam2;
            // A row built for a longer number has sprites beyond the end of a shorter text. They
            // get -'0', the result a NUL character would give, which no real digit equals.
            int wanted = pos < length ? text[pos] - '0' : -'0';
            if (!rolling && wanted == d.m_nParam1)
                continue;
            rolling = true;
            d.m_dwTime1 = now + k++ * kRollStep;
            d.m_nParam1 = wanted;
            // Also restarts a digit that is still spinning from an earlier change, so it ends on
            // the latest value.
            digit->GetLogic()->SetState(kDigitRollWait);
        }
    }
    // Comes after the roll is set up, so that a digit due now can start in this same pass.
    counter->UpdateSpriteLogics();
    return 1;
}

// Steps one digit from waiting through spinning to idle. An idle digit has no case below and keeps
// its picture until ScoreNumberLogic gives it a new value and start time.
int ScoreDigitLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = static_cast<CSprite*>(object);
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        sprite->SetImage(LU_GetNumberImageSet((int)slots.m_nParam1));
        object->SetFlags(DYNFLAG_NOHITTEST);
        logic->SetState(kDigitIdle);
        slots.m_nParam3 = slots.m_nParam1;
        break;
    case kDigitRollWait:
        if (g_dwGameTime < slots.m_dwTime1)
            break;
        if (sprite->SetAni("GAME_NUMBERSPIN", 0)) {
            logic->SetState(kDigitRolling);
        } else {
            // Without the spin the digit simply changes.
            sprite->SetImage(LU_GetNumberImageSet((int)slots.m_nParam1));
            logic->SetState(kDigitIdle);
        }
        break;
    case kDigitRolling:
        sprite->UpdateAni();
        // Passing the same frame number lets the picture change to the new digit's set without
        // jumping back to that set's first frame.
        if (sprite->GetImageIndex() == kRollSwitchFrame)
            sprite->SetImage(LU_GetNumberImageSet((int)slots.m_nParam1), kRollSwitchFrame);
        // A sprite left without an animation counts as finished too; otherwise the digit would
        // never become idle and Score_IsRolling would stay true.
        if (!sprite->HasAni() || sprite->IsAniFinished())
            logic->SetState(kDigitIdle);
        break;
    }
    return 1;
}

// Lays out up to three centred lines (word, multiplier, points) and makes one sprite per
// character, all starting at (x, y) with their final places stored in slots. An empty word or a
// multiplier of 1 adds no line, so the points may come first.
void Score_AddFlyingGuessMeterScore(
    const char* word, DWORD start, DWORD end, int x, int y, int z, int points, int multiplier, bool flag)
{
    if (g_tapFlyingGuessMeterScore) {
        g_tapFlyingGuessMeterScore(word, start, end, x, y, z, points, multiplier, flag);
        return;
    }
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    if (!mgr)
        return;
    // Keeps the product sent to the meter from becoming zero or negative through the multiplier.
    // The tap above returns earlier and so receives the caller's raw value.
    if (multiplier <= 0)
        multiplier = 1;
    enum { kMaxLine = 64 };
    ThrowChar lines[3][kMaxLine];
    int counts[3] = { 0, 0, 0 };
    int numLines = 0, pointsLine = -1;
    if (word && *word)
        counts[numLines++] = LayOutLine(word, "GAME_LETTERS_FLYING_LETTERS_%c", false, lines[0], kMaxLine);
    if (multiplier > 1) {
        char times[16];
        snprintf(times, sizeof(times), "x%i", multiplier);
        counts[numLines] = LayOutLine(times, "GAME_LETTERS_FLYING_TIMES_%c", false, lines[numLines], kMaxLine);
        numLines++;
    }
    char number[64];
    Utils_FormatNumberStringWithCommas(number, points, ",");
    // Remembered because its index varies from 0 to 2, and the first character of this line has a
    // special task below.
    pointsLine = numLines;
    counts[numLines] = LayOutLine(number, "GAME_LETTERS_FLYING_NUMBERS_%i", true, lines[numLines], kMaxLine);
    numLines++;

    // With y = 400 and a multiplier, three lines stand at 315, 358 and 401; without one, two lines
    // stand at 365 and 408.
    int top = y - (multiplier > 1 ? 85 : 35);
    int k = 0;
    for (int line = 0; line < numLines; line++) {
        int width = 0;
        for (int i = 0; i < counts[line]; i++)
            width += lines[line][i].width + (i ? kCharGap : 0);
        // Two characters 36 wide make a line of 36 + 2 + 36 = 74. Centred on x = 500 it starts at
        // 463, and the characters are centred at 481 and 519.
        int left = x - width / 2;
        for (int i = 0; i < counts[line]; i++) {
            const ThrowChar& tc = lines[line][i];
            CSprite* sprite = mgr->AddSprite(SCORE_CHAR_ID, x, y, SCORE_CHAR_Z, "ScoreMatchCharLogic", 0);
            if (sprite) {
                sprite->SetImage(tc.set, 1);
                LogicSlots slots(sprite->GetLogic());
                slots.m_nUser3 = left + tc.half;
                slots.m_nUser5 = top + line * kLinePitch;
                // Counts across all lines. Character 0 alone plays the sounds when the throw
                // leaves, so they are heard once and not per character.
                slots.m_nValue1 = k;
                slots.m_nParam3 = 42 * k;
                // Exactly one character carries the command, so the meter is credited once per
                // throw. The line shows the plain points, but the value carried is the product: 50
                // points times 3 sends 150.
                bool carries = line == pointsLine && i == 0;
                slots.m_nParam1 = carries ? SCORE_METER_COMMAND : 0;
                slots.m_nParam2 = carries ? points * multiplier : 0;
            }
            // Place and number move on even when the sprite was refused, so the remaining
            // characters keep their positions and timing.
            left += tc.width + kCharGap;
            k++;
        }
    }
    Sounds_MatchZoomIn();
}

// Takes one character through zoom, pause and exit. The states fall through where no wait is
// needed, so a new character already gets its first zoom frame and position on its first run.
int ScoreMatchCharLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = static_cast<CSprite*>(object);
    DWORD now = g_dwGameTime;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        // The starting point is kept because the zoom overwrites the object's position on each
        // run, while the scaling needs the original.
        slots.m_nUser2 = object->GetX();
        slots.m_nUser4 = object->GetY();
        logic->SetState(kCharZoomStart);
        [[fallthrough]];
    case kCharZoomStart:
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + kZoomMs;
        logic->SetState(kCharZooming);
        [[fallthrough]];
    case kCharZooming:
        if (now < slots.m_dwTime2) {
            sprite->SetImage((int)Utils_ScaleToRangeDword(slots.m_dwTime1, slots.m_dwTime2, 1, kZoomLastFrame, now));
            object->SetX(Utils_ScaleToRange((int)slots.m_dwTime1, (int)slots.m_dwTime2, (int)slots.m_nUser2,
                (int)slots.m_nUser3, (int)now));
            object->SetY(Utils_ScaleToRange((int)slots.m_dwTime1, (int)slots.m_dwTime2, (int)slots.m_nUser4,
                (int)slots.m_nUser5, (int)now));
            break;
        }
        // The last run inside the zoom time usually falls short of the end, so the final frame and
        // place are set outright.
        sprite->SetImage(kZoomLastFrame);
        object->SetX(slots.m_nUser3);
        object->SetY(slots.m_nUser5);
        if (g_nPlayMode == PLAYMODE_CLASSIC || g_nPlayMode == PLAYMODE_STRATEGY || g_nPlayMode == PLAYMODE_PARTY) {
            logic->SetState(g_nPlayMode == PLAYMODE_CLASSIC ? kCharToMeter : kCharFadeStart);
            // Later characters wait longer and so leave one after another: number 3 waits 3 x 42 +
            // 1250 = 1376 ms.
            logic->SetTimeDelay((DWORD)slots.m_nParam3 + kPauseMs);
        } else {
            object->Remove();
        }
        break;
    case kCharToMeter: {
        // The top of the flight is 100 above the character, unless that is level with the meter or
        // lower: from y = 365 it is 265, but from y = 700 the 600 is past 589, so 514 is used.
        int apex = object->GetY() - 100 >= kMeterY ? 514 : object->GetY() - 100;
        CImageSet* set = sprite->GetImageSet();
        // A separate flying sprite takes over with the same picture, command and value, which is
        // why this one can be removed straight away. The fading path never passes the command on.
        Utils_AddFlyingSprite(object->GetX(), object->GetY(), kMeterX, kMeterY, SCORE_CHAR_Z, apex, now,
            now + kFlyMs, set ? set->GetName() : "", sprite->GetImageIndex(), (int)slots.m_nParam1,
            (int)slots.m_nParam2, false, true, false);
        if (slots.m_nValue1 == 0)
            Sounds_MatchFlyOut();
        object->Remove();
        break;
    }
    case kCharFadeStart:
        // Reuses the zoom's two time slots, which are no longer needed once the character has
        // reached its place.
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + kFadeMs;
        if (slots.m_nValue1 == 0)
            Sounds_MatchFadeOut();
        logic->SetState(kCharFading);
        [[fallthrough]];
    case kCharFading:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            object->Remove();
        break;
    }
    return 1;
}
