// The profile list and name dialogs; see UserListState.h.
#include "game/shell/UserListState.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/FixedMgr.h"
#include "game/shell/Placeholder.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UserMgr.h"
#include "game/kit/UtilsDraw.h"
#include "platform/win/Clock.h"

namespace {

const char* BarSet(int index, bool selected, char* out, int size)
{
    // The chosen player's row is the one in colour, so that it reads as the selection; the others
    // are plain white.
    snprintf(out, (size_t)size, "USERLIST_BARS_%s_%s", selected ? "ORANGE" : "WHITE",
        index == 0 ? "TOP" : (index == 4 ? "BOT" : "MID"));
    return out;
}

void RepaintCovered()
{
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
}

} // namespace

void Users_StoreCurrentUser()
{
    CUser* slot = g_UserMgr.GetUserFromGuid(g_User.GetGuid());
    if (slot && slot != &g_User)
        slot->Copy(g_User);
}

// --- the profile list ---

CUserListState::CUserListState()
{
    m_dwLastSelectTime = 0;
    m_nLastSelectIndex = 0;
    m_nSelectCount = 0;
}

void CUserListState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_USERLIST, 0, nullptr, 0);
}

bool CUserListState::Init(UINT id, int param, void* data, UINT flags)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "USERLIST_DIALOG");
    m_nBoxID = 1;
    m_dwLastSelectTime = 0;
    m_nLastSelectIndex = 0;
    m_nSelectCount = 0;
    Setup(id, param, data, flags);
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

bool CUserListState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image("USERLIST_DIALOG", 1, 460, 470);
    for (const char* set : { "USERLIST_BUTTONS_NEW", "USERLIST_BUTTONS_DELETE", "USERLIST_BUTTONS_ACCEPT" })
        Placeholder_Frames(set, 1, 4, 104, 40);
    char name[64];
    for (int i = 0; i < CUserMgr::MAX_USERS; i++) {
        for (bool selected : { false, true }) {
            Placeholder_Image(BarSet(i, selected, name, sizeof(name)), 1, 380, 34);
            Placeholder_Image(BarSet(i, selected, name, sizeof(name)), 4, 380, 34);
        }
        snprintf(name, sizeof(name), "USERLIST_BUTTONS_USER%i", i);
        Placeholder_Frames(name, 1, 4, 380, 34);
    }
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    // The profile buttons are rebuilt whenever the box is built.
    if (m_bControlsAdded)
        UpdateUserButtons();
    return BuildBoxFinish(fromWorkPage);
}

bool CUserListState::AddGuiControls()
{
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int cx = m_nBoxLeft + m_nBoxWidth / 2, y = m_nBoxTop + 400;
    struct {
        const char* set;
        int x, command;
    } buttons[] = { { "USERLIST_BUTTONS_NEW", cx - 112, CMD_USERLIST_NEW }, { "USERLIST_BUTTONS_DELETE", cx, CMD_USERLIST_DELETE },
        { "USERLIST_BUTTONS_ACCEPT", cx + 112, CMD_USERLIST_ACCEPT } };
    for (auto& b : buttons) {
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        if (!button->Init(b.command, b.x, y, b.command, &g_Kez, b.set, 0, 128) || !m_QorGui.AddControl(button, true))
            delete button;
    }
    AddUserButtons();
    m_bControlsAdded = true;
    return true;
}

void CUserListState::AddUserButtons()
{
    CUser* current = g_UserMgr.GetUserFromGuid(g_User.GetGuid());
    for (int i = 0; i < g_UserMgr.GetNumUsers(); i++) {
        CUser* user = g_UserMgr.GetUserAt(i);
        CMessageBoxButtonCtrl* button = AddUserButton(user, i, user && user == current);
        if (button && !m_QorGui.AddControl(button, true))
            delete button;
    }
}

void CUserListState::UpdateUserButtons()
{
    for (int id = CMD_FIRST_USER; id <= CMD_LAST_USER; id++)
        m_QorGui.RemoveControl(id);
    AddUserButtons();
}

CMessageBoxButtonCtrl* CUserListState::AddUserButton(CUser* user, int index, bool selected)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!user || !images)
        return nullptr;
    char barName[64], buttonName[64];
    BarSet(index, selected, barName, sizeof(barName));
    snprintf(buttonName, sizeof(buttonName), "USERLIST_BUTTONS_USER%i", index);
    CImageSet* bars = images->GetImageSet(barName);
    CImageSet* button = images->GetImageSet(buttonName);
    if (!bars || !button)
        return nullptr;
    for (int frame : { 1, 2, 4 }) {
        CImage* image = button->GetImage(frame);
        CImage* bar = bars->GetImage(frame == 1 ? 1 : 4);
        if (!image || !bar || !image->Copy(bar) || !CreateButtonImage(image, frame, selected, user->GetName()))
            return nullptr;
    }
    int h = button->GetImage(4)->GetHeight();
    int x = m_nBoxLeft + m_nBoxWidth / 2 - 1;
    int y = m_nBoxTop + 190 + (index >= 1 ? (h + 1) + (index - 1) * h : 0) - (index == 4 ? 7 : 0);
    CMessageBoxButtonCtrl* ctrl = new CMessageBoxButtonCtrl;
    if (!ctrl->Init(CMD_FIRST_USER + index, x, y, CMD_FIRST_USER + index, &g_Kez, button, 0, 128)) {
        delete ctrl;
        return nullptr;
    }
    return ctrl;
}

bool CUserListState::CreateButtonImage(CImage* image, int frame, bool selected, const char* name)
{
    if (!image || !name)
        return false;
    bool lit = frame == 2 || frame == 4;
    int size = 1800 + (lit ? 50 : 0) + (selected ? 50 : 0);
    // Colours of the theme's palette (0x00BBGGRR): the chosen name in white on its orange bar, the
    // others in the box's purple on their white bars and in dark plum while lit. A light name's
    // shadow is the usual black, a dark one's a soft cream lift.
    unsigned long colour = selected ? 0xFFFFFF : (lit ? 0x46232D : 0xC85C8C);
    unsigned long shadow = selected ? 0 : 0xDFF3FB;
    int shadowAlpha = selected ? 200 : 110;
    tagRECT rect = { 0, 0, image->GetWidth() - 1, image->GetHeight() - 1 };
    if (frame == 2) {
        rect.left += 2;
        rect.right += 2;
        rect.top += 1;
        rect.bottom += 1;
    }
    Utils_DrawQorTextToImage(image, name, &rect, "Comic", 0, size, colour, 255, 1, 1, shadow, shadowAlpha, 0, 2048, 0);
    return true;
}

bool CUserListState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    ShowChanges();
    return true;
}

bool CUserListState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == MB_OK || id == MB_CANCEL || id == CMD_USERLIST_ACCEPT || id == CMD_USERLIST_DELETE || id == CMD_USERLIST_NEW) {
        OnUpdate();
        RepaintCovered();
        if (id == CMD_USERLIST_NEW || id == CMD_USERLIST_DELETE)
            SetupTransitionFade();
        g_StateMgr.PopState();
        PostMessage(g_hWnd, WM_COMMAND, CMD_USERLIST_RESULT, (LPARAM)id);
        return true;
    }
    if (id < CMD_FIRST_USER || id > CMD_LAST_USER)
        return false;
    int index = (int)id - CMD_FIRST_USER;
    CUser* user = g_UserMgr.GetUserAt(index);
    if (!user)
        return true;
    DWORD now = GetTickCount();
    if (m_nSelectCount == 0 || now - m_dwLastSelectTime > (DWORD)DOUBLE_CLICK_MS) {
        m_dwLastSelectTime = now;
        m_nLastSelectIndex = index;
        Users_StoreCurrentUser();
        g_User.Copy(*user);
        UpdateUserButtons();
        m_QorGui.Draw(true);
        if (++m_nSelectCount == 1)
            if (CQorGuiCtrl* accept = m_QorGui.GetControlFromID(CMD_USERLIST_ACCEPT))
                accept->SetFlashing(7000, 333);
    } else {
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    }
    return true;
}

bool CUserListState::OnKeyDown(int ch, LONG)
{
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, m_nID);
    return true;
}

// --- the profile name ---

void CUserNameState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_USERNAME, 0, nullptr, 0);
}

bool CUserNameState::Init(UINT id, int param, void* data, UINT flags)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "USERNAME_DIALOG");
    m_nBoxID = 1;
    m_Edit.Init(0, 225, 167, MAX_NAME, 250);
    m_Edit.SetFocus(true);
    Setup(id, param, data, flags);
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

bool CUserNameState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image("USERNAME_DIALOG", 1, 450, 300);
    Placeholder_Image("USERNAME_EDIT", 1, 380, 40);
    Placeholder_Image("USERNAME_EDIT", 2, 380, 40);
    Placeholder_Frames("GAME_BUTTONS_OK", 1, 4, 108, 40);
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    DrawEditControl(&m_Edit);
    return BuildBoxFinish(fromWorkPage);
}

void CUserNameState::DrawEditControl(CBasicEditCtrl* edit)
{
    int x = m_nBoxLeft + 225, y = m_nBoxTop + 167 + 16;
    if (g_Kez.GetFixedMgr()) {
        g_Kez.GetFixedMgr()->AddTile(x, y, "USERNAME_EDIT", edit->IsFocus() ? 2 : 1, 0);
        g_Kez.DrawFixedObjects();
    }
    tagRECT rect = { x - kNameHalfWidth, y - 20, x + kNameHalfWidth + 1, y + 20 };
    Utils_DrawQorTextToPages(edit->GetTextWithCursor(), &rect, "Comic", 0, kNameSize,
        edit->IsAllSelected() ? CBasicEditCtrl::SELECTION_ON_DARK : edit->IsFocus() ? 0xFFFFFF : 0xC8C8C8, 255, 0, 0, 0x777777, 100, 0, 3092, kNameAdvance);
    edit->SetDirty(false);
}

bool CUserNameState::KeepIfItFits()
{
    // The field holds what its box shows: a character that would push the name (and its cursor)
    // past the box's edge is refused like the one past the length limit, so the name never runs
    // out over the dialog.
    char withCursor[CBasicEditCtrl::TEXT_SIZE + 1];
    snprintf(withCursor, sizeof(withCursor), "%s_", m_Edit.GetText());
    if (CBasicEditCtrl::Fits(withCursor, "Comic", kNameSize, 2 * kNameHalfWidth + 1, kNameAdvance))
        return true;
    m_Edit.DeleteLastChar();
    m_Edit.ShowFullNotice();
    return false;
}

bool CUserNameState::OnChar(int ch, LONG)
{
    bool changed = false;
    if (ch == 8)
        changed = m_Edit.DeleteLastChar();
    else if (ch >= 32 && ch <= 126)
        changed = m_Edit.AddChar((char)ch) && KeepIfItFits();
    if (changed)
        Sounds_Tick();
    return true;
}

bool CUserNameState::OnUniChar(UINT ch, LONG)
{
    // ASCII comes with its key (OnChar); the accented letters come only as typed text, which a key
    // without a key code of its own (a composed or remapped one) brings alone. Anything else typed is
    // answered in words.
    if (ch >= 0x80 && CBasicEditCtrl::IsUsableChar(ch)) {
        if (m_Edit.AddLatin1((int)ch) && KeepIfItFits())
            Sounds_Tick();
    } else if (!CBasicEditCtrl::IsUsableChar(ch)) {
        m_Edit.ShowCannotUseNotice();
        Sounds_BadClick();
    }
    return true;
}

bool CUserNameState::OnKeyDown(int ch, LONG key)
{
    if (m_Edit.OnEditKey(ch, key))
        return true;
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, m_nID);
    return true;
}

bool CUserNameState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    m_Edit.UpdateCursor();
    if (m_Edit.IsDirty())
        DrawEditControl(&m_Edit);
    ShowChanges();
    return true;
}

bool CUserNameState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == MB_OK) {
        // Spaces around the name are dropped; a name of nothing but spaces is no name: the box stays.
        char name[CBasicEditCtrl::TEXT_SIZE];
        const char* text = m_Edit.GetText();
        while (*text == ' ')
            text++;
        snprintf(name, sizeof name, "%s", text);
        for (size_t n = strlen(name); n > 0 && name[n - 1] == ' '; n--)
            name[n - 1] = 0;
        if (!*name) {
            Sounds_BadClick();
            m_Edit.RemoveAllChars();
            DrawEditControl(&m_Edit);
            return true;
        }
        OnUpdate();
        DrawEditControl(&m_Edit);
        if (CUser* existing = g_UserMgr.GetUserFromName(name)) {
            Users_StoreCurrentUser();
            g_User.Copy(*existing);
        } else if (*name && !g_UserMgr.IsFull()) {
            Users_StoreCurrentUser();
            g_UserMgr.AddUser(name, true);
        }
        RepaintCovered();
        g_StateMgr.PopState();
        PostMessage(g_hWnd, WM_COMMAND, CMD_USERNAME_RESULT, CMD_USERNAME_DONE);
        return true;
    }
    if (id == MB_CANCEL) {
        m_nButtonPressed = MB_CANCEL;
        OnUpdate();
        DrawEditControl(&m_Edit);
        RepaintCovered();
        g_StateMgr.PopState();
        PostMessage(g_hWnd, WM_COMMAND, CMD_USERNAME_RESULT, MB_CANCEL);
        return true;
    }
    return false;
}
