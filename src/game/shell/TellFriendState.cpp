// Every value the form sends is escaped, so a typed "&" or "=" stays inside its field.
#include "game/shell/TellFriendState.h"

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
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSystem.h"
#include "core/web/QorHTTPChars.h"
#include "game/shell/StateMgr.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/KeyMap.h"
#include "std/TextCopy.h"

// Runs the pop-up form that takes the player's name and e-mail address and up to four addresses of
// friends. Keys, typed characters, clicks and pastes change the focused field and mark it dirty,
// and OnUpdate redraws the dirty ones. Sending copies the fields into these globals, checks them,
// fills the escaped buffers of CWorkingTellAFriendState and closes the form. The outcome is left
// in the two flags, and a posted CMD_TELLFRIEND_RESULT announces it.
char g_sTellFriendYourName[99] = "";
char g_sTellFriendYourEmail[99] = "";
char g_sTellFriendFriendEmail[4][99] = {};
bool g_bTellFriendReadyToSend = false;
bool g_bTellFriendBadParams = false;

namespace {

const int kFieldPos[CTellFriendState::NUM_FIELDS][2]
    = { { 194, 197 }, { 556, 197 }, { 194, 288 }, { 556, 288 }, { 194, 358 }, { 556, 358 } };

// The limit of 256 is the same for each destination, so out must have room for that many bytes.
// Any result but 1 counts as a failure.
bool Escape(const char* text, char* out)
{
    return QorEncodeSpecialHTTPChars(text, out, 256) == 1;
}

} // namespace

bool CTellFriendState::Do(bool darken)
{
    // The form is not pushed while another screen is already set aside beneath a dialog; the
    // darken setting then stays as it was.
    if (g_StateMgr.ExistSaveState())
        return false;
    CMessageBoxState::m_bDoDarken = darken;
    return g_StateMgr.PushState(STATE_TELLFRIEND, 0, nullptr, 0);
}

bool CTellFriendState::Init(UINT id, int param, void* data, UINT flags)
{
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", 29, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_MESSAGEBOXES");
    CMessageBoxState::m_nBoxID = 29;
    for (int i = 0; i < NUM_FIELDS; ++i)
        m_aryFields[i].Init(i, kFieldPos[i][0], kFieldPos[i][1], FIELD_LIMIT, 250);
    // Only the sender's own name and address are brought back from the last send; the friends'
    // addresses are not, although SendEmail stores them too.
    m_aryFields[0].SetText(g_sTellFriendYourName);
    m_aryFields[1].SetText(g_sTellFriendYourEmail);
    SetFocus(0);
    // With both flags cleared here, Cancel leaves both false and Send sets exactly one of them, so
    // no outcome of an earlier form lingers.
    g_bTellFriendReadyToSend = g_bTellFriendBadParams = false;
    CMessageBoxState::Setup(id, param, data, flags);
    return true;
}

bool CTellFriendState::AddGuiControls()
{
    CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_SEND);
    CMessageBoxState::m_nButton2 = ButtonTypeToButtonIndex(MB_CANCEL);
    return CMessageBoxState::AddGuiControls();
}

bool CTellFriendState::BuildBox(bool fromWorkPage)
{
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    for (int i = 0; i < NUM_FIELDS; ++i)
        DrawField(i);
    return BuildBoxFinish(fromWorkPage);
}

void CTellFriendState::DrawField(int i)
{
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    CDirectSurf* back = pages && pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
    CBasicEditCtrl& f = m_aryFields[i];
    if (back) {
        int cx = m_nBoxLeft + f.GetX(), cy = m_nBoxTop + f.GetY();
        CImageSet* tile = g_Kez.GetImageMgr()->GetImageSet("TELLFRIEND_EDIT");
        if (tile)
            m_MBDraw.DrawByCenter(cx, cy, tile, f.IsFocus() ? 2 : 1);
        // One grey level serves all three colour parts: 0 for the focused field and 96 for the
        // others, unless the whole text is selected.
        int grey = f.IsFocus() ? 0 : 96;
        // A selection in its colour for a light ground (CBasicEditCtrl::SELECTION_ON_LIGHT).
        bool sel = f.IsAllSelected();
        m_MBDraw.DrawColorShadowText(back, f.GetTextWithCursor(), cx - 156, cy - 10, cx + 156, cy + 10, 16, 0, 0,
            "Tahoma", &g_QorText, 255, 100, sel ? 0x00 : grey, sel ? 0x64 : grey, sel ? 0xC8 : grey, 119, 119, 119);
        m_MBDraw.SetNeedToUpdateDisplay(true);
    }
    f.SetDirty(false);
}

// The field must be a valid index, since the key handlers use m_nFocus without a check. All fields
// are marked dirty because the one losing the focus needs redrawing as much as the one gaining it.
void CTellFriendState::SetFocus(int field)
{
    m_nFocus = field;
    for (int i = 0; i < NUM_FIELDS; ++i) {
        m_aryFields[i].SetFocus(i == field);
        m_aryFields[i].SetDirty(true);
    }
}

bool CTellFriendState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    for (int i = 0; i < NUM_FIELDS; ++i) {
        // The cursor is updated ahead of the dirty test, so a change it marks is drawn in the same
        // pass.
        m_aryFields[i].UpdateCursor();
        if (m_aryFields[i].IsDirty())
            DrawField(i);
    }
    ShowChanges();
    return true;
}

bool CTellFriendState::OnKeyDown(int ch, LONG key)
{
    // The focused field has first call on a key; Enter, Esc and Tab reach the form only when the
    // field does not take them.
    if (m_aryFields[m_nFocus].OnEditKey(ch, key))
        return true;
    // Enter and Esc are posted and not handled on the spot, so the form is closed from OnCommand
    // after this key handler has returned.
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_SEND, CMessageBoxState::m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, CMessageBoxState::m_nID);
    else if (ch == 9) {
        bool back = macIsKeyDown(56);
        // Going back adds NUM_FIELDS - 1 so that the remainder never becomes negative: from field
        // 0 it gives (0 + 5) % 6 = 5, and going forward from field 5 gives 6 % 6 = 0.
        SetFocus(back ? (m_nFocus + NUM_FIELDS - 1) % NUM_FIELDS : (m_nFocus + 1) % NUM_FIELDS);
    }
    return true;
}

bool CTellFriendState::OnChar(int ch, LONG)
{
    CBasicEditCtrl& f = m_aryFields[m_nFocus];
    bool changed = false;
    if (ch == 8)
        changed = f.DeleteLastChar();
    else if (ch >= 32 && ch <= 126)
        changed = f.AddChar((char)ch);
    if (changed)
        Sounds_Tick();
    return true;
}

bool CTellFriendState::OnLButtonDown(WORD flags, int x, int y)
{
    if (ForwardMouse(MOUSECONTROLS_LDOWN, flags, x, y))
        return true;
    for (int i = 0; i < NUM_FIELDS; ++i) {
        int cx = m_nBoxLeft + kFieldPos[i][0], cy = m_nBoxTop + kFieldPos[i][1];
        // The positions are centres relative to the box, edges included: the first field, at (194,
        // 197), takes clicks from 28 to 360 across and 181 to 213 down. A click on the field that
        // already has the focus changes nothing.
        if (x >= cx - 166 && x <= cx + 166 && y >= cy - 16 && y <= cy + 16 && i != m_nFocus) {
            SetFocus(i);
            break;
        }
    }
    return true;
}

bool CTellFriendState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_PASTE) {
        char clip[PASTE_LIMIT + 2] = "";
        if (Utils_GetClipboardText(clip, PASTE_LIMIT + 1)) {
            clip[PASTE_LIMIT] = 0;
            std::string text;
            // Characters outside printable ASCII are dropped, so a line break or tab in the
            // clipboard vanishes. The result replaces the field's whole text instead of being
            // inserted at the cursor.
            for (const char* p = clip; *p; ++p)
                if ((unsigned char)*p >= 32 && (unsigned char)*p <= 126)
                    text += *p;
            m_aryFields[m_nFocus].SetText(text.c_str());
            m_aryFields[m_nFocus].SetDirty(true);
        }
        return true;
    }
    if (id == MB_SEND) {
        // The fields are read before Close pops this screen, and the form closes whether or not
        // the entries were accepted. Anything that needs a member belongs ahead of Close.
        SendEmail();
        Close(MB_SEND);
        PostMessage(g_hWnd, WM_COMMAND, CMD_TELLFRIEND_RESULT, 0);
        return true;
    }
    if (id == MB_CANCEL) {
        Close(MB_CANCEL);
        return true;
    }
    return false;
}

void CTellFriendState::Close(int button)
{
    m_nButtonPressed = button;
    OnUpdate();
    for (int i = 0; i < NUM_FIELDS; ++i)
        DrawField(i);
    // The covered screen has to be fetched and repainted before PopState, while it is still the
    // one set aside. If it is not a CBaseState, the cast gives null and the repaint is skipped.
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_StateMgr.PopState();
}

void CTellFriendState::SendEmail()
{
    Qor_CopyText(g_sTellFriendYourName, m_aryFields[0].GetText());
    Qor_CopyText(g_sTellFriendYourEmail, m_aryFields[1].GetText());
    bool anyFriend = false;
    // Friend k comes from field 2 + k. One address with an "@" is enough, so the others may stay
    // empty, and they are still passed on.
    for (int k = 0; k < 4; ++k) {
        snprintf(g_sTellFriendFriendEmail[k], sizeof(g_sTellFriendFriendEmail[k]), "%s", m_aryFields[2 + k].GetText());
        anyFriend = anyFriend || strchr(g_sTellFriendFriendEmail[k], '@');
    }
    // Leaving here keeps the escaped buffers as they were, since nothing has been written to them
    // yet.
    if (!anyFriend || !strchr(g_sTellFriendYourEmail, '@') || !g_sTellFriendYourName[0]) {
        g_bTellFriendBadParams = true;
        return;
    }
    typedef CWorkingTellAFriendState W;
    char* friends[4] = { W::m_sToEMail1, W::m_sToEMail2, W::m_sToEMail3, W::m_sToEMail4 };
    if (!Escape(g_sTellFriendYourEmail, W::m_sFromEMail) || !Escape(g_sTellFriendYourName, W::m_sFromName))
        g_bTellFriendBadParams = true;
    for (int k = 0; k < 4; ++k)
        if (!Escape(g_sTellFriendFriendEmail[k], friends[k]))
            g_bTellFriendBadParams = true;
    // A single value that fails to escape withholds the ready flag for the whole form, even though
    // other buffers have been filled by then.
    if (!g_bTellFriendBadParams)
        g_bTellFriendReadyToSend = true;
}
