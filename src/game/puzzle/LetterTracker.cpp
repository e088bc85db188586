// The letter tracker and its hover-glow logic; see the header.
#include "game/puzzle/LetterTracker.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterUtils.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/LogHook.h"

// Keeps one used flag per letter code, draws the marked letters as fixed tiles, and runs the
// pointer logic that puts glows on matching grid tiles. Marking a new letter, resetting and
// loading raise a dirty flag, and the next Update redraws the whole strip. The flags also go to
// and from a saved block of SAVE_SIZE bytes. The pointer logic uses only the static methods, so it
// never reads the used flags.
CLetterTracker g_LetterTracker;

namespace {

const char* const kTrackerSet = "GAME_TRACKER";
const int kHoverMs = 700;

// Both cases change what tiles show, and a glow copies a tile's position and image set just once,
// so the logic starts no hover and drops standing glows meanwhile.
bool IsGridBusy()
{
    return g_GridMgr.IsDoingLetterSpinningSequence() || g_GridMgr.AreAnyLettersFlipping();
}

} // namespace

void CLetterTracker::Clear()
{
    m_nX = m_nY = 0;
    m_bDirty = false;
    for (bool& used : m_aUsed)
        used = false;
}

bool CLetterTracker::Init(int x, int y)
{
    Term();
    m_nX = x;
    m_nY = y;
    return true;
}

// Unlike Clear, this keeps the position and raises the dirty flag, so the next Update takes the
// old marks off the screen.
void CLetterTracker::Reset()
{
    for (bool& used : m_aUsed)
        used = false;
    m_bDirty = true;
    QorLog_Trace("CLetterTracker - cleared\n");
}

void CLetterTracker::AddLetterUsed(int code)
{
    if (!LU_IsLetter(code))
        return;
    // Only the first mark of a letter raises the flag, so trying the same letter again costs no
    // redraw.
    if (!m_aUsed[code]) {
        m_bDirty = true;
        // The strip's letters as the player sees them come and go, for the window tests.
        if (code >= 1 && code <= 26)
            QorLog_Trace("CLetterTracker - %c marked\n", LU_LetterToUpperChar(code));
    }
    m_aUsed[code] = true;
}

bool CLetterTracker::IsLetterUsed(int code) const
{
    return LU_IsLetter(code) && m_aUsed[code];
}

int CLetterTracker::GetNumLettersUsed() const
{
    int count = 0;
    for (bool used : m_aUsed)
        count += used ? 1 : 0;
    return count;
}

int CLetterTracker::GetNumVowelsUsed() const
{
    int count = 0;
    for (int code = LETTER_A; code <= LETTER_Z; code++)
        if (m_aUsed[code] && LU_IsVowel(code))
            count++;
    return count;
}

void CLetterTracker::Update()
{
    if (m_bDirty)
        Draw();
}

// x 587 is the middle of the letter row, which runs from 337 to 837; Draw lays this tile first and
// the marks after it.
void CLetterTracker::Erase()
{
    if (g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(587, 167, kTrackerSet, 0, 0);
}

void CLetterTracker::Draw()
{
    Erase();
    CImageSet* set = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImageSet(kTrackerSet) : nullptr;
    if (set && g_Kez.GetFixedMgr()) {
        int x = 337;
        for (int code = LETTER_A; code <= LETTER_Z; code++) {
            if (!set->GetImage(code))
                continue;
            if (m_aUsed[code])
                g_Kez.GetFixedMgr()->AddTile(x, 167, set, code, 0);
            // Unmarked letters take their column too, so with all 26 images present A stands at
            // 337, B at 357 and Z at 337 + 25 * 20 = 837.
            x += 20;
        }
    }
    m_bDirty = false;
}

unsigned char* CLetterTracker::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    // All 256 entries are written, letters or not, because Load steps over a fixed 256 * 4 = 1024
    // bytes.
    for (bool used : m_aUsed)
        out = PutInt32(out, used ? 1 : 0);
    return out;
}

unsigned char* CLetterTracker::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    // Only the first byte of each entry carries the flag; only the letters can be set.
    for (int i = 0; i < NUM_FLAGS; i++)
        m_aUsed[i] = LU_IsLetter(i) && in[4 * i] != 0;
    m_bDirty = true;
    return in + SAVE_SIZE;
}

int CLetterTracker::GetLetterRect(int x, int y)
{
    for (int code = LETTER_A; code <= LETTER_Z; code++) {
        // The areas are 14 pixels wide at a pitch of 20, both ends included: C covers 370 to 383,
        // and x 384 to 389 belongs to no letter.
        int left = 330 + 20 * (code - 1);
        if (x >= left && x <= left + 13 && y >= 160 && y <= 174)
            return code;
    }
    return 0;
}

int CLetterTracker::AddTrackerGlowsForLetter(int code)
{
    if (!LU_IsLetter(code) || !Shell_IsKezValid())
        return 0;
    int count = 0;
    for (int col = 0; col < g_GridMgr.GetNumCols(); col++)
        for (int row = 0; row < g_GridMgr.GetNumRows(); row++) {
            CGridLetter* cell = g_GridMgr.GetGridLetterAtCow(col, row);
            if (!cell || !cell->GetSprite() || cell->GetLetter() != code)
                continue;
            CSprite* tile = static_cast<CSprite*>(cell->GetSprite());
            CSprite* glow = g_Kez.GetDynamicMgr()->AddSprite(
                SPRITEID_TRACKERGLOW, tile->GetX(), tile->GetY(), 102, "DoNothing", 0);
            if (!glow)
                continue;
            // Frame 20 of a tile's set is its highlighted picture.
            glow->SetImage(tile->GetImageSet(), 20);
            count++;
        }
    return count;
}

int LetterTrackerLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    bool playing = g_nPlaySubState == PLAYSUB_PLAY;
    int under = CLetterTracker::GetLetterRect(g_xCursor, g_yCursor);
    switch (logic->GetState()) {
    case 0:
        object->SetDrawFlag(1);
        logic->SetState(TRACKER_IDLE);
        break;
    case TRACKER_IDLE:
        if (IsGridBusy() || !playing || !under)
            break;
        logic->m_nUser[0] = under;
        logic->m_nUser[1] = 0;
        logic->SetState(TRACKER_HOVERING);
        break;
    case TRACKER_HOVERING:
        // Moving to another letter goes back through idle, which stores the new letter and
        // restarts the time.
        if (under != logic->m_nUser[0]) {
            logic->SetState(TRACKER_IDLE);
            break;
        }
        logic->m_nUser[1] += (LONG)g_dwDeltaTime;
        // At 16 ms a frame the wait ends on the 44th, when the sum reaches 704; a click ends it at
        // once.
        if (logic->m_nUser[1] > kHoverMs || g_bLeftClick || g_bRightClick) {
            if (CLetterTracker::AddTrackerGlowsForLetter(logic->m_nUser[0]) > 0)
                Sounds_LetterTrackerGlow();
            else
                Sounds_LetterTrackerGlowNone();
            // Entered even when no tile matched, so the sound plays once per hover and not on
            // every frame.
            logic->SetState(TRACKER_GLOWING);
        }
        break;
    case TRACKER_GLOWING:
        if (IsGridBusy() || under != logic->m_nUser[0] || !playing) {
            Utils_RemoveSpriteID(SPRITEID_TRACKERGLOW, false);
            logic->SetState(TRACKER_IDLE);
        }
        break;
    }
    return 1;
}
