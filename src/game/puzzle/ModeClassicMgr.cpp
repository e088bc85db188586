// Classic mode; see ModeClassicMgr.h.
#include "game/puzzle/ModeClassicMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/LetterChain.h"
#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "platform/win/Messages.h"

// Supplies what Classic mode adds to the common mode manager: its layout tiles, buttons,
// end-of-level bonus and summary text. Game commands arrive in OnGameCommand, which turns
// Classic's own into posted window messages and hands the rest to CModeMgr. Bonuses reach the
// score either through such a message or directly through GiveBonusAtOnce, and both routes record
// the bonus as given.
CModeClassicMgr g_ModeClassicMgr;

namespace {

// Draw takes the count from the array's size, so a tile can be added here alone.
const ModeLayoutTile_struct s_aryClassicTiles[] = {
    { "GAME_LAYOUTS_COMMON_SCORE", 199, 286 },
    { "GAME_LAYOUTS_COMMON_ROUND", 116, 612 },
    { "GAME_LAYOUTS_CLASSIC_TURNS", 303, 612 },
    { "GAME_LAYOUTS_COMMON_LETTERGRID", 653, 450 },
    { "GAME_LAYOUTS_COMMON_GUESSFRAME", 938, 92 },
    { "GAME_LAYOUTS_CLASSIC_SHUFFLEFRAME", 950, 650 },
    { "GAME_LAYOUTS_CLASSIC_MODELABEL", 929, 747 },
};

} // namespace

CModeClassicMgr::CModeClassicMgr()
{
    Clear();
}

bool CModeClassicMgr::Init(int mode)
{
    Term();
    return CModeMgr::Init(mode);
}

void CModeClassicMgr::Term()
{
    Clear();
}

void CModeClassicMgr::Draw()
{
    CModeMgr::Draw();
    AddLayoutTiles(s_aryClassicTiles, (int)(sizeof s_aryClassicTiles / sizeof s_aryClassicTiles[0]));
}

// Computed afresh from the current turns and best word on each call, so the sign and the score
// agree only while neither changes.
int CModeClassicMgr::GetEndLevelBonus()
{
    return ScoreRules_ClassicLevelBonus(g_nTurns, g_LetterChain.GetBestWordPoints());
}

bool CModeClassicMgr::OnGameCommand(int command, int param, int extra)
{
    switch (command) {
    case GCMD_SUBMIT_WORD:
        PostMessage(g_hWnd, WM_COMMAND, CMD_SUBMIT_WORD, 0);
        return true;
    case GCMD_SHUFFLE:
        PostMessage(g_hWnd, WM_COMMAND, CMD_SHUFFLE, 0);
        return true;
    case GCMD_LEVEL_BONUS:
        Sounds_BonusPointsAwarded();
        // Noted before the message is handled, so a GiveBonusAtOnce call in between doesn't add
        // the same bonus twice. The amount is fixed now, when the message is posted.
        NoteBonusGiven(command);
        PostMessage(g_hWnd, WM_COMMAND, CMD_ADD_SCORE, GetEndLevelBonus());
        return true;
    case GCMD_BONUS_SIGN:
        NoteBonusGiven(command);
        PostMessage(g_hWnd, WM_COMMAND, CMD_ADD_SCORE, SCORERULES_BONUS_SIGN_POINTS);
        return true;
    }
    return CModeMgr::OnGameCommand(command, param, extra);
}

// Adds the bonus without waiting for the message queue, and does nothing if it was already noted.
// Any command other than GCMD_LEVEL_BONUS earns the bonus sign's points.
void CModeClassicMgr::GiveBonusAtOnce(int command)
{
    if (IsBonusGiven(command))
        return;
    NoteBonusGiven(command);
    Play_AddScore(command == GCMD_LEVEL_BONUS ? GetEndLevelBonus() : SCORERULES_BONUS_SIGN_POINTS);
}

void CModeClassicMgr::AddButtons()
{
    AddButton(GCMD_SUBMIT_WORD, 319, 448, "PLAY_BUTTONS_SUBMIT");
    // GCMD_GUESS has no case in OnGameCommand here, so the base class handles it.
    AddButton(GCMD_GUESS, 938, 91, "PLAY_BUTTONS_GUESS");
    AddButton(GCMD_SHUFFLE, 953, 647, "PLAY_BUTTONS_SHUFFLE");
}

void CModeClassicMgr::EraseCurrentWord()
{
    ErasePanel("GAME_LAYOUTS_COMMON_CURRENTWORD", 1);
}

void CModeClassicMgr::DrawEndLevel()
{
    bool wide = false;
    CImage* sign = DrawEndLevelBestWord(0, &wide);
    // Without a sign image there is nothing to write the turns and bonus on.
    if (!sign)
        return;
    char text[64];
    snprintf(text, sizeof text, "x %i", g_nTurns);
    tagRECT rect = { 275, 246, 350, 266 };
    DrawEndLevelText(sign, text, rect, 1600, 8);
    Utils_FormatNumberStringWithCommas(text, GetEndLevelBonus(), nullptr);
    rect = { 275, 298, 350, 318 };
    DrawEndLevelText(sign, text, rect, 1875, 8);
}

void CModeClassicMgr::DrawGameOver()
{
    DrawGameOverReason(g_nTurns <= 0 ? 1 : 3);
}
