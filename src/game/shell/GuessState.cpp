// The guess dialog; see GuessState.h.
#include "game/shell/GuessState.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/LetterUtils.h"
#include "game/shell/PlayState.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Messages.h"
#include "platform/win/Clock.h"
#include "std/TextCopy.h"

// Carries the accepted guess out of the dialog. OnCommand fills it on MB_OK before Close pops the
// box and posts CMD_GUESS_RESULT, so the text is complete by the time that command is handled. A
// cancel leaves the previous text in place, so the reader must look at the button sent with the
// command first.
char g_sGuessString[256] = "";

// The form is chosen in Open, before the box is initialised, so it travels in statics that Init
// reads. With both flags false the box is the ordinary, untimed one.
bool CGuessState::s_bFinal = false;
bool CGuessState::s_bNoTokens = false;
int CGuessState::s_nLastSecondsShown = -1;

namespace {

// In milliseconds, counted down by g_dwDeltaTime in OnUpdate.
const DWORD kGuessTime = 180950;
const int kEditID = 11001;

// False for null, for an empty string and for text made of white space alone. OnCommand uses it to
// refuse a blank guess in the untimed box.
bool HasVisibleChar(const char* text)
{
    for (; text && *text; text++)
        if (!isspace((unsigned char)*text))
            return true;
    return false;
}

// Gives null when the engine is not valid or has no page manager or back page, so the draw methods
// can simply return.
CDirectSurf* BackSurface()
{
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    return pages && pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
}

} // namespace

CGuessState::CGuessState()
{
    m_dwRemaining = 0;
    m_bTimed = false;
    m_bTimerDone = false;
}

CGuessState::~CGuessState() = default;

// Does nothing if the state manager already holds a saved state. The test comes before the statics
// are written, so a refused call cannot change the form of a box that is already up.
void CGuessState::Open(bool darken, bool final, bool noTokens)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    s_bFinal = final;
    s_bNoTokens = noTokens;
    g_StateMgr.PushState(STATE_GUESS, 0, nullptr, 0);
}

void CGuessState::Do(bool darken)
{
    Open(darken, false, false);
}

void CGuessState::DoFinal(bool darken)
{
    Open(darken, true, false);
}

void CGuessState::DoNoTokens(bool darken)
{
    Open(darken, false, true);
}

bool CGuessState::Init(UINT id, int param, void* data, UINT flags)
{
    // The final guess is tested before the no-tokens one. The same number picks the picture to
    // load and the placeholder that Play_EnsurePicture is asked for.
    m_nBoxID = s_bFinal ? 22 : s_bNoTokens ? 23 : 20;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", m_nBoxID, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    Play_EnsurePicture("GAME_MESSAGEBOXES", m_nBoxID, 560, 260);
    m_dwRemaining = kGuessTime;
    m_bTimed = s_bFinal || s_bNoTokens;
    m_bTimerDone = false;
    m_Edit.Init(kEditID, 512, 384, MAX_GUESS, 250);
    m_Edit.SetFocus(true);
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    // A timed box gets no second button, since it cannot be cancelled; m_bTimed must therefore be
    // set before this line.
    m_nButton2 = m_bTimed ? 0 : ButtonTypeToButtonIndex(MB_CANCEL);
    Setup(id, param, data, flags);
    // Setup clears the box's members: the form is set again.
    m_dwRemaining = kGuessTime;
    m_bTimed = s_bFinal || s_bNoTokens;
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

bool CGuessState::AddGuiControls()
{
    return CMessageBoxState::AddGuiControls();
}

// The text and timer are drawn between the setup and finish steps, on top of the freshly built
// box. If the setup fails, nothing is drawn and the finish step is skipped.
bool CGuessState::BuildBox(bool fromWorkPage)
{
    // The guess box stands in the middle whatever the box offsets say.
    m_nBoxXAdjust = m_nBoxYAdjust = 0;
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    DrawGuessText();
    if (m_bTimed)
        DrawTimer();
    return BuildBoxFinish(fromWorkPage);
}

// Wipes the old text with an erase picture, then draws the current text over it. The timed form
// moves both up by 25 pixels: the picture's centre goes from 406 to 381 and the text's top from
// 390 to 365.
void CGuessState::DrawGuessText()
{
    CDirectSurf* back = BackSurface();
    if (!back)
        return;
    int dy = m_bTimed ? 25 : 0;
    m_MBDraw.DrawByCenter(512, m_bTimed ? 381 : 406, g_Kez.GetImageMgr()->GetImageSet("GAME_ERASE_GUESSDIALOG"), 1);
    char text[CBasicEditCtrl::TEXT_SIZE + 2];
    snprintf(text, sizeof text, "%s", m_Edit.GetTextWithCursor());
    // Only this copy is put in capitals; the edit control keeps the letters as typed.
    for (char* p = text; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    // Measured without the cursor, so a blinking cursor cannot change the font size. 34 characters
    // still get size 16, 35 to 44 get 14, and 45 up to the limit of 60 get 12.
    int length = (int)strlen(m_Edit.GetText());
    int size = length > 44 ? 12 : length > 34 ? 14 : 16;
    // A selection in its colour for a dark ground (CBasicEditCtrl::SELECTION_ON_DARK).
    bool sel = m_Edit.IsAllSelected();
    m_MBDraw.DrawColorShadowText(back, text, 263, 390 - dy, 763, 425 - dy, size, 0, 0, "Primary", &g_QorText,
        255, 0, sel ? 0x60 : 255, sel ? 0xC0 : 255, 255, 0, 0, 0);
    m_MBDraw.SetNeedToUpdateDisplay(true);
}

void CGuessState::DrawTimer()
{
    CDirectSurf* back = BackSurface();
    if (!back)
        return;
    m_MBDraw.DrawByCenter(509, 461, g_Kez.GetImageMgr()->GetImageSet("GAME_ERASE_GUESSDIALOG"), 2);
    char text[32];
    Utils_FormatTimeFromMS(text, m_dwRemaining);
    m_MBDraw.DrawColorShadowText(
        back, text, 488, 446, 542, 481, 20, 0, 0, "Primary", &g_QorText, 255, 0, 255, 255, 255, 0, 0, 0);
    m_MBDraw.SetNeedToUpdateDisplay(true);
}

// Backspace is handled before the filters. A space is refused at the start or straight after
// another space, with a sound; other unsuitable characters are refused silently. OnCommand's
// trimming relies on the space rule.
bool CGuessState::TypeChar(int ch)
{
    if (ch == 8)
        return m_Edit.DeleteLastChar();
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (ch == ' ') {
        int length = (int)strlen(m_Edit.GetText());
        if (length == 0 || m_Edit.GetLastChar() == ' ') {
            Sounds_BadClick();
            return false;
        }
    } else if (!letter && !LU_IsNonAlphaChar(ch))
        return false;
    // A full field still accepts a character when its whole text is selected, so the length test
    // is skipped in that case.
    if (!m_Edit.IsAllSelected() && (int)strlen(m_Edit.GetText()) >= MAX_GUESS)
        return false;
    return m_Edit.AddChar((char)ch);
}

bool CGuessState::OnChar(int ch, LONG)
{
    if (TypeChar(ch)) {
        Sounds_PlaySound("GAME_TICK");
        DrawGuessText();
    }
    return true;
}

// The edit control sees the key first, and Return and Escape act only if it did not use them. They
// post a command instead of closing the box here, so the box is not freed inside its own key
// handler. In a timed box Escape submits the text just as Return does.
bool CGuessState::OnKeyDown(int ch, LONG key)
{
    if (m_Edit.OnEditKey(ch, key)) {
        DrawGuessText();
        return true;
    }
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, m_bTimed ? MB_OK : MB_CANCEL, m_nID);
    return true;
}

bool CGuessState::OnLButtonDown(WORD flags, int x, int y)
{
    return CMessageBoxState::OnLButtonDown(flags, x, y);
}

// Static because OnUpdate must read them after its pause, when the box itself may already have
// been freed.
bool CGuessState::s_bInPause = false;
bool CGuessState::s_bClosedInPause = false;

// The order matters: the box is updated one last time while it still exists, the covered screen
// repaints itself, and then the box is popped. After the pop only the parameter is used, because
// the members may be gone.
void CGuessState::Close(int button)
{
    if (s_bInPause)
        s_bClosedInPause = true;
    m_nButtonPressed = button;
    OnUpdate();
    if (CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState()))
        covered->OnRePaint(true);
    g_StateMgr.PopState();
    PostMessage(g_hWnd, WM_COMMAND, CMD_GUESS_RESULT, button);
}

bool CGuessState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_PASTE) {
        // A pasted text is typed character by character, so it meets the same rules as the keys.
        char clip[256] = "";
        Utils_GetClipboardText(clip, sizeof(clip) - 1);
        // The paste replaces the old text instead of adding to it. Characters past MAX_GUESS are
        // dropped by TypeChar.
        m_Edit.RemoveAllChars();
        for (const char* p = clip; *p; p++)
            TypeChar((unsigned char)*p);
        DrawGuessText();
        return true;
    }
    // A timed box skips this test, so running out of time with nothing typed still closes it, with
    // an empty guess.
    if (id == MB_OK && !m_bTimed && !HasVisibleChar(m_Edit.GetText())) {
        // Nothing typed is no guess at all: the box stays open and the turn is not spent.
        Sounds_BadClick();
        return true;
    }
    if (id == MB_OK) {
        Qor_CopyText(g_sGuessString, m_Edit.GetText());
        for (char* p = g_sGuessString; *p; p++)
            *p = (char)tolower((unsigned char)*p);
        // Removing one space is enough, because TypeChar refuses a second space in a row: "A Cat "
        // is handed on as "a cat".
        size_t length = strlen(g_sGuessString);
        if (length > 0 && g_sGuessString[length - 1] == ' ')
            g_sGuessString[length - 1] = '\0';
    }
    if (id == MB_OK || id == MB_CANCEL) {
        Close((int)id);
        return true;
    }
    return false;
}

// Updates the buttons and cursor, redraws the text if it changed, and runs the countdown in the
// timed forms. Close calls it too; during the closing pause m_bTimerDone keeps that nested call
// out of the timer part.
bool CGuessState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    m_Edit.UpdateCursor();
    if (m_Edit.IsDirty()) {
        DrawGuessText();
        m_Edit.SetDirty(false);
    }
    if (m_bTimed && !m_bTimerDone) {
        // The time is unsigned, so a step longer than what is left must stop at 0 instead of
        // wrapping to a huge value.
        m_dwRemaining = m_dwRemaining > g_dwDeltaTime ? m_dwRemaining - g_dwDeltaTime : 0;
        // The added 750 moves the change to 250 ms above the whole second: 20250 ms gives 21 and
        // 20249 gives 20. The timer is redrawn only when this number changes, not on each update.
        int shown = (int)((m_dwRemaining + 750) / 1000);
        if (shown != s_nLastSecondsShown) {
            s_nLastSecondsShown = shown;
            DrawTimer();
            int seconds = (int)(m_dwRemaining / 1000);
            // The argument climbs by 5 a second over the last twenty: 0 at 20 seconds, 75 at 5
            // seconds and 100 at 0.
            if (seconds <= 20)
                Sounds_TickTock(100 - 5 * seconds);
        }
        if (m_dwRemaining == 0) {
            // The second's pause runs the event loop, and an answer the player sends in it (Return,
            // OK) closes and frees this box before the pause ends: nothing of the box is touched
            // after it unless it is still open, and the time's end is taken once.
            m_bTimerDone = true;
            Sounds_GuessTimerDone();
            m_MBDraw.UpdateDisplay(true);
            // Copied before the pause, so the message below does not have to read a member after
            // it.
            UINT id = m_nID;
            s_bClosedInPause = false;
            s_bInPause = true;
            Sleep(1000);
            s_bInPause = false;
            if (s_bClosedInPause)
                return true;
            PostMessage(g_hWnd, WM_COMMAND, MB_OK, id);
        }
    }
    ShowChanges();
    return true;
}
