// The fireworks show and the piece explosion; see Fireworks.h.
#include "game/shell/Fireworks.h"

#include <algorithm>
#include <string>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "lib/funcs/QorFuncPointList.h"
#include "lib/funcs/QorFuncSimpProjectile.h"
#include "std/QorRandom.h"

// Runs a show of letter balls that fly up in arcs and burst into pieces. Init must come before
// Start, and Start before Update, which launches balls at random until the time is up. Each ball
// and piece is a sprite driven by a logic function in this code, with its path, times and flags
// kept in its LogicSlots. The ball's logic calls ExplodeImagePieces when it bursts, and the pieces
// then fly and fade by themselves. A sprite owns its path objects, and its removal call frees
// them. Everything is timed by g_dwGameTime, and a static count of flying balls limits the
// launches.
int CFireworks::s_nNumFireworks = 0;

namespace {

// Stop and IsFinished find the show's sprites by these two IDs alone.
const DWORD kBallID = 1201;
const DWORD kPieceID = 1202;
const int kBallZ = 1990;
const double kTravelSeconds = 1.7;
// Added to the launch draw for each second since Start.
const double kLaunchRate = 0.03;
const int kMaxInFlight = 4; // a launch is allowed while at most this many fly
const int kPieces = 16;
const int kOnScreenY = 767;

// The ball pictures by letter index 1 .. 4, and where the sixteen breakup pieces of a 64 x 64 ball
// lie in it: a 4 x 4 grid of 16-pixel cells, the same for every letter.
const char* const s_ballSets[5]
    = { nullptr, "GAME_FIREWORKS_L", "GAME_FIREWORKS_E", "GAME_FIREWORKS_X", "GAME_FIREWORKS_I" };
const int s_pieceX[kPieces] = { 0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48 };
const int s_pieceY[kPieces] = { 0, 0, 0, 0, 16, 16, 16, 16, 32, 32, 32, 32, 48, 48, 48, 48 };

// The arcs are mirrored about the back page's height.
int FlipHeight()
{
    // Falls back to the 768 lines of the screen when there is no back page.
    CPageMgr* pages = g_Kez.GetPageMgr();
    CVirtPage* back = pages ? pages->GetBackPage() : nullptr;
    return back ? back->GetHeight() : 768;
}

// The static cast is valid only for these three types. Other objects give null, so callers must
// test the result.
CSprite* AsSprite(CDynamic* object)
{
    int type = object->GetType();
    return type == KEZTYPE_SPRITE || type == KEZTYPE_MULTISPRITE || type == KEZTYPE_CUSTOMSPRITE
        ? static_cast<CSprite*>(object)
        : nullptr;
}

// Clearing the slots lets this run twice on one sprite, which happens when a flight ends and the
// removal call follows. The user data must have been stored as a CQorFuncSimpProjectile pointer,
// since it is cast back to exactly that.
void FreePaths(LogicSlots& slots)
{
    delete static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
    slots.m_pUserData = nullptr;
    delete slots.GetPath();
    slots.m_pPath = nullptr;
}

} // namespace

void CFireworks::Clear()
{
    m_bInitialized = m_bFinished = m_bStarted = m_bStopping = false;
    m_dSeconds = 0;
    m_dwRefTime = m_dwStartTime = 0;
}

// A negative length is refused and leaves the old state alone. A length of 0 means no time limit,
// as Update tests the time only when the length is above 0.
bool CFireworks::Init(double seconds)
{
    if (seconds < 0)
        return false;
    Clear();
    m_dSeconds = seconds;
    m_bInitialized = true;
    s_nNumFireworks = 0;
    return true;
}

// Resets only the flags; sprites already flying stay until they end or Stop removes them.
void CFireworks::Term()
{
    if (m_bInitialized)
        m_bFinished = m_bStarted = m_bStopping = m_bInitialized = false;
}

// Stop leaves m_bStarted set, so a stopped show can start again only after another Init.
void CFireworks::Start()
{
    if (!m_bInitialized || m_bStarted)
        return;
    m_bFinished = false;
    m_dwRefTime = m_dwStartTime = g_dwGameTime;
    m_bStarted = true;
}

void CFireworks::Update()
{
    if (!m_bInitialized || !m_bStarted || m_bStopping)
        return;
    DWORD now = g_dwGameTime;
    if (now <= m_dwRefTime)
        return;
    if (m_dSeconds > 0 && (now - m_dwStartTime) / 1000.0 >= m_dSeconds) {
        Stop();
        return;
    }
    // The reference time stays at the moment of Start, so the odds grow as the show goes on. After
    // 10 seconds 0.3 is added to a draw from 0 to 0.999, so roughly 30 in 100 updates pass 1.
    double chance = Qor_GetRandom(0, 999) / 1000.0 + kLaunchRate * ((now - m_dwRefTime) / 1000.0);
    // With four balls counted one more may still start, which makes five. The count rises in the
    // ball's first logic call, not here.
    if (chance > 1 && s_nNumFireworks <= kMaxInFlight)
        MakeFirework();
}

// Ends the show at once by removing the balls and pieces.
void CFireworks::Stop()
{
    if (!m_bStarted || m_bStopping)
        return;
    Utils_RemoveSpriteID(kBallID, true);
    Utils_RemoveSpriteID(kPieceID, true);
    m_bStopping = true;
}

// Stops new launches but lets the balls in the air fly on and burst.
void CFireworks::StopNoRemove()
{
    if (m_bStarted && !m_bStopping)
        m_bStopping = true;
}

// The finish is noticed only when this is called: the show must be stopping and no ball or piece
// may be left. Once set, the result holds until Start, Term or Init resets it.
bool CFireworks::IsFinished()
{
    if (m_bStopping && !Utils_ExistSpriteID(kBallID) && !Utils_ExistSpriteID(kPieceID))
        m_bFinished = true;
    return m_bFinished;
}

bool CFireworks::MakeFirework()
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    CSprite* ball = mgr ? mgr->AddSprite(kBallID, 0, 0, 0, "FireworksBallLogic", 0) : nullptr;
    if (!ball)
        return false;
    int travel = (int)(kTravelSeconds * 1000);
    int x0 = Qor_GetRandom(0, 1000), y0 = Qor_GetRandom(700, 900);
    // The target lies high on the screen, and y1 is passed both as the end and as the top of the
    // arc, so the ball is still rising on its way there.
    int x1 = Qor_GetRandom(200, 600), y1 = Qor_GetRandom(30, 275);
    auto* path = new CQorFuncSimpProjectileYFlip;
    if (!path->Init_g(FlipHeight(), (int)g_dwGameTime, x0, y0, x1, y1, travel, y1, true, true)) {
        // No slot holds the path yet, so it has to be deleted here.
        delete path;
        ball->Remove();
        return false;
    }
    // The path goes with the ball even when it is removed before its first call.
    ball->SetFlag(DYNFLAG_CALLONREMOVE);
    LogicSlots slots(ball->GetLogic());
    // Cast to the base class before it becomes a void pointer, because the readers cast it back to
    // that base and not to the derived class.
    slots.m_pUserData = static_cast<CQorFuncSimpProjectile*>(path);
    slots.m_nParam1 = y1;
    // The latest moment of the burst, two sevenths before the flight's end: 1700 - 485 gives 1215
    // ms after launch.
    slots.m_dwTime1 = g_dwGameTime + travel - (2 * travel / 7);
    ball->SetX(x0);
    ball->SetY(y0);
    return true;
}

// The first call picks the letter and counts the ball, later calls move it until it bursts, and
// the removal call undoes the count. m_nParam2 holds the letter, m_nParam7 marks a counted ball
// and m_nParam8 a launch sound already played.
int FireworksBallLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    if (logic->GetState() == LOGICSTATE_REMOVING) {
        // Only a ball that was counted leaves the count.
        if (slots.m_nParam7)
            CFireworks::s_nNumFireworks--;
        FreePaths(slots);
        return 1;
    }
    if (logic->GetState() == LOGICSTATE_NEW) {
        slots.m_nParam2 = Qor_GetRandom(1, 4);
        logic->SetState(LOGIC_STATE_WAIT);
        // Without the call on removal the path would leak and the count would never fall, which in
        // time would block all launches.
        object->SetFlag(DYNFLAG_NOHITTEST | DYNFLAG_CALLONREMOVE);
        if (sprite) {
            sprite->SetImage(s_ballSets[slots.m_nParam2]);
            sprite->SetAni("GAME_CYCLE50", 0);
        }
        object->SetZ(kBallZ);
        slots.m_nParam8 = 0;
        slots.m_nParam7 = 1;
        CFireworks::s_nNumFireworks++;
        return 1;
    }
    auto* path = static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
    if (logic->GetState() != LOGIC_STATE_WAIT || !path)
        return 1;
    if (!slots.m_nParam8 && object->GetY() <= kOnScreenY) {
        Sounds_FireworkLaunch();
        slots.m_nParam8 = 1;
    }
    if (now < slots.m_dwTime1) {
        int x = object->GetX(), y = object->GetY();
        path->GetPos((int)now, x, y);
        object->SetX(x);
        object->SetY(y);
    }
    // Y grows downwards, so the first test means the ball has risen above its target height;
    // otherwise the time limit sets off the burst.
    if (object->GetY() < slots.m_nParam1 || now >= slots.m_dwTime1) {
        // Entry 0 of the table is null and must not reach std::string, so an index out of range
        // becomes 1.
        int index = slots.m_nParam2 >= 1 && slots.m_nParam2 <= 4 ? slots.m_nParam2 : 1;
        std::string pieces = std::string(s_ballSets[index]) + "_BREAKUP01";
        CImage* image = sprite ? sprite->GetImage() : nullptr;
        // Pieces rise 50 to 100, end 75 to 150 below their start and 25 to 100 to the side, fly
        // for 750 ms and start fading at 600.
        ExplodeImagePieces(pieces.c_str(), s_pieceX, s_pieceY, kPieces, object->GetX(), object->GetY(),
            object->GetZ(), image ? image->GetWidth() : 0, image ? image->GetHeight() : 0, 50, 100, 75, 150,
            25, 100, 750, 0, 600, kPieceID, 0, 0);
        Sounds_FireworkExplode();
        // The paths go before the removal. The emptied slot also makes any further waiting call
        // return early, so a ball cannot burst twice.
        FreePaths(slots);
        object->Remove();
    }
    return 1;
}

// Moves one piece along its path and sets its alpha from the curve until m_dwTime1, then removes
// it. Both objects must be present, or the piece is left untouched.
int ExplodeImagePiecesLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    if (logic->GetState() == LOGICSTATE_REMOVING) {
        FreePaths(slots);
        return 1;
    }
    if (logic->GetState() == LOGICSTATE_NEW) {
        logic->SetState(LOGIC_STATE_WAIT);
        object->SetFlag(DYNFLAG_NOHITTEST | DYNFLAG_CALLONREMOVE);
        return 1;
    }
    auto* path = static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
    CQorFuncPointList* curve = slots.GetPath();
    if (logic->GetState() != LOGIC_STATE_WAIT || !path || !curve)
        return 1;
    DWORD now = g_dwGameTime;
    if (now < slots.m_dwTime1) {
        int x = object->GetX(), y = object->GetY();
        path->GetPos((int)now, x, y);
        object->SetX(x);
        object->SetY(y);
        double level = 0, unused = 0;
        curve->GetPos((double)now, level, unused);
        // Clamped because converting a double outside 0 to 255 to a BYTE is undefined.
        object->SetAlphaValue((BYTE)(level < 0 ? 0 : level > 255 ? 255 : level));
    } else {
        FreePaths(slots);
        object->Remove();
    }
    return 1;
}

// Returns 0 only for bad arguments; 1 does not promise that a piece was made. Both offset arrays
// need count entries, and frames are numbered from 1, so entry i goes with frame i + 1. A missing
// frame is skipped.
int ExplodeImagePieces(const char* setName, const int* xOffsets, const int* yOffsets, int count, int x, int y,
    int z, int width, int height, int upMin, int upMax, int downMin, int downMax, int sideMin, int sideMax,
    int flightMs, int startDelayMs, int fadeStartMs, DWORD spriteID, int xBias, int yBias)
{
    if (!setName || !xOffsets || !yOffsets || count <= 0 || upMax < upMin || downMax < downMin
        || sideMax < sideMin)
        return 0;
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!mgr || !images)
        return 1;
    DWORD start = g_dwGameTime + (DWORD)startDelayMs;
    // x and y are the middle of the whole picture. For a 64 x 64 ball at 300, 100 the corner is
    // 268, 68, and a 16-pixel piece at offset 16, 16 gets its centre at 292, 92.
    int left = x - width / 2, top = y - height / 2;
    for (int i = 0; i < count; i++) {
        CImage* piece = images->GetImage(setName, i + 1);
        if (!piece)
            continue;
        int px = left + xOffsets[i] + piece->GetWidth() / 2;
        int py = top + yOffsets[i] + piece->GetHeight() / 2;
        int direction = Qor_GetRandom(0, 1) ? 1 : -1;
        // The bias can cancel the draw, as with 25 to the left and a bias of 25; the piece then
        // moves one pixel in its drawn direction.
        int sideways = Qor_GetRandom(sideMin, sideMax) * direction + xBias;
        // Every piece moves sideways.
        int endX = sideways != 0 ? px + sideways : px + direction;
        // Whatever the bias, the end stays at least 5 below the start and the top at least 5 above
        // it, so each arc rises and then falls.
        int endY = std::max(py + Qor_GetRandom(downMin, downMax) + yBias, py + 5);
        int apexY = std::min(py + yBias - Qor_GetRandom(upMin, upMax), py - 5);

        auto* path = new CQorFuncSimpProjectileYFlip;
        bool moves = path->Init_g(FlipHeight(), (int)start, px, py, endX, endY, flightMs, apexY, true, true);
        if (moves) {
            // Samples the start, middle and end of the flight, and drops a piece whose path gives
            // the same point for all three.
            int ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
            path->GetPos((int)start, ax, ay);
            path->GetPos((int)start + flightMs / 2, bx, by);
            path->GetPos((int)start + flightMs, cx, cy);
            moves = !(ax == bx && bx == cx && ay == by && by == cy);
        }
        if (!moves) {
            delete path;
            continue;
        }
        auto* curve = new CQorFuncPointList;
        // The points are offsets from start, while the logic asks with the game time. The level is
        // 0 until fadeStartMs and reaches 255 at the flight's end.
        curve->Init((double)start, 0, false, 10);
        curve->AddPoint(0, 0, 0);
        curve->AddPoint(fadeStartMs, 0, 0);
        curve->AddPoint(flightMs, 255, 0);

        CSprite* sprite = mgr->AddSprite(spriteID, px, py, z, "ExplodeImagePiecesLogic", 0);
        if (!sprite) {
            // Without a sprite nobody owns the two objects, so they are freed before going on to
            // the next piece.
            delete path;
            delete curve;
            continue;
        }
        // Set at once, not left to the first logic call, so a piece removed before that call still
        // frees its path and curve.
        sprite->SetFlag(DYNFLAG_CALLONREMOVE);
        sprite->SetImage(setName, i + 1);
        LogicSlots slots(sprite->GetLogic());
        slots.m_pUserData = static_cast<CQorFuncSimpProjectile*>(path);
        slots.m_pPath = curve;
        slots.m_dwTime1 = start + (DWORD)flightMs;
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        sprite->SetAlphaValue(0);
    }
    return 1;
}
