// The how-to-play pages; see GameplayState.h.
#include "game/shell/GameplayState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "platform/win/Messages.h"

// Shows numbered help pictures as a message box and turns them with buttons. The page number kept
// here is looked up in the mode's table to get a picture number, which becomes the image of the
// box. Do pushes the state and Init starts it at page 1; OnCommand then either moves the page
// number and has ShowPage rebuild the box, or pops the state and posts which button closed it.
// Page number and upper limit are globals that must be set before the buttons are built, since
// they decide which are disabled.
int g_nTipFrame = 1;
int g_nHighestTipFrame = 1;

namespace {

const int s_aryClassicPages[] = { 1, 2, 3, 10, 11, 40, 12, 13, 4, 5, 6 };
const int s_aryStrategyPages[] = { 20, 19, 21, 22, 40, 23, 2, 4, 5, 6 };
const int s_aryPartyPages[] = { 30, 31, 32 };

const char kPagesSet[] = "GAME_TIPS";

} // namespace

int CGameplayState::GetNumPages(int mode)
{
    if (mode == PLAYMODE_STRATEGY)
        return (int)(sizeof(s_aryStrategyPages) / sizeof(int));
    // With party chat disabled the count drops to 2, which cuts off the last entry of the party
    // table, picture 32; that page must stay last.
    if (mode == PLAYMODE_PARTY)
        return g_bDisablePartyChat ? 2 : 3;
    return (int)(sizeof(s_aryClassicPages) / sizeof(int));
}

int CGameplayState::GetPagePicture(int mode, int page)
{
    if (page < 1 || page > GetNumPages(mode))
        return 0;
    const int* table = mode == PLAYMODE_STRATEGY ? s_aryStrategyPages
        : mode == PLAYMODE_PARTY                 ? s_aryPartyPages
                                                 : s_aryClassicPages;
    // Pages count from 1: page 5 in strategy mode reads index 4, picture 40.
    return table[page - 1];
}

void CGameplayState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    // Stored before the push, as PushState gets no argument for it.
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_GAMEPLAY, 0, nullptr, 0);
}

bool CGameplayState::Init(UINT id, int param, void* data, UINT flags)
{
    g_nTipFrame = 1;
    g_nHighestTipFrame = GetNumPages(g_nPlayMode);
    m_nBoxID = GetPagePicture(g_nPlayMode, g_nTipFrame);
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage(kPagesSet, m_nBoxID, &g_RezMgr, "GAME_IMAGES_TIPS");
    Play_EnsurePicture(kPagesSet, m_nBoxID, 720, 540);
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    Setup(id, param, data, flags);
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    Sounds_GameplayTip();
    return true;
}

bool CGameplayState::BuildBox(bool fromWorkPage)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", kPagesSet);
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    return BuildBoxFinish(fromWorkPage);
}

bool CGameplayState::AddGuiControls()
{
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    // A box 720 wide at left 40 gives cx 400, so previous, resume and next are placed at x 245,
    // 400 and 555.
    int cx = m_nBoxLeft + m_nBoxWidth / 2, y = m_nBoxTop + m_nBoxHeight - 36;
    struct Row {
        int nDx, nCommand;
        const char* sSet;
        bool bDisabled;
    };
    const Row rows[] = {
        { 0, MB_OK, "GAME_BUTTONS_TIPSRESUME", false },
        { 155, CMD_TIPS_NEXT, "GAME_BUTTONS_TIPSNEXT", g_nTipFrame >= g_nHighestTipFrame },
        { -155, CMD_TIPS_PREVIOUS, "GAME_BUTTONS_TIPSPREVIOUS", g_nTipFrame <= 1 },
    };
    for (const Row& row : rows) {
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        if (!button->Init(row.nCommand, cx + row.nDx, y, row.nCommand, &g_Kez, row.sSet, 0, 128)
            || !m_QorGui.AddControl(button, true)) {
            // A button the GUI did not take still belongs to this method and is freed here; the
            // remaining rows are still tried.
            delete button;
            continue;
        }
        if (row.bDisabled)
            button->SetDisabled();
    }
    m_bControlsAdded = true;
    return true;
}

void CGameplayState::ShowPage()
{
    m_nBoxID = GetPagePicture(g_nPlayMode, g_nTipFrame);
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage(kPagesSet, m_nBoxID, &g_RezMgr, "GAME_IMAGES_TIPS");
    Play_EnsurePicture(kPagesSet, m_nBoxID, 720, 540);
    // Clears the mark AddGuiControls sets, because which buttons are disabled changes with the
    // page.
    m_bControlsAdded = false;
    BuildBox(true);
}

bool CGameplayState::OnCommand(WORD, DWORD id, LPARAM)
{
    switch (id) {
    case CMD_TIPS_NEXT:
    case CMD_TIPS_PREVIOUS: {
        bool next = id == CMD_TIPS_NEXT;
        // Same limits as the disabled buttons, tested again so the page number cannot leave
        // 1..g_nHighestTipFrame through a command.
        if (next ? g_nTipFrame >= g_nHighestTipFrame : g_nTipFrame <= 1) {
            Sounds_BadClick();
            return true;
        }
        g_nTipFrame += next ? 1 : -1;
        m_nButtonPressed = (int)id;
        OnUpdate();
        ShowPage();
        return true;
    }
    case MB_OK:
    case MB_CANCEL:
    case CMD_TIPS_CLOSE: {
        int button = (int)id;
        m_nButtonPressed = button;
        OnUpdate();
        // The covered state is fetched and repainted before the pop, while it is still the saved
        // one.
        if (CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState()))
            covered->OnRePaint(true);
        g_StateMgr.PopState();
        // Posted, not called, so the result is handled after this state has been popped.
        PostMessage(g_hWnd, WM_COMMAND, CMD_HOWTOPLAY_RESULT, button);
        return true;
    }
    }
    return false;
}

bool CGameplayState::OnKeyDown(int ch, LONG)
{
    // Escape is told apart from the other two: over a level's opening it goes on to the menu.
    if (ch == 13 || ch == 32)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, m_nID);
    return true;
}

bool CGameplayState::OnLButtonDown(WORD flags, int x, int y)
{
    m_QorGui.OnLButtonDown(flags, x, y);
    return true;
}

bool CGameplayState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    ShowChanges();
    return true;
}
