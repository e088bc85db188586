// Paste appends at most 255 characters of the clipboard (the field holds 511); typing stops at the
// field's limit. Enter accepts and Escape cancels.
#include "game/shell/EntryDialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <string>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/Sounds.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSystem.h"
#include "game/shell/StateMgr.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"
#include "std/TextCopy.h"

// Runs the small boxes that ask the player for one line of text. Push opens a box as a pushed
// state unless a saved state already exists. Init then sets its picture and field, keys and pasted
// text change the typed text, and OnUpdate keeps the picture in step with it. Enter and Escape are
// turned into posted commands, so a box closes from OnCommand and not from inside a key handler.
// Closing stores the text in a global, repaints the covered state, pops the box and only then
// posts the result, so the receiver must read the text from the globals.
char g_sAddEmail[128] = "";
char g_sGameCode[128] = "";
bool g_bUseGameCode = false;
char g_sGetStats[128] = "";

namespace {

// Offsets from the box's top left corner. Text and tile are centred on x 225, y 183.
const int kFieldX = 225, kFieldY = 167, kTileY = 183;
const unsigned long kBlinkMs = 250;
const int kPasteMax = 255;

// Returns false with nothing changed when a saved state exists. The darken flag is static, shared
// by the message boxes, so it is written only after that check.
bool Push(UINT state, bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return false;
    CMessageBoxState::m_bDoDarken = darken;
    return g_StateMgr.PushState(state, 0, nullptr, 0);
}

// Does nothing when there is no image manager or the archive is closed.
void LoadFrame(const char* set, int frame, const char* folder)
{
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage(set, frame, &g_RezMgr, folder);
}

// Null when the engine, its page manager or the back page is not there, so callers must test the
// result before drawing.
CDirectSurf* BackSurface()
{
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    return pages && pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
}

} // namespace

// GetShape supplies all that differs between the three dialogs, so this one Init serves them all.
// Picture, field and buttons are set before Setup is called.
bool COneFieldEntryState::Init(UINT id, int param, void* data, UINT flags)
{
    Shape shape = GetShape();
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", shape.sPicture);
    CMessageBoxState::m_nBoxID = shape.nFrame;
    m_Edit.Init(0, kFieldX, kFieldY, shape.nLimit, kBlinkMs);
    m_Edit.SetFocus(true);
    CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    CMessageBoxState::m_nButton2 = ButtonTypeToButtonIndex(MB_CANCEL);
    CMessageBoxState::Setup(id, param, data, flags);
    return true;
}

// The field goes on after the setup and before the finish, so that it lies on top of the box
// picture. A failed setup draws nothing.
bool COneFieldEntryState::BuildBox(bool fromWorkPage)
{
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    DrawField();
    return BuildBoxFinish(fromWorkPage);
}

void COneFieldEntryState::DrawField()
{
    CDirectSurf* back = BackSurface();
    Shape shape = GetShape();
    if (back) {
        int cx = m_nBoxLeft + kFieldX, cy = m_nBoxTop + kTileY;
        CImageSet* tile = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImageSet(shape.sTile) : nullptr;
        // Frame 2 of the tile is the focused look, frame 1 the unfocused one.
        if (tile)
            m_MBDraw.DrawByCenter(cx, cy, tile, m_Edit.IsFocus() ? 2 : 1);
        // The three colour values are equal for plain text. Selected text swaps the first two for
        // 0x60 and 0xC0 and leaves the third at the grey level.
        int grey = m_Edit.IsFocus() ? 255 : 200;
        bool sel = m_Edit.IsAllSelected(); // in CBasicEditCtrl::SELECTION_ON_DARK
        // The text area is 373 wide and 40 high around the tile's centre. The size is an integer
        // division: 1300 / 65 gives 20, and 1500 / 65 gives 23.
        m_MBDraw.DrawColorShadowText(back, m_Edit.GetTextWithCursor(), cx - 186, cy - 20, cx + 187, cy + 20,
            shape.nTextSize / 65, 0, 0, "Comic", &g_QorText, 255, 100, sel ? 0x60 : grey, sel ? 0xC0 : grey, grey,
            119, 119, 119);
        m_MBDraw.SetNeedToUpdateDisplay(true);
    }
    // Ends the request that OnUpdate acts on; left set, the flag would have the whole box rebuilt
    // on every update.
    m_Edit.SetDirty(false);
}

bool COneFieldEntryState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    // The cursor is updated before the dirty test, so a change it makes is drawn in the same pass.
    m_Edit.UpdateCursor();
    if (m_Edit.IsDirty())
        BuildBox(true);
    ShowChanges();
    return true;
}

// Takes backspace (8) and the characters 32 to 126. The tick sounds only when the control reports
// a change. Enter and Escape fall through here because OnKeyDown deals with them.
bool COneFieldEntryState::OnChar(int ch, LONG)
{
    bool changed = false;
    if (ch == 8)
        changed = m_Edit.DeleteLastChar();
    else if (ch >= 32 && ch <= 126)
        changed = m_Edit.AddChar(GetShape().bUpperCase ? (char)toupper(ch) : (char)ch);
    if (changed)
        Sounds_Tick();
    return true;
}

// The edit control has first claim on a key; Enter and Escape count only when it declines them.
// They are posted, so this handler has returned before the state is popped.
bool COneFieldEntryState::OnKeyDown(int ch, LONG key)
{
    if (m_Edit.OnEditKey(ch, key))
        return true;
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, CMessageBoxState::m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, CMessageBoxState::m_nID);
    return true;
}

bool COneFieldEntryState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_PASTE) {
        char clip[kPasteMax + 2] = "";
        if (Utils_GetClipboardText(clip, kPasteMax + 1)) {
            // Cuts the text at 255 characters before the filter runs, so dropped characters count
            // towards the 255.
            clip[kPasteMax] = 0;
            // Only the characters the field takes from the keyboard.
            std::string text;
            // For the game code, "ab", a tab and "c" become "ABC". The unsigned casts matter where
            // char is signed: bytes above 127 would be negative, which toupper does not accept.
            for (const char* p = clip; *p; ++p)
                if ((unsigned char)*p >= 32 && (unsigned char)*p <= 126)
                    text += GetShape().bUpperCase ? (char)toupper((unsigned char)*p) : *p;
            m_Edit.AppendText(text.c_str());
            // Makes the next OnUpdate redraw the field with the pasted text.
            m_Edit.SetDirty(true);
        }
        return true;
    }
    if (id == MB_OK || id == MB_CANCEL) {
        Close((int)id);
        return true;
    }
    return false;
}

// Draws the box a last time, stores the text through Accept, then repaints the covered state
// before the pop. The cast gives null when no state is saved or it is not a CBaseState, and the
// repaint is then skipped.
void COneFieldEntryState::Close(int button)
{
    OnUpdate();
    DrawField();
    Accept(button == MB_OK);
    m_nButtonPressed = button;
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    // Read while the state is still on top; after PopState only locals and the window handle are
    // used.
    int result = GetShape().nResultCommand;
    g_StateMgr.PopState();
    // The outcome: the name's command when it was taken, the box's Cancel else.
    LPARAM outcome = MB_CANCEL;
    // All three dialogs post the same outcome for OK, so the receiver tells them apart by the
    // command in wParam.
    if (button == MB_OK)
        outcome = CMD_USERNAME_DONE;
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)result, outcome);
}

bool CAddEmailState::Do(bool darken)
{
    return Push(STATE_ADDEMAIL, darken);
}

COneFieldEntryState::Shape CAddEmailState::GetShape() const
{
    return { "ADDEMAIL_DIALOG", 1, 48, "ADDEMAIL_EDIT", 1300, false, CMD_ADDEMAIL_RESULT };
}

// Cancel leaves the text of an earlier OK in place. OK with an empty field stores an empty string,
// as nothing here tests the length.
void CAddEmailState::Accept(bool accepted)
{
    if (accepted)
        Qor_CopyText(g_sAddEmail, m_Edit.GetText());
}

bool CGameCodeState::Do(bool darken)
{
    return Push(STATE_GAMECODE, darken);
}

COneFieldEntryState::Shape CGameCodeState::GetShape() const
{
    return { "GAMECODE_DIALOG", 1, 32, "GAMECODE_EDIT", 1500, true, CMD_GAMECODE_RESULT };
}

// Unlike the other two, Cancel also wipes the stored code. The flag follows the button and not the
// text, so OK on an empty field still sets it.
void CGameCodeState::Accept(bool accepted)
{
    if (accepted)
        Qor_CopyText(g_sGameCode, m_Edit.GetText());
    else
        g_sGameCode[0] = 0;
    g_bUseGameCode = accepted;
}

bool CGetStatsState::Do(bool darken)
{
    return Push(STATE_GETSTATS, darken);
}

COneFieldEntryState::Shape CGetStatsState::GetShape() const
{
    // The party e-mail switch only picks the picture frame; limit, tile and result stay the same.
    return { "GETSTATS_DIALOG", g_bDisablePartyEmail ? 1 : 2, 48, "GETSTATS_EDIT", 1300, false, CMD_GETSTATS_RESULT };
}

void CGetStatsState::Accept(bool accepted)
{
    if (accepted)
        Qor_CopyText(g_sGetStats, m_Edit.GetText());
}

// The newsletter sign-up.

bool CEmailCaptureState::Do(bool darken)
{
    return Push(STATE_EMAILCAPTURE, darken);
}

bool CEmailCaptureState::Init(UINT id, int param, void* data, UINT flags)
{
    // Frame 7 is requested before Setup, which is called once the box has been pointed at that
    // frame.
    LoadFrame("GAME_MESSAGEBOXES", 7, "GAME_IMAGES_MESSAGEBOXES");
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_MESSAGEBOXES");
    CMessageBoxState::m_nBoxID = 7;
    m_sText[0] = 0;
    m_bCursorOn = true;
    m_dwBlinkTime = g_dwGameTime;
    CMessageBoxState::Setup(id, param, data, flags);
    return true;
}

bool CEmailCaptureState::AddGuiControls()
{
    // The buttons are chosen just ahead of the base call that adds the controls, so the box gets
    // Submit and No Thanks.
    CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_DLGSUBMIT);
    CMessageBoxState::m_nButton2 = ButtonTypeToButtonIndex(MB_DLGNOTHANKS);
    return CMessageBoxState::AddGuiControls();
}

bool CEmailCaptureState::BuildBox(bool fromWorkPage)
{
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    DrawText();
    return BuildBoxFinish(fromWorkPage);
}

void CEmailCaptureState::DrawText()
{
    CDirectSurf* back = BackSurface();
    if (!back)
        return;
    tagRECT r = { m_nBoxLeft + 36, m_nBoxTop + 140, m_nBoxLeft + 36 + 378, m_nBoxTop + 140 + 23 };
    // Blinks and keystrokes redraw this strip without rebuilding the box, so it is filled first;
    // otherwise a deleted character or the hidden cursor would stay visible.
    back->FillRect(&r, 0xFF000000);
    std::string shown = std::string(m_sText) + (m_bCursorOn ? "_" : "");
    m_MBDraw.DrawColorShadowText(back, shown.c_str(), r.left + 2, r.top + 1, r.right - 2, r.bottom - 2, 16, 0, 0,
        "Comic", &g_QorText, 255, 0, 255, 255, 255, 0, 0, 0);
    m_MBDraw.SetNeedToUpdateDisplay(true);
}

bool CEmailCaptureState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    // The unsigned difference stays right when the game clock wraps. Only the text strip is
    // redrawn, not the box.
    if (g_dwGameTime - m_dwBlinkTime > 250) {
        m_bCursorOn = !m_bCursorOn;
        m_dwBlinkTime = g_dwGameTime;
        DrawText();
    }
    ShowChanges();
    return true;
}

bool CEmailCaptureState::OnChar(int ch, LONG)
{
    // A visible cursor counts as one character. With 78 typed, another is taken only while the
    // cursor is hidden, so the text ends at 79 at most and fits the 82 bytes with its terminator.
    size_t n = strlen(m_sText) + (m_bCursorOn ? 1 : 0);
    bool changed = false;
    if (ch == 8) {
        if (m_sText[0]) {
            m_sText[strlen(m_sText) - 1] = 0;
            changed = true;
        }
    } else if (ch >= 32 && ch <= 126 && n <= 78) {
        size_t len = strlen(m_sText);
        m_sText[len] = (char)ch;
        m_sText[len + 1] = 0;
        changed = true;
    }
    if (changed) {
        DrawText();
        Sounds_Tick();
    }
    return true;
}

bool CEmailCaptureState::OnKeyDown(int ch, LONG)
{
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_DLGSUBMIT, CMessageBoxState::m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_DLGNOTHANKS, CMessageBoxState::m_nID);
    return true;
}

bool CEmailCaptureState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == MB_DLGSUBMIT) {
        m_bCursorOn = false;
        // A rejected address empties the field and keeps the box open, with nothing posted. The
        // emptied field is drawn at the next blink or key.
        if (!Utils_IsValidEmail(m_sText)) {
            m_sText[0] = 0;
            Sounds_DialogPopup();
            return true;
        }
        // The global address changes only here, so No Thanks leaves it as it was.
        snprintf(g_sEmail, sizeof(g_sEmail), "%s", m_sText);
    } else if (id != MB_DLGNOTHANKS)
        return false;
    m_nButtonPressed = (int)id;
    OnUpdate();
    DrawText();
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_StateMgr.PopState();
    // Here lParam carries the button itself, where the one-field dialogs send an outcome command.
    PostMessage(g_hWnd, WM_COMMAND, CMD_EMAILCAPTURE_RESULT, (LPARAM)id);
    return true;
}
