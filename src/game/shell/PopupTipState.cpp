// The pop-up tips: the play screen's scheduler, the sign with its arrows and buttons, the dialog
// and hint-picture forms; see PopupTipState.h.
#include "game/shell/PopupTipState.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/TokenMgr.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/GenericLogics.h"
#include "game/shell/PlayState.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/Clock.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Messages.h"

namespace {

// States of the sign's and the arrow's logics. SIGN_FADEOUT and ARROW_FADEOUT share the value
// 18013 without a clash, because each logic reads only its own object's state.
enum {
    SIGN_PLACE = 18001,
    SIGN_SLIDING = 18002,
    SIGN_FADEOUT = 18013,
    SIGN_FADING = 19026,
    SIGN_GONE = 19024,
    ARROW_FADEIN = 18026,
    ARROW_FADEOUT = 18013,
    ARROW_FADINGOUT = 18027,
};

const char kSignSet[] = "GAME_POPUPS_SIGN";
int s_nSignTip = 0; // the tip the sign on screen shows, for redrawing its text

// Do fills these two text keys and Init reads them, since the state is pushed with no data of its
// own.
char s_sTitleQnfID[128] = "";
char s_sBodyQnfID[128] = "";

// Gives null when the engine is not up, so a caller must test the result before it uses the
// sprite.
CSprite* AddSprite(DWORD id, int x, int y, int z, const char* logic)
{
    return Shell_IsKezValid() ? g_Kez.GetDynamicMgr()->AddSprite(id, x, y, z, logic, 0) : nullptr;
}

CSprite* AsSprite(CDynamic* object)
{
    return object->GetType() == KEZTYPE_SPRITE ? static_cast<CSprite*>(object) : nullptr;
}

// The times come first, then the values they map to. The unsigned times are widened to 64 bits, so
// a moment before t0 gives a negative difference and not a huge one.
int Lerp(DWORD t0, DWORD t1, LONG a, LONG b, DWORD now)
{
    return (int)Utils_ScaleToRange((int64_t)t0, (int64_t)t1, (int64_t)a, (int64_t)b, (int64_t)now);
}

// The live buttons lie exactly over the pictures DrawTipTextToSign paints: the sign rests at (200,
// 287) and the pictures sit 70 to either side of its centre and 48 below, which gives x 130 and
// 270 at y 335. Move one and the other must follow.
void AddSignButtons()
{
    CQorGuiMgr* gui = CPlayState::GetQorGui();
    struct Row {
        int nID, x, nCommand;
        const char* sSet;
    };
    for (const Row& row : { Row { TIP_SIGN_OK_ID, 130, CMD_TIP_SIGN_OK, "GAME_POPUPS_BUTTONS_OK" },
             Row { TIP_SIGN_OFF_ID, 270, CMD_TIP_SIGN_OFF, "GAME_POPUPS_BUTTONS_DISABLE" } }) {
        CQorGuiKez32SpriteButtonCtrl* button = new CQorGuiKez32SpriteButtonCtrl;
        // The manager holds the button only if both steps succeed; after a failure of either it
        // still belongs to this function and is deleted here.
        if (!button->Init(row.nID, row.x, 335, 2220, row.nCommand, &g_Kez, row.sSet, 128)
            || !gui->AddControl(button, true))
            delete button;
    }
}

// Runs when the sign stands aside, when its fade starts and again when it goes, so the buttons may
// already have been taken away.
void RemoveSignButtons()
{
    CQorGuiMgr* gui = CPlayState::GetQorGui();
    gui->RemoveControl(TIP_SIGN_OK_ID);
    gui->RemoveControl(TIP_SIGN_OFF_ID);
}

// The grid letter a tip about power-ups points at.
CGridLetter* PowerupLetterForTip(int tip)
{
    if (tip == 11)
        return g_GridMgr.GetGridLetterWithVowelPowerup();
    if (tip == 12)
        return g_GridMgr.GetGridLetterWithMultiPowerup();
    if (tip == 13)
        return g_GridMgr.GetGridLetterWithTokenPowerup();
    return nullptr;
}

} // namespace

// --- the scheduler, part of the play screen ---

bool CPlayState::RequestPopupTip(int tip, int x, int y, int placement, DWORD delay)
{
    // A tip belongs to undisturbed play: there is none in a Party game, while another state covers
    // the play screen, or outside the play sub-state.
    CPlayState* play = g_pPlayState;
    if (!play || g_nPlayMode == PLAYMODE_PARTY || g_StateMgr.ExistSaveState() || g_nPlaySubState != PLAYSUB_PLAY)
        return false;
    // One request is held at a time; a later one is refused and does not replace it. Tip 0 stands
    // for no tip.
    if (play->ExistTipRequest() || tip == 0)
        return false;
    if (g_User.IsDisableTips() || g_User.IsTipDisplayed(tip))
        return false;
    if (Utils_ExistSpriteID(1301) || Utils_ExistSpriteID(1302) || Utils_ExistSpriteID(1303))
        return false;
    // The due time is on the game's clock, the same one UpdatePopupTip compares it with.
    play->m_dwTipTime = g_dwGameTime + delay;
    if (play->m_dwTipTime == 0)
        play->m_dwTipTime = 1; // 0 means no request
    play->m_nTipNumber = tip;
    play->m_nTipPlacement = placement;
    play->m_nTipX = x;
    play->m_nTipY = y;
    // Clicks are to be ignored until a little after the tip is due: a delay of 100 asks for 150
    // ms.
    Utils_AddIgnoreClickTime(delay + 50);
    return true;
}

// Tip 1 gets the middle of the 1024 by 768 screen, the others a fixed point. Placement 5 centres a
// hint picture on the point; the sign and the dialog take no notice of either.
bool CPlayState::RequestPopupTip(int tip, DWORD delay)
{
    return tip == 1 ? RequestPopupTip(tip, 512, 384, 5, delay) : RequestPopupTip(tip, 650, 190, 5, delay);
}

// Each of the three ways to show a tip ends with this, whether or not the tip appeared. A refused
// tip is not marked as displayed, so the rules can ask for it again.
void CPlayState::ClearTipRequest()
{
    m_dwTipTime = 0;
    m_nTipNumber = 0;
    m_nTipPlacement = 0;
    m_nTipX = m_nTipY = 0;
}

// The request stays until a show method clears it, so the command may be posted on several updates
// in a row. A command that comes after the clearing finds tip 0, which those methods refuse.
void CPlayState::UpdatePopupTip()
{
    if (m_dwTipTime && m_nTipNumber > 0 && g_dwGameTime >= m_dwTipTime)
        PostMessage(g_hWnd, WM_COMMAND, CMD_SHOW_TIP_SIGN, 0);
}

// Keeps the idle clocks and asks for the first tip whose rule holds and which the player has not
// seen. Nothing here advances during the five seconds after a tip, so the idle clocks stand still
// for that time too.
void CPlayState::UpdatePopupHints()
{
    // Outlives levels and games. The count is tested for being equal, not greater, so a new game
    // that starts again from zero also restarts the no-new-word clock.
    static int s_nLastWordsMade = 0;
    static DWORD s_dwGateOpenedAfter = 0;
    if (g_nPlayMode == PLAYMODE_PARTY || g_dwGameTime - g_dwLastTipTime <= 4999)
        return;
    // Five seconds of the game's time after a sign, the rules may call the next one: said once in
    // the log for each sign, as the game's clock has it (it runs behind the wall clock when frames
    // come late), for whoever waits to play on until a tip can follow.
    if (s_dwGateOpenedAfter != g_dwLastTipTime) {
        s_dwGateOpenedAfter = g_dwLastTipTime;
        Utils_LogTrace("CPopupTipState - the next tip may come\n");
    }
    DWORD dt = g_dwDeltaTime;
    // Each clock adds up the frame times while its condition lasts and drops to 0 on the first
    // frame it does not.
    g_dwValidWordSitTime = g_LetterChain.AreCurrentLinksValidWord() ? g_dwValidWordSitTime + dt : 0;
    g_dwNoLetterClickTime = g_LetterChain.GetNumLinks() > 0 ? 0 : g_dwNoLetterClickTime + dt;
    g_dwNoNewWordTime = g_nNumWordsMade == s_nLastWordsMade ? g_dwNoNewWordTime + dt : 0;
    s_nLastWordsMade = g_nNumWordsMade;
    // A press of a button on the screen counts as activity, though it neither links a letter nor
    // makes a word.
    if (g_bGuiButtonClick)
        g_dwNoLetterClickTime = g_dwNoNewWordTime = 0;
    // Tested after the clocks are brought up to date, so they keep running while tips are off or a
    // request is waiting.
    if (g_User.IsDisableTips() || g_nPlaySubState != PLAYSUB_PLAY || ExistTipRequest())
        return;

    bool classic = g_nPlayMode == PLAYMODE_CLASSIC, strategy = g_nPlayMode == PLAYMODE_STRATEGY;
    DWORD quiet = g_dwNoLetterClickTime;
    int used = g_LetterTracker.GetNumLettersUsed();
    DWORD t = g_dwGameTime - g_dwLastTipTime;
    DWORD inLevel = m_dwTimeInSubState;
    int level = g_nLevel;
    int percent = g_PhraseDisplay.GetPercentRevealed();
    struct Rule {
        int nTip;
        bool bMatch;
    };
    // The order is the priority. At level 3 with five letters used, tip 9 comes before tip 10,
    // which also needs tip 9 to have been displayed; as that sign's end restarts t, tip 10 follows
    // more than 12 seconds later at the earliest.
    const Rule rules[] = {
        { 2, level == 1 && g_nNumLettersClicked == 0 && quiet > 15000 },
        { 3, level == 1 && g_nNumWordsMade == 0 && g_dwValidWordSitTime > 15000 },
        { 8, classic && g_nNumShuffleButtons == 0 && g_nNumWordsMade >= 4 && g_dwNoNewWordTime > 15000 },
        { 9, level >= 2 && used >= 5 && t > 12000 },
        { 10, g_User.IsTipDisplayed(9) && level >= 3 && used >= 5 && t > 12000 },
        { 15, strategy && quiet > 5000 && used > 4 && g_nNumBuyVowelButtons == 0
                  && g_LetterTracker.GetNumVowelsUsed() == 0 },
        { 16, strategy && quiet > 5000 && percent <= 32 && used > 2 && level >= 2 && g_nNumPhraseHintButtons == 0 },
        { 17, strategy && quiet > 4000 && used > 2 && level >= 3 && g_nNumBigWordButtons == 0 },
        { 18, strategy && g_nNumShuffleButtons == 0 && g_nNumWordsMade >= 4 && g_dwNoNewWordTime > 15000 },
        { 6, classic && g_nTurns <= 4 },
        { 7, strategy && g_TokenMgr.GetCurrentTokens() <= 4 },
        { 12, classic && g_GridMgr.GetGridLetterWithMultiPowerup() != nullptr },
        { 11, classic && g_GridMgr.GetGridLetterWithVowelPowerup() != nullptr },
        { 13, strategy && g_GridMgr.GetGridLetterWithTokenPowerup() != nullptr },
        { 19, classic && g_GuessMeter.IsRisingToTop() },
        { 20, percent >= 60 && quiet > 2000
                  && ((classic && !g_User.IsTipDisplayed(6)) || (strategy && !g_User.IsTipDisplayed(7))) },
        { 21, inLevel > 35000 && level >= 3 && quiet > 2000 },
        { 22, inLevel > 25000 && level >= 2 && quiet > 2000 },
    };
    // One request per update at most. If it is refused, the same rule is tried again on the next
    // update for as long as it matches.
    for (const Rule& rule : rules)
        if (rule.bMatch && !g_User.IsTipDisplayed(rule.nTip)) {
            // The power-up tips 11 to 13 wait 500 ms, the rest 100 ms.
            RequestPopupTip(rule.nTip, rule.nTip >= 11 && rule.nTip <= 13 ? 500 : 100);
            return;
        }
}

void CPlayState::DoPopupTipSign()
{
    CPopupTipState::DoSign(m_nTipNumber);
    ClearTipRequest();
}

void CPlayState::DoPopupTip()
{
    CPopupTipState::Do(m_nTipNumber, m_nTipX, m_nTipY);
    ClearTipRequest();
}

void CPlayState::DoPopupTipSprite()
{
    CPopupTipState::DoSprite(m_nTipNumber, m_nTipX, m_nTipY, m_nTipPlacement);
    ClearTipRequest();
}

// --- the sign ---

bool CPopupTipState::DrawTipTextToSign(int tip)
{
    // Frame 0 is the empty sign and frame 1 the one the sprite shows. Frame 1 is composed anew for
    // each tip; if either frame or the tip's text is missing, nothing is drawn and the sign does
    // not appear.
    CImageMgr* images = g_Kez.GetImageMgr();
    CImage* blank = images ? images->GetImage(kSignSet, 0) : nullptr;
    CImage* sign = images ? images->GetImage(kSignSet, 1) : nullptr;
    if (!blank || !sign)
        return false;
    char key[32], text[1024] = "";
    // Tip 7, for example, reads the text QIS_POPUP_TIP_7.
    snprintf(key, sizeof key, "QIS_POPUP_TIP_%i", tip);
    QorInfoLoadString(key, text, 1023, "");
    if (!text[0])
        return false;
    // The copy has to come first: it wipes the previous tip's text and button pictures off the
    // frame.
    Utils_ImageCopy(sign, blank, true);
    int hw = sign->GetWidth() / 2, hh = sign->GetHeight() / 2;
    // These are only pictures, which slide and fade with the sign; the controls that take clicks
    // are laid over them by AddSignButtons once it rests.
    if (CImage* ok = images->GetImage("GAME_POPUPS_BUTTONS_OK", 1))
        Utils_ImageToImageBlitTrans(sign, ok, hw - 70, hh + 48);
    if (CImage* off = images->GetImage("GAME_POPUPS_BUTTONS_DISABLE", 1))
        Utils_ImageToImageBlitTrans(sign, off, hw + 70, hh + 48);
    // A tip of four lines or more is drawn smaller, so that it stays inside the sign's border.
    tagRECT rect = { 26, 36, 358, 115 };
    int size = 1200;
    // Measures the text at 1200, 1100 and 1000 and stops at the first size whose height fits the
    // 79 pixels of the rectangle. If none does, 900 is used without measuring. With QORTEXT_REPORT
    // the text's bounds come back in l, t, r and b.
    for (; size > 900; size -= 100) {
        int l = (int)rect.left, t = (int)rect.top, r = (int)rect.right, b = (int)rect.bottom;
        if (!g_QorText.Draw((CDirectSurf*)nullptr, text, l, t, r, b, "Primary", 0, size, 0xFFFFFF, 255, 1, 1, 0,
                128, 0, QORTEXT_REPORT, 0)
            || (t >= rect.top && b <= rect.bottom))
            break;
    }
    Utils_DrawQorTextToImage(sign, text, &rect, "Primary", 0, size, 0xFFFFFF, 255, 1, 1, 0, 128, 0, 0, 0);
    return true;
}

// The point is where the arrow's tip goes, and directions follow the numeric keypad: 1 points down
// and left, 9 up and right. The sprite is placed by its centre, so it is moved back by half the
// image: with a 40 by 40 image, direction 9 at (908, 115) is centred on (888, 135).
void CPopupTipState::AddTipArrow(int x, int y, int direction)
{
    char set[48];
    snprintf(set, sizeof set, "GAME_POPUPS_ARROWS_DIR%i", direction);
    CImage* image = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage(set, 1) : nullptr;
    int hw = image ? image->GetWidth() / 2 : 0, hh = image ? image->GetHeight() / 2 : 0;
    int cx = x, cy = y;
    switch (direction) {
    case 1:
        cx = x + hw, cy = y - hh;
        break;
    case 2:
        cy = y - hh;
        break;
    case 3:
        cx = x - hw, cy = y - hh;
        break;
    case 6:
        cx = x - hw;
        break;
    case 7:
        cx = x + hw, cy = y + hh;
        break;
    case 8:
        cy = y + hh;
        break;
    case 9:
        cx = x - hw, cy = y + hh;
        break;
    }
    // The arrow bobs for as long as the sign stands, which the sign's coming to rest leaves out.
    g_Kez.SetRestlessID(SPRITEID_TIPARROW);
    if (CSprite* arrow = AddSprite(SPRITEID_TIPARROW, cx, cy, 2210, "PopupTipArrowLogic")) {
        arrow->SetImage(set, 1);
        // PopupTipArrowLogic reads the direction from this slot; with a value outside 1 to 9 the
        // arrow would not bob.
        LogicSlots(arrow->GetLogic()).m_nUser6 = direction;
    }
}

bool CPopupTipState::DoSign(int tip)
{
    // Drawing is the last test on purpose: the image is shared, so a call made while a sign is up
    // must stop before it paints over that sign's text.
    if (tip == 0 || g_StateMgr.ExistSaveState() || g_nPlaySubState != PLAYSUB_PLAY
        || Utils_ExistSpriteID(SPRITEID_TIPSIGN) || !DrawTipTextToSign(tip))
        return false;
    CSprite* sign = AddSprite(SPRITEID_TIPSIGN, 200, 87, 2200, "PopupTipSignLogic");
    if (!sign)
        return false;
    LogicSlots(sign->GetLogic()).m_nUser6 = tip;
    // OnRestore needs the number to draw the same text again.
    s_nSignTip = tip;
    // Tips without a case here, such as 2 and 21, show the sign with no arrow.
    switch (tip) {
    case 3:
        AddTipArrow(354, 414, 1);
        break;
    case 6:
    case 7:
        AddTipArrow(354, 582, 1);
        AddTipArrow(908, 115, 9);
        break;
    case 8:
        AddTipArrow(958, 670, 8);
        break;
    case 9:
    case 10:
        AddTipArrow(387, 183, 8);
        break;
    case 11:
    case 12:
    case 13:
        // The letter is looked up now and not when the tip was requested, as the grid may have
        // changed since. If it is gone, the sign stands without an arrow.
        if (CGridLetter* cell = PowerupLetterForTip(tip))
            if (cell->GetSprite())
                AddTipArrow(cell->GetSprite()->GetX(), cell->GetSprite()->GetY(), 9);
        break;
    // Worked out, the arrow's y is 262 for tip 15, 371 for 16, 480 for 17 and 589 for 18.
    case 15:
    case 16:
    case 17:
    case 18:
        // Strategy's token buttons stand in a column at x 961, 109 apart from y 280, hard by the
        // grid's right edge (898): the arrow comes down onto the top edge of its button, right of
        // the label and of the price box of the frame above, so it covers neither them nor the grid.
        AddTipArrow(985, 280 + 109 * (tip - 15) - 18, 2);
        break;
    case 19:
        AddTipArrow(930, 215, 6);
        break;
    case 20:
        AddTipArrow(908, 115, 9);
        break;
    case 22:
        AddTipArrow(707, 733, 1);
        break;
    }
    // Marked only once the sign exists, so a tip refused above can still be shown later.
    g_User.SetTipDisplayed(tip);
    Utils_LogTrace("CPopupTipState - tip %i shows\n", tip);
    return true;
}

// A sign that is already fading is left alone; sending it back to the fade's start would begin its
// 500 ms again.
void CPopupTipState::RemoveSignFade()
{
    Utils_SetStateForSpriteIDIfNotState(SPRITEID_TIPSIGN, TIPSIGN_FADEOUT, SIGN_FADING);
}

// The text was painted into the image at run time and is not part of the stored picture, so it has
// to be painted again when images are restored.
bool CPopupTipState::OnRestore()
{
    if (Utils_ExistSpriteID(SPRITEID_TIPSIGN))
        DrawTipTextToSign(s_nSignTip);
    return true;
}

bool CPopupTipState::OnScreenChange()
{
    return OnRestore();
}

namespace {

// A long word's award grows over the grid and flies to the score, across the sign's place: while it
// is up the sign stands aside (hidden, its buttons gone, nothing it would take a click for) and comes
// back once the award has landed. m_nValue2 is 1 while it stands aside. True while it does, or on the
// frame it comes back; buttons are only handled once the sign has settled.
bool StandAsideForAward(CDynamic* object, LogicSlots* slots, bool settled)
{
    bool award = Utils_ExistSpriteID(SPRITEID_BIGWORDAWARD);
    // No change since the last frame: the answer is simply whether the sign is aside. The code
    // below runs only on the frame an award appears or goes.
    if (award == (slots->m_nValue2 != 0))
        return award;
    slots->m_nValue2 = award ? 1 : 0;
    if (award) {
        object->SetDrawFlag(DRAWFLAG_HIDDEN);
        // During the slide there are no buttons yet. The end of the slide adds them, or, if the
        // sign is aside at that moment, its return to view does.
        if (settled)
            RemoveSignButtons();
    } else {
        object->ClearDrawFlag(DRAWFLAG_HIDDEN);
        if (settled)
            AddSignButtons();
    }
    // True on the frame of the return as well, so that the resting sign restarts its click pause
    // from then.
    return true;
}

} // namespace

// Slots: m_dwTime1/2 the slide or fade, m_nValue1 the slide cue played, m_dwTime3 when it settled,
// m_nValue2 1 while it stands aside for a word's award.
int PopupTipSignLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    if (logic->GetState() != LOGIC_STATE_RUN)
        Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetX(200);
        object->SetY(87);
        // Nothing above y 178 is drawn. The sign starts centred at y 87 and so seems to slide out
        // from under that line.
        object->SetClipRect(0, 178, 1023, 767);
        if (sprite)
            sprite->SetImage(kSignSet, 1);
        logic->SetState(SIGN_PLACE);
        break;
    case SIGN_PLACE:
        // The slide starts after 250 ms and lasts 750 ms: at 625 ms the sign is halfway, at y 187.
        slots.m_dwTime1 = now + 250;
        slots.m_dwTime2 = now + 1000;
        slots.m_nValue1 = 0;
        slots.m_nValue2 = 0;
        logic->SetState(SIGN_SLIDING);
        break;
    case SIGN_SLIDING:
        if (now >= slots.m_dwTime1 && !slots.m_nValue1) {
            Sounds_PopupTipSignSlideIn();
            slots.m_nValue1 = 1;
        }
        object->SetY(Lerp(slots.m_dwTime1, slots.m_dwTime2, 87, 287, now));
        StandAsideForAward(object, &slots, false);
        if (now >= slots.m_dwTime2) {
            Sounds_PopupTipSignSlideStop();
            // The last frame may come after the end time, so the sign is set exactly where its
            // buttons expect it.
            object->SetY(287);
            if (!slots.m_nValue2)
                AddSignButtons();
            slots.m_dwTime3 = now;
            logic->SetState(LOGIC_STATE_RUN);
        }
        break;
    case LOGIC_STATE_RUN:
        if (StandAsideForAward(object, &slots, true)) {
            slots.m_dwTime3 = now; // back in view: a click needs the same pause as when it first settled
            break;
        }
        // For 650 ms nothing dismisses the sign, so a click meant for the game does not close it
        // unread. After that a click, the space key, a screen button or the end of play does.
        if (now - slots.m_dwTime3 >= 650
            && (g_bLeftClick || macIsKeyDown(host::kMacKeySpace) || g_bGuiButtonClick
                || g_nPlaySubState != PLAYSUB_PLAY))
            logic->SetState(SIGN_FADEOUT);
        break;
    // SIGN_FADEOUT is the sign's own way here, TIPSIGN_FADEOUT the one RemoveSignFade sets from
    // outside.
    case SIGN_FADEOUT:
    case TIPSIGN_FADEOUT:
        // The arrows fade in 275 ms and are gone before the sign, which takes 500 ms. The buttons
        // go at once, so they cannot be pressed during the fade.
        Utils_SetStateForSpriteID(SPRITEID_TIPARROW, ARROW_FADEOUT);
        RemoveSignButtons();
        Sounds_PopupTipSignFadeOut();
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 500;
        logic->SetState(SIGN_FADING);
        break;
    case SIGN_FADING:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        // The alpha value works as transparency: a fade-out runs from 0 to 255, and the arrow's
        // fade-in from 255 to 0.
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            logic->SetState(SIGN_GONE);
        break;
    case SIGN_GONE:
        // The quiet time between tips counts from the sign's end, not its start: a sign gone at
        // 60000 lets the rules run again from 65000.
        g_dwLastTipTime = now;
        RemoveSignButtons();
        Utils_RemoveSpriteID(SPRITEID_TIPARROW, false);
        object->Remove();
        break;
    }
    return 1;
}

// Slots: m_nUser6 the direction, m_dwTime1/2 the fade, m_dwTime3 the next step, m_nValue1 the
// steps taken in the current run, m_nValue2 1 while moving back from the target.
int PopupTipArrowLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = AsSprite(object);
    DWORD now = g_dwGameTime;
    if (logic->GetState() != LOGIC_STATE_RUN)
        Logic_NoteSettling();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        object->SetAlphaValue(255);
        if (sprite)
            sprite->SetAni("GAME_CYCLE100", 1);
        logic->SetTimeDelay(450);
        logic->SetState(ARROW_FADEIN);
        // Zero means the fade has not begun. ARROW_FADEIN starts its clock on its first call, so
        // time spent before that call does not shorten the 350 ms fade.
        slots.m_dwTime1 = 0;
        break;
    case ARROW_FADEIN:
        if (!slots.m_dwTime1) {
            slots.m_dwTime1 = now;
            slots.m_dwTime2 = now + 350;
        }
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 255, 0, now));
        if (now >= slots.m_dwTime2) {
            object->ClearDrawFlag(DRAWFLAG_ALPHA);
            slots.m_dwTime3 = now + 50;
            slots.m_nValue1 = 0;
            // The arrow stands at its target now, so its first run has to lead away from it.
            slots.m_nValue2 = 1;
            logic->SetState(LOGIC_STATE_RUN);
        }
        break;
    case LOGIC_STATE_RUN: {
        if (now < slots.m_dwTime3)
            break;
        // Counted from this frame and not from the last due time, so late frames slow the bobbing
        // but do not make the arrow jump.
        slots.m_dwTime3 = now + 50;
        static const int dx[10] = { 0, -1, 0, 1, -1, 0, 1, -1, 0, 1 };
        static const int dy[10] = { 0, 1, 1, 1, 0, 0, 0, -1, -1, -1 };
        int dir = slots.m_nUser6 >= 1 && slots.m_nUser6 <= 9 ? (int)slots.m_nUser6 : 5;
        int sign = slots.m_nValue2 ? -1 : 1;
        // One pixel along each axis of the direction per step, against it on the way back.
        // Direction 1 first moves right and up, then left and down.
        object->SetX(object->GetX() + sign * dx[dir]);
        object->SetY(object->GetY() + sign * dy[dir]);
        // Six steps of 50 ms each way make a cycle of about 600 ms. Both runs are equally long, so
        // the arrow returns to its exact starting point and does not drift.
        if (++slots.m_nValue1 >= 6) {
            slots.m_nValue1 = 0;
            slots.m_nValue2 = !slots.m_nValue2;
        }
        break;
    }
    case ARROW_FADEOUT:
        object->SetDrawFlag(DRAWFLAG_ALPHA);
        slots.m_dwTime1 = now;
        slots.m_dwTime2 = now + 275;
        logic->SetState(ARROW_FADINGOUT);
        break;
    case ARROW_FADINGOUT:
        object->SetAlphaValue(Logic_FadeLevel(slots.m_dwTime1, slots.m_dwTime2, 0, 255, now));
        if (now >= slots.m_dwTime2)
            object->Remove();
        break;
    }
    return 1;
}

// --- the hint picture ---

bool CPopupTipState::DoSprite(int tip, int x, int y, int placement)
{
    if (tip == 0 || g_StateMgr.ExistSaveState() || g_nPlaySubState != PLAYSUB_PLAY)
        return false;
    CImage* image = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage("GAME_POPUPS", tip) : nullptr;
    int hw = image ? image->GetWidth() / 2 : 0, hh = image ? image->GetHeight() / 2 : 0;
    static const int sx[10] = { 0, -1, 0, 1, -1, 0, 1, -1, 0, 1 };
    static const int sy[10] = { 0, 1, 1, 1, 0, 0, 0, -1, -1, -1 };
    // The placement is the side of the point on which the picture lies, by the same keypad layout:
    // 9 puts it above and to the right, 5 centres it. 100 lies outside the range, so it also
    // centres the picture, and it picks the cursor logic below.
    int p = placement >= 1 && placement <= 9 ? placement : 5;
    CSprite* sprite = AddSprite(SPRITEID_POPUPHINT, x + sx[p] * hw, y + sy[p] * hh, 2120,
        placement == 100 ? "PopupCursorHintLogic" : "PopupHintLogic");
    if (!sprite)
        return false;
    sprite->SetImage("GAME_POPUPS", tip);
    sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
    Sounds_PopupTip();
    g_User.SetTipDisplayed(tip);
    Utils_LogTrace("CPopupTipState - tip %i shows\n", tip);
    return true;
}

// --- the dialog ---

CPopupTipState::CPopupTipState()
{
    m_dwOpenTick = 0;
}

bool CPopupTipState::Do(int tip, int, int)
{
    // Only the how-to-play tip has a dialog, in the middle of the screen.
    if (tip != 1 || macIsMouseButtonDown() || g_StateMgr.ExistSaveState()
        || (g_pPlayState && g_nPlaySubState != PLAYSUB_PLAY))
        return false;
    snprintf(s_sTitleQnfID, sizeof s_sTitleQnfID, "QIS_PT_TITLE_%s", "HOW_TO_PLAY");
    snprintf(s_sBodyQnfID, sizeof s_sBodyQnfID, "QIS_PT_BODY_%s", "HOW_TO_PLAY");
    // These must be set before the push, since Init takes the box's picture number from here.
    m_nBoxID = 5;
    m_bDoDarken = true;
    m_nBodyFontSize = 14;
    m_nTitleFontSize = 24;
    g_StateMgr.PushState(STATE_POPUPTIP, 0, nullptr, 0);
    g_User.SetTipDisplayed(1);
    return true;
}

bool CPopupTipState::Init(UINT id, int param, void* data, UINT flags)
{
    // Real time, for the pause in OnLButtonUp; the next line uses the game's clock, which the gap
    // between tips is measured by.
    m_dwOpenTick = GetTickCount();
    g_dwLastTipTime = g_dwGameTime;
    QorInfoLoadString(s_sTitleQnfID, m_sTitleText, 250, "");
    QorInfoLoadString(s_sBodyQnfID, m_sBodyText, 1000, "");
    m_bTitleTextIsImageName = false;
    // Without an open resource file the picture is not loaded, but the dialog is still set up.
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_POPUPTIPS_DIALOGS", m_nBoxID, &g_RezMgr, "GAME_IMAGES_POPUPTIPS_DIALOGS");
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    Setup(id, param, data, flags);
    // Set after Setup so that these values stand: accepting and cancelling both simply resume the
    // game.
    m_nAcceptID = m_nCancelID = CMD_TIP_RESUME;
    Sounds_PopupTip();
    return true;
}

bool CPopupTipState::AddGuiControls()
{
    // Starting from an emptied manager keeps a second call from adding the buttons twice.
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int y = m_nBoxTop + m_nBoxHeight - 54;
    struct Row {
        int x, nCommand;
        const char* sSet;
    };
    // The buttons stand at a quarter and three quarters of the box's width, each moved 20 pixels
    // inwards: a box 400 wide with its left edge at 312 has them at 432 and 592.
    for (const Row& row : { Row { m_nBoxLeft + m_nBoxWidth / 4 + 20, CMD_TIP_RESUME, "GAME_POPUPTIPS_BUTTONS_RESUMEGAME" },
             Row { m_nBoxLeft + 3 * m_nBoxWidth / 4 - 20, CMD_TIP_DISABLE, "GAME_POPUPTIPS_BUTTONS_DISABLETIPS" } }) {
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        if (!button->Init(row.nCommand, row.x, y, row.nCommand, &g_Kez, row.sSet, 0, 128)
            || !m_QorGui.AddControl(button, true))
            delete button;
    }
    m_bControlsAdded = true;
    return true;
}

bool CPopupTipState::OnLButtonUp(WORD flags, int x, int y)
{
    // A release that no button takes also closes the dialog, but not in its first 1.5 seconds, so
    // the click the player was just making does not dismiss it. The command is posted, so the
    // state is not popped from inside its own mouse handler.
    if (!m_QorGui.OnLButtonUp(flags, x, y) && GetTickCount() - m_dwOpenTick >= 1500)
        PostMessage(g_hWnd, WM_COMMAND, CMD_TIP_RESUME, 0);
    return true;
}

bool CPopupTipState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id != CMD_TIP_RESUME && id != CMD_TIP_DISABLE)
        return false;
    // Turning tips off also closes the dialog; both commands go on to the steps below.
    if (id == CMD_TIP_DISABLE)
        g_User.SetDisableTips(true);
    // The covered state is fetched before the pop, while the manager still holds it as the saved
    // one, and told to repaint where the dialog stood.
    if (CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState()))
        covered->OnRePaint(true);
    g_StateMgr.PopState();
    return true;
}
