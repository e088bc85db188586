// The game-over sign; see GameOverSign.h.
#include "game/shell/GameOverSign.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/PlayInput.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "game/shell/GenericLogics.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/KeyMap.h"

// Runs the game-over sign as a state machine on game time: the sign waits below the screen, slides
// in, sets off the reveal of the phrase, and puts up a prompt. A click or the space bar then leads
// to a message posted to the game window, once no letter is still being revealed. The sign stays
// put until it is switched to a slide-out or fade-out state, and posts the same message again when
// that exit ends. Timers and flags live in the logic's slots and are reused from state to state.
void (*g_pfnModeDrawGameOver)() = nullptr;

namespace {

enum {
    STATE_PLACED = 18001,
    STATE_SLIDEIN = 18002,
    STATE_SLIDINGOUT = 18006,
    STATE_REVEALWAIT = 18007, // clicked on while the board still reveals the phrase
    STATE_FADINGOUT = 18014,
    STATE_DONE = 30,
};

const int kSignX = 650;
// Far below the clip rectangle's bottom edge of 726, so the sign is out of sight before it slides
// in and after it slides out.
const int kBelowScreenY = 1368;
const int kRestY = 447;
const DWORD kPromptID = 901;
// The space bar, as the key map names it.
const int kKeySpace = host::kMacKeySpace;
const int kGameOverParam = 18;

// Posted rather than called, so the sub-state changes from the message queue and not in the middle
// of the sign's own logic.
void HandOver()
{
    PostMessage(g_hWnd, WM_COMMAND, CMD_PLAY_SUBSTATE, kGameOverParam);
}

} // namespace

int GameOverSignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = object->GetType() == KEZTYPE_SPRITE ? static_cast<CSprite*>(object) : nullptr;
    DWORD now = g_dwGameTime;
    // Standing with its prompt up waiting for the click, or handed over, the sign is at rest.
    auto state = logic->GetState();
    // In the run state a set m_nValue1 means the prompt is still to come, so the screen does not
    // yet count as still.
    if (state != STATE_DONE && (state != LOGIC_STATE_RUN || slots.m_nValue1))
        Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetX(kSignX);
        object->SetY(kBelowScreenY);
        if (g_pfnModeDrawGameOver)
            g_pfnModeDrawGameOver();
        if (sprite)
            sprite->SetImage("GAME_GAMEOVER", 1);
        // The bottom strip stays uncovered.
        object->SetClipRect(0, 0, 1023, 726);
        logic->SetState(STATE_PLACED);
        break;
    case STATE_PLACED:
        slots.m_nUser4 = object->GetY();
        slots.m_nUser5 = kRestY;
        // The sign holds for a second, then slides for 750 ms: placed at 5000, it moves from 6000
        // to 6750.
        slots.m_dwTime1 = now + 1000;
        slots.m_dwTime2 = now + 1750;
        slots.m_nValue1 = 0;
        slots.m_nValue2 = 0; // the slide cue has not started
        logic->SetState(STATE_SLIDEIN);
        break;
    case STATE_SLIDEIN:
        if (now >= slots.m_dwTime1 && !slots.m_nValue2) {
            Sounds_GameOverSignSlideIn();
            slots.m_nValue2 = 1;
        }
        object->SetY((int)Utils_ScaleToRange((int64_t)slots.m_dwTime1, (int64_t)slots.m_dwTime2,
            (int64_t)slots.m_nUser4, (int64_t)slots.m_nUser5, (int64_t)now));
        if (now >= slots.m_dwTime2) {
            Sounds_GameOverSignSlideInStop();
            // A late frame can land past the end time, so the resting place is set exactly.
            object->SetY(kRestY);
            int revealing = g_PhraseDisplay.RevealAllLetters(150);
            // The prompt waits for the reveal plus 750 ms: a result of 4 gives 150 * 4 + 750 =
            // 1350 ms. A negative result counts as 0, since the cast to DWORD would turn it into a
            // huge delay.
            slots.m_dwTime1 = now + 150 * (DWORD)(revealing > 0 ? revealing : 0) + 750;
            slots.m_nValue1 = 1;
            logic->SetState(LOGIC_STATE_RUN);
        }
        break;
    case LOGIC_STATE_RUN:
        // A click or the space bar is taken even before the prompt is up, which skips the rest of
        // the wait.
        if (!g_bLeftClick && !macIsKeyDown(kKeySpace)) {
            if (now >= slots.m_dwTime1 && slots.m_nValue1) {
                // Cleared first, so the prompt is tried only once, even when there is no manager
                // to add it.
                slots.m_nValue1 = 0;
                CDynamicMgr* mgr = object->GetKez() ? object->GetKez()->GetDynamicMgr() : nullptr;
                CSprite* prompt = mgr ? mgr->AddSprite(kPromptID, object->GetX(), object->GetY() + 190,
                                      object->GetZ() + 1, "AlphaCycle", 0)
                                      : nullptr;
                if (prompt)
                    prompt->SetImage("GAME_GAMEOVER", 2);
            }
            break;
        }
        Utils_RemoveSpriteID(kPromptID, false);
        logic->SetState(STATE_REVEALWAIT);
        // With no letter left to reveal, the hand-over happens in the same frame as the click.
        [[fallthrough]];
    case STATE_REVEALWAIT:
        // The sign says the whole phrase stands on the board: what comes next (the name box, which
        // stops the game's clock) waits until it does.
        if (g_PhraseDisplay.GetNumRevealingLetters() > 0)
            break;
        HandOver();
        // No case handles this state, so the sign stands idle and the message is not posted again
        // each frame.
        logic->SetState(STATE_DONE);
        break;
    case GAMEOVERSIGN_SLIDEOUT:
        // The slot that timed the prompt now marks the start of the exit.
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 750;
        Sounds_GameOverSignSlideOut();
        logic->SetState(STATE_SLIDINGOUT);
        break;
    case STATE_SLIDINGOUT:
        object->SetY((int)Utils_ScaleToRange((int64_t)slots.m_dwTime1, (int64_t)slots.m_dwTime2,
            (int64_t)kRestY, (int64_t)kBelowScreenY, (int64_t)now));
        if (now >= slots.m_dwTime2) {
            HandOver();
            // Removal comes last, as nothing may touch the object after it.
            object->Remove();
        }
        break;
    case GAMEOVERSIGN_FADEOUT:
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 300;
        Sounds_GameOverSignFadeOut();
        logic->SetState(STATE_FADINGOUT);
        break;
    case STATE_FADINGOUT:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2) {
            HandOver();
            object->Remove();
        }
        break;
    }
    return 1;
}
