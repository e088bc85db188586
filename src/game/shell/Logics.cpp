// The logic registry; see Logics.h.
#include "game/shell/Logics.h"

#include "engine/Dynamic.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/PhraseLetter.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/Fireworks.h"
#include "game/shell/GameOverSign.h"
#include "game/shell/GenericLogics.h"
#include "game/shell/PopupTipState.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/ScoreDisplays.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/LogoState.h"
#include "game/shell/PlayState.h"
#include "game/online/Joystick.h"

namespace {

// Binds logic names to the functions that run them, in one constant table read by both AddLogics
// and Logics_GetName. AddLogics walks the table front to back and hands each pair to the engine's
// logic manager, so that code spawning a sprite can ask for its logic by name. It also sets two
// global hooks through which the controller's cursor can find out whether a play screen exists and
// press on it. Both hooks look at g_pPlayState at the time of the call, so they can be installed
// before there is a play screen.
struct LogicEntry {
    // Points at a string literal, so it stays valid for the whole run; Logics_GetName hands out
    // this same pointer and the caller must not free it.
    const char* name;
    KEZLOGICFUNC func;
};

// The registration order is the order of the template ids. The screens, the puzzle and the
// widgets whose bodies are not part of the shell yet register under their names with DoNothing,
// so every name resolves and a spawned object stays as its spawner made it until the owner
// registers the real body under the same name.
const LogicEntry s_logics[LOGICS_NUM_REGISTERED] = {
    { "AniCycle", AniCycle },
    { "DoNothing", DoNothing },
    { "AniCycleRemove", AniCycleRemove },
    { "DoNothingRemove", DoNothingRemove },
    { "AlphaCycle", AlphaCycle },
    { "FlyingObjectLogic", FlyingObjectLogic },
    { "DirectFlyingObjectLogic", DirectFlyingObjectLogic },
    { "PopupHintLogic", PopupHintLogic },
    { "PopupStaticHintLogic", PopupStaticHintLogic },
    { "PopupCursorHintLogic", PopupCursorHintLogic },
    { "AniAlphaForwardLogic", AniAlphaForwardLogic },
    { "SignLogic", SignLogic },
    { "FadeInOutSignLogic", FadeInOutSignLogic },
    { "AttentionFlashLogic", AttentionFlashLogic },
    { "AttentionContinueFlashLogic", AttentionContinueFlashLogic },
    { "FlashLogic", FlashLogic },
    { "TileFadeInLogic", TileFadeInLogic },
    { "GenericQorFuncBaseTXYLogic", GenericQorFuncBaseTXYLogic },
    { "AlphaTrailLogic", AlphaTrailLogic },
    { "PopupPartyHintLogic", PopupPartyHintLogic },
    { "LogoBallLogic", LogoBallLogic },
    { "LogoStarLogic", LogoStarLogic },
    { "LogoUrlLogic", LogoUrlLogic },
    { "LetterGridItemLogic", LetterGridItemLogic },
    { "LetterConnectorLogic", LetterConnectorLogic },
    { "LetterHighlightLogic", LetterHighlightLogic },
    { "LetterPowerupLogic", LetterPowerupLogic },
    { "LetterFinderLogic", LetterFinderLogic },
    { "LetterTrackerLogic", LetterTrackerLogic },
    { "LetterAwardLogic", LetterAwardLogic },
    { "LetterPartyAwardLogic", LetterPartyAwardLogic },
    { "PhraseLetterLogic", PhraseLetterLogic },
    { "ScoreNumberLogic", ScoreNumberLogic },
    { "ScoreDigitLogic", ScoreDigitLogic },
    { "ScoreMatchCharLogic", ScoreMatchCharLogic },
    { "GuessMeterPreAddFlash", GuessMeterPreAddFlash },
    { "GuessMeterTopFlash", GuessMeterTopFlash },
    { "GuessMeterLabel", GuessMeterLabel },
    { "LevelEndSignLogic", LevelEndSignLogic },
    { "LevelEndBonusSignLogic", LevelEndBonusSignLogic },
    { "LevelEndRatingLogic", LevelEndRatingLogic },
    { "LevelRequestServerDataSign", LevelRequestServerDataSign },
    { "LevelStarLogic", LevelStarLogic },
    { "GameOverSignLogic", GameOverSignLogic },
    { "ExplodeImagePiecesLogic", ExplodeImagePiecesLogic },
    { "TokenIconLogic", TokenIconLogic },
    { "TokenSpentLogic", TokenSpentLogic },
    { "FireworksBallLogic", FireworksBallLogic },
    { "SkinSpriteLogic", SkinSpriteLogic },
    { "PopupTipSignLogic", PopupTipSignLogic },
    { "PopupTipArrowLogic", PopupTipArrowLogic },
    { "JoyCursorLogic", JoyCursorLogic },
    { "FastChatMenuLogic", DoNothing },
    { "FastChatMenuSelLogic", DoNothing },
};

// The controller's grid cursor presses on the play screen, and only while there is one.
bool JoyHasPlayScreen()
{
    return g_pPlayState != nullptr;
}

void JoyPressAt(int x, int y)
{
    // The press is passed on as a left click with no flags, so it takes the same path as the
    // mouse. Without a play screen it is dropped.
    if (g_pPlayState)
        g_pPlayState->OnLButtonDown(0, x, y);
}

} // namespace

void AddLogics(CKez* engine)
{
    // The hooks are set before the engine is checked, so they are in place even when the call
    // returns early.
    g_pfnJoyHasPlayScreen = JoyHasPlayScreen;
    g_pfnJoyPressAt = JoyPressAt;
    CLogicMgr* mgr = engine ? engine->GetLogicMgr() : nullptr;
    if (!mgr)
        return;
    // AddLogic is given no id, so the ids rest on the order of these calls: a row inserted in the
    // middle shifts the id of each row after it. The table must also fill LOGICS_NUM_REGISTERED
    // exactly, since a missing row would leave a null name and function that this loop still
    // registers.
    for (const LogicEntry& entry : s_logics)
        mgr->AddLogic(entry.func, entry.name, 0);
}

const char* Logics_GetName(int id)
{
    // Id 0 gives "AniCycle" and 53 gives "FastChatMenuSelLogic", while -1 and 54 give null.
    return id >= 0 && id < LOGICS_NUM_REGISTERED ? s_logics[id].name : nullptr;
}
