// Strategy mode; see ModeStrategyMgr.h.
#include "game/puzzle/ModeStrategyMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/PatNum.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/TokenMgr.h"
#include "game/kit/Sounds.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "lib/gui/QorGuiCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/win/Messages.h"

// Runs Strategy's token economy on top of the shared rules. Buttons arrive in OnGameCommand, which
// checks the price, takes the tokens from g_TokenMgr and posts the command that does the work.
// Bonuses take a slower path: they collect in m_nPendingTokens, and Update moves them to
// g_TokenMgr one at a time, unless SettleForSave moves them all at once. Update also refreshes the
// tool buttons and, when the tokens are gone and the screen is still, posts CMD_OUT_OF_TOKENS
// once.
CModeStrategyMgr g_ModeStrategyMgr;

namespace {

const int kStartTokens = 20;
// Sprites with either of these two ids hold back the out-of-tokens check. One with the second id
// also makes OnGameCommand refuse another big word.
const DWORD kFlyingObjectID = 201;
const DWORD kLetterFinderID = 307;

const ModeLayoutTile_struct s_aryStrategyTiles[] = {
    { "GAME_LAYOUTS_COMMON_SCORE", 199, 286 },
    { "GAME_LAYOUTS_COMMON_ROUND", 116, 612 },
    { "GAME_LAYOUTS_COMMON_LETTERGRID", 653, 450 },
    { "GAME_LAYOUTS_STRATEGY_GUESSFRAME", 938, 92 },
    { "GAME_LAYOUTS_STRATEGY_MODELABEL", 929, 747 },
};

void Post(int command)
{
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, 0);
}

} // namespace

// The object is a global, built before the program's main code runs, so Clear must touch nothing
// beyond its own members.
CModeStrategyMgr::CModeStrategyMgr()
{
    Clear();
}

// The tokens are set after the base has accepted the mode, so a refused mode leaves g_TokenMgr as
// it was, though this object has already been cleared.
bool CModeStrategyMgr::Init(int mode)
{
    Term();
    if (!CModeMgr::Init(mode))
        return false;
    g_TokenMgr.Init(kStartTokens);
    return true;
}

void CModeStrategyMgr::Term()
{
    Clear();
}

void CModeStrategyMgr::Clear()
{
    CModeMgr::Clear();
    m_bOutOfTokensPosted = false;
    m_dwCheckDelay = 0;
    m_dwCountUpTimer = 0;
    m_nPendingTokens = 0;
}

// m_nPendingTokens is left alone, so a bonus still counting up carries on. The delay puts off the
// first out-of-tokens check of the level.
void CModeStrategyMgr::ResetForNewLevel()
{
    m_bOutOfTokensPosted = false;
    m_dwCheckDelay = 1000;
}

int CModeStrategyMgr::GetEndLevelBonusTokens(float average)
{
    return ScoreRules_StrategyLevelBonusTokens(average);
}

// The sign and the payment both take their figure from here, so they agree as long as g_GameStats
// still holds the finished level's words.
int CModeStrategyMgr::GetEndLevelBonusTokens()
{
    return GetEndLevelBonusTokens(g_GameStats.GetAverageLevelWordLength());
}

void CModeStrategyMgr::UpdateButton(int id, int cost)
{
    CQorGuiMgr* gui = g_PlayScreenLink.pGui;
    CQorGuiCtrl* ctrl = gui ? gui->GetControlFromID(id) : nullptr;
    if (!ctrl)
        return;
    // A price equal to the tokens held is affordable: 5 tokens leave a tool costing 5 enabled, and
    // 4 disable it. Update repeats this, so a button comes back when tokens arrive or play
    // resumes.
    if (g_TokenMgr.GetCurrentTokens() < cost || g_nPlaySubState != PLAYSUB_PLAY)
        ctrl->SetDisabled();
    else
        ctrl->ClearDisabled();
}

// Tests the price and takes nothing; the caller subtracts the tokens.
bool CModeStrategyMgr::CanAfford(int cost)
{
    if (cost <= g_TokenMgr.GetCurrentTokens())
        return true;
    Sounds_BadClick();
    return false;
}

void CModeStrategyMgr::Update()
{
    CModeMgr::Update();
    // The timer is not touched while nothing is pending. A bonus of 10 takes about a second to
    // count in.
    if (m_nPendingTokens > 0 && Utils_UpdateCountdownTimer(m_dwCountUpTimer, 100)) {
        g_TokenMgr.AddTokens(1);
        g_TokenMgr.SpinTokenIcon(250, 100);
        Sounds_TokenAdd();
        m_nPendingTokens--;
    }
    g_TokenMgr.Update();
    // Refreshed after the pending token has been added, so the buttons follow the new count in the
    // same update.
    UpdateButton(GCMD_BUY_VOWEL, g_LevelMgr.GetBuyVowelTokenCost());
    UpdateButton(GCMD_PHRASE_HINT, g_LevelMgr.GetPhraseHintTokenCost());
    UpdateButton(GCMD_BIG_WORD, g_LevelMgr.GetBigWordTokenCost());
    UpdateButton(GCMD_SHUFFLE, g_LevelMgr.GetShuffleTokenCost());
    UpdateOutOfTokens();
}

void CModeStrategyMgr::UpdateOutOfTokens()
{
    // Once the command is posted nothing more is sent until ResetForNewLevel or Clear drops the
    // flag.
    if (m_bOutOfTokensPosted) {
        m_dwCheckDelay = 1000;
        return;
    }
    if (m_dwCheckDelay) {
        // The delay is unsigned, so 200 less a frame of 250 would wrap to a huge wait; it becomes
        // 0 instead, and the check runs on the next update.
        m_dwCheckDelay = m_dwCheckDelay > g_dwDeltaTime ? m_dwCheckDelay - g_dwDeltaTime : 0;
        return;
    }
    // The count can reach zero before the token display has caught up, so the end waits for both.
    if (g_TokenMgr.GetCurrentTokens() > 0 || !g_TokenMgr.IsDisplaySynced())
        return;
    // A letter still turning or a sprite in flight means a move is not over yet. The two link
    // functions are tested first because they are null without a play screen.
    bool settled = g_PhraseDisplay.GetNumRevealingLetters() == 0 && !g_GridMgr.IsDoingLetterSpinningSequence()
        && !g_GridMgr.AreAnyLettersFlipping() && !Utils_ExistSpriteID(kFlyingObjectID)
        && !Utils_ExistSpriteID(kLetterFinderID)
        && !(g_PlayScreenLink.ExistCommandDelay && g_PlayScreenLink.ExistCommandDelay())
        && !(g_PlayScreenLink.ExistSubStateDelay && g_PlayScreenLink.ExistSubStateDelay());
    if (!settled) {
        m_dwCheckDelay = 200;
        return;
    }
    Post(CMD_OUT_OF_TOKENS);
    m_bOutOfTokensPosted = true;
}

bool CModeStrategyMgr::OnGameCommand(int command, int param, int extra)
{
    switch (command) {
    // Submitting costs nothing here; the word's price is taken when GCMD_WORD_ACCEPTED comes back.
    case GCMD_SUBMIT_WORD:
        Post(CMD_SUBMIT_WORD);
        return true;
    case GCMD_WORD_ACCEPTED:
        g_TokenMgr.SubCurrentTokens(g_LevelMgr.GetSubmitWordTokenCost());
        return true;
    case GCMD_SHUFFLE: {
        int cost = g_LevelMgr.GetShuffleTokenCost();
        if (CanAfford(cost)) {
            g_TokenMgr.SubCurrentTokens(cost);
            Post(CMD_SHUFFLE);
        }
        return true;
    }
    case GCMD_BIG_WORD: {
        // Refused before the price is looked at, so a click while the letters are moving costs no
        // tokens.
        if (g_GridMgr.IsDoingLetterSpinningSequence() || g_GridMgr.AreAnyLettersFlipping()
            || Utils_ExistSpriteID(kLetterFinderID)) {
            Sounds_BadClick();
            return true;
        }
        int cost = g_LevelMgr.GetBigWordTokenCost();
        // With 8 tokens and a price of 8, 7 are taken and one stays; with 9 tokens the full 8 are
        // taken.
        if (CanAfford(cost)) {
            // The finder never takes the last token.
            g_TokenMgr.SubCurrentTokens(cost == g_TokenMgr.GetCurrentTokens() ? cost - 1 : cost);
            Post(CMD_SHOW_BEST_WORD);
        }
        return true;
    }
    case GCMD_PHRASE_HINT: {
        int cost = g_LevelMgr.GetPhraseHintTokenCost();
        if (CanAfford(cost)) {
            g_TokenMgr.SubCurrentTokens(cost);
            Post(CMD_PHRASE_HINT);
        }
        return true;
    }
    case GCMD_BUY_VOWEL:
        // Paid only when a vowel is chosen in the dialog.
        if (CanAfford(g_LevelMgr.GetBuyVowelTokenCost()))
            Post(CMD_OPEN_VOWEL);
        return true;
    case GCMD_LEVEL_BONUS:
        // Noted as given so that a later GiveBonusAtOnce does not pay the same bonus again.
        NoteBonusGiven(command);
        AddTokens(GetEndLevelBonusTokens());
        return true;
    case GCMD_BONUS_SIGN:
        NoteBonusGiven(command);
        AddTokens(SCORERULES_BONUS_SIGN_TOKENS);
        g_TokenMgr.SpinTokenIcon(500, 50);
        return true;
    }
    return CModeMgr::OnGameCommand(command, param, extra);
}

// Unknown commands stop at IsBonusGiven, so the second amount can only mean the bonus sign.
// Settling then moves everything pending, including tokens left from an earlier bonus.
void CModeStrategyMgr::GiveBonusAtOnce(int command)
{
    if (IsBonusGiven(command))
        return;
    NoteBonusGiven(command);
    AddTokens(command == GCMD_LEVEL_BONUS ? GetEndLevelBonusTokens() : SCORERULES_BONUS_SIGN_TOKENS);
    SettleForSave();
}

void CModeStrategyMgr::SettleForSave()
{
    if (m_nPendingTokens > 0)
        g_TokenMgr.AddTokens(m_nPendingTokens);
    m_nPendingTokens = 0;
}

unsigned char* CModeStrategyMgr::Save(unsigned char* out)
{
    out = CModeMgr::Save(out);
    if (!out)
        return nullptr;
    out = PutBool(out, m_bOutOfTokensPosted);
    out = PutInt32(out, (int32_t)m_dwCheckDelay);
    out = PutInt32(out, (int32_t)m_dwCountUpTimer);
    return PutInt32(out, m_nPendingTokens);
}

// After the base's 4 bytes the flag is read at 0, the delay at 4, the timer at 8 and the pending
// tokens at 12. Save must write the same order and sizes, so change the two together.
unsigned char* CModeStrategyMgr::Load(unsigned char* in)
{
    in = CModeMgr::Load(in);
    if (!in)
        return nullptr;
    m_bOutOfTokensPosted = GetBool(in);
    m_dwCheckDelay = (DWORD)GetInt32(in + 4);
    m_dwCountUpTimer = (DWORD)GetInt32(in + 8);
    m_nPendingTokens = GetInt32(in + 12);
    return in + 16;
}

void CModeStrategyMgr::Draw()
{
    CModeMgr::Draw();
    if (!Shell_IsKezValid())
        return;
    AddLayoutTiles(s_aryStrategyTiles, (int)(sizeof s_aryStrategyTiles / sizeof s_aryStrategyTiles[0]));
    CFixedMgr* fixed = g_Kez.GetFixedMgr();
    // The order must match the rows of buttons set up in AddButtons, from vowel at the top to
    // shuffle at the bottom.
    const int costs[4] = { g_LevelMgr.GetBuyVowelTokenCost(), g_LevelMgr.GetPhraseHintTokenCost(),
        g_LevelMgr.GetBigWordTokenCost(), g_LevelMgr.GetShuffleTokenCost() };
    for (int i = 0; i < 4; i++) {
        // Gives 287, 396, 505 and 614, each 7 below the centre of its button.
        int y = 287 + 109 * i;
        // Every button that costs a token shows its price, one token included.
        fixed->AddTile(961, y, "GAME_LAYOUTS_STRATEGY_BUTTONFRAME", costs[i] <= 0 ? 1 : 2, 0);
        if (costs[i] > 0) {
            CPatNum price;
            if (price.Init("GAME_LAYOUTS_STRATEGY_FRAMENUMBERS", 929, y + 27, 2, 2))
                price.SetNumber(costs[i], true);
            // The digits are already tiles in the fixed layer, so the temporary display can be
            // dropped without losing them.
            price.Term();
        }
    }
    g_TokenMgr.Draw();
}

// Clicks come back to OnGameCommand as these command numbers; GCMD_GUESS has no case there and
// falls through to the base.
void CModeStrategyMgr::AddButtons()
{
    AddButton(GCMD_SUBMIT_WORD, 319, 439, "GAME_LAYOUTS_STRATEGY_SUBMITWORD");
    AddButton(GCMD_GUESS, 938, 85, "PLAY_BUTTONS_GUESS");
    AddButton(GCMD_BUY_VOWEL, 961, 280, "PLAY_BUTTONS_STRATBUYVOWEL");
    AddButton(GCMD_PHRASE_HINT, 961, 389, "PLAY_BUTTONS_STRATPHRASEHINT");
    AddButton(GCMD_BIG_WORD, 961, 498, "PLAY_BUTTONS_STRATBIGWORD");
    AddButton(GCMD_SHUFFLE, 961, 607, "PLAY_BUTTONS_STRATSHUFFLE");
}

void CModeStrategyMgr::EraseCurrentWord()
{
    // A word's price shows in the panel's own box whenever it costs a token, one included, drawn as
    // the buttons on the right draw theirs.
    int cost = g_LevelMgr.GetSubmitWordTokenCost();
    ErasePanel("GAME_LAYOUTS_STRATEGY_CURRENTWORD", cost > 0 ? 2 : 1);
    if (cost > 0 && Shell_IsKezValid()) {
        CPatNum price;
        if (price.Init("GAME_LAYOUTS_STRATEGY_FRAMENUMBERS", 278, 509, 2, 2))
            price.SetNumber(cost, true);
        price.Term();
        // ErasePanel has already drawn the fixed objects, but the price was added after that, so
        // they are drawn again.
        g_Kez.DrawFixedObjects();
    }
}

void CModeStrategyMgr::DrawEndLevel()
{
    // The Strategy sign is frame 3 of the set. Only a long best word takes the wide box; the figures
    // below stand right-aligned in their column, as on Classic's sign.
    bool wide = false;
    // Null while the level-end sign is not up, which makes this method harmless to call from
    // OnRestore and OnScreenChange.
    CImage* sign = DrawEndLevelBestWord(3, &wide);
    if (!sign)
        return;
    const int flags = 8;
    char text[64];
    snprintf(text, sizeof text, "%0.2f", (double)g_GameStats.GetAverageLevelWordLength());
    tagRECT rect = { 275, 238, 350, 276 };
    DrawEndLevelText(sign, text, rect, 1600, flags);
    // Worked out from the unrounded average, not from the two decimals printed in the row above.
    snprintf(text, sizeof text, "%i", GetEndLevelBonusTokens());
    rect = { 275, 297, 350, 317 };
    DrawEndLevelText(sign, text, rect, 1875, flags);
}

// The tokens are read at each drawing: none left picks frame 2, any left picks frame 3.
// DrawGameOverReason puts frame 4 in place of either when the player ended the game.
void CModeStrategyMgr::DrawGameOver()
{
    DrawGameOverReason(g_TokenMgr.GetCurrentTokens() <= 0 ? 2 : 3);
}
