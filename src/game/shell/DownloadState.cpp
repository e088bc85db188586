// A download that fails (it could not start, the server refused it, no server answered) says so,
// rather than reporting "no new phrases". Ticking "never download" and answering Yes closes the
// dialog instead of leaving the working box up with nothing running.
#include "game/shell/DownloadState.h"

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
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsPrefs.h"
#include "game/online/PhraseServer.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsSystem.h"
#include "std/QorSystem.h"

// Runs the download dialog as a chain of sub-states: asking, downloading, result, closing. Init
// picks the first one from the player's options, OnCommand moves from asking to downloading, and
// OnUpdate polls g_PhraseDownload until a status arrives and DisplaySuccessMessage shows the
// result. Leaving only sets the closing sub-state; the next OnUpdate takes the dialog off the
// state stack. The sub-state has to be set before a box is built, because AddGuiControls chooses
// the buttons from it.
bool g_bDidDownload = false;

namespace {

// Milliseconds left before the first poll. It is shared by all instances and Init does not restart
// it, so once it has run out each later update polls at once.
int64_t s_nFirstPollCountdown = CDownloadState::FIRST_POLL_MS;

void Load(const char* set, int frame, const char* folder)
{
    // Does nothing when the image manager is missing or the resource file is not open.
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage(set, frame, &g_RezMgr, folder);
}

void AppendString(char* body, size_t size, const char* key, const char* def)
{
    char text[512];
    QorInfoLoadString(key, text, sizeof(text), def);
    size_t have = strlen(body);
    // Writes over the old terminator and cuts at the buffer's end: with 1000 characters in a body
    // of 1024, 23 more fit. Going through "%s" keeps a percent sign in the text, as in "% of the
    // phrases.", from being read as a format.
    snprintf(body + have, size - have, "%s", text);
}

} // namespace

void CDownloadState::ResetFirstPollCountdown()
{
    s_nFirstPollCountdown = FIRST_POLL_MS;
}

void CDownloadState::SetDownloadSubState(int n)
{
    m_nSubState = n;
    m_nSubStateTime = Qor_GetSystemTime_MS();
}

bool CDownloadState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    m_sBody[0] = 0;
    m_nSubStateTime = Qor_GetSystemTime_MS();
    // Still returns true with no box built: the state starts in closing, and its first OnUpdate
    // pops it.
    if (g_bNeverDownload || g_bDidDownload) {
        SetDownloadSubState(SUBSTATE_CLOSING);
        return true;
    }
    // Set before the player answers, so a No also uses up this run's one showing.
    g_bDidDownload = true;
    // Frame 5 is the last, so the first animation step wraps to frame 1; the zero time below makes
    // that step due at once.
    m_nAnimationFrame = 5;
    m_nLastAnimationStep = 0;
    CMessageBoxState::m_sTitleText[0] = 0;
    CMessageBoxState::m_sBodyText[0] = 0;
    if (g_bAlwaysDownload) {
        SetDownloadSubState(SUBSTATE_DOWNLOADING);
        snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_WORKING");
        CMessageBoxState::m_nBoxID = 1;
        // Both branches set the sub-state again because Setup resets it, and OnUpdate depends on
        // it even when Setup fails.
        if (CMessageBoxState::Setup(id, param, data, flags))
            RebuildForSubState(SUBSTATE_DOWNLOADING);
        else
            SetDownloadSubState(SUBSTATE_DOWNLOADING);
        // Comes after the working box is built: a download that cannot start shows its result box
        // right away, and a later rebuild would replace that.
        StartGetPhrases();
    } else {
        Load("GAME_MESSAGEBOXES", 21, "GAME_IMAGES_MESSAGEBOXES");
        snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_MESSAGEBOXES");
        CMessageBoxState::m_nBoxID = 21;
        if (CMessageBoxState::Setup(id, param, data, flags))
            RebuildForSubState(SUBSTATE_ASKING);
        else
            SetDownloadSubState(SUBSTATE_ASKING);
    }
    // Replaces the pair AddGuiControls has just set. OnCommand treats OK like Yes and Cancel like
    // No, so the outcome is the same with either pair.
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

// Setup starts the screen afresh, sub-state included, and builds the box with the controls of no
// sub-state (a lone OK). The box is built once more with the sub-state's own buttons and check boxes.
void CDownloadState::RebuildForSubState(int n)
{
    SetDownloadSubState(n);
    // Cleared so the build below adds controls again through AddGuiControls, now with the new
    // sub-state.
    m_bControlsAdded = false;
    BuildBox(true);
}

void CDownloadState::Term()
{
    CMessageBoxState::Finish();
}

bool CDownloadState::AddGuiControls()
{
    int saved = m_nBoxHeight;
    int raise = 0;
    // Both pointers are forgotten first, so they are non-null only while the asking box has its
    // check boxes.
    m_pAlways = m_pNever = nullptr;
    if (m_nSubState == SUBSTATE_ASKING) {
        CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_YES);
        CMessageBoxState::m_nButton2 = ButtonTypeToButtonIndex(MB_NO);
        raise = 73;
    } else if (m_nSubState == SUBSTATE_DOWNLOADING) {
        CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_CANCEL);
        CMessageBoxState::m_nButton2 = 0;
        raise = 2;
    } else {
        CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
        CMessageBoxState::m_nButton2 = 0;
        raise = 17;
    }
    // The base class lays out its buttons as if the box were shorter, which moves them up; a
    // height of 400 counts as 327 while asking. The true height is put back right after, and the
    // check boxes are placed from the box's top.
    m_nBoxHeight -= raise;
    bool ok = CMessageBoxState::AddGuiControls();
    m_nBoxHeight = saved;
    if (m_nSubState == SUBSTATE_ASKING) {
        struct {
            CMessageBoxRadioCtrl** ctrl;
            int y, off, on;
        } boxes[] = { { &m_pAlways, 263, CMD_OPTIONS_ALWAYSDOWNLOAD_OFF, CMD_OPTIONS_ALWAYSDOWNLOAD_ON },
            { &m_pNever, 285, CMD_OPTIONS_NEVERDOWNLOAD_OFF, CMD_OPTIONS_NEVERDOWNLOAD_ON } };
        for (auto& b : boxes) {
            CMessageBoxRadioCtrl* c = new CMessageBoxRadioCtrl;
            // A check box that fails to start or to be added is deleted here and its pointer stays
            // null, which is why OnCommand tests the pointers. The dialog goes on without it, and
            // the return value reports only the base class's buttons.
            if (!c->Init(3, m_nBoxLeft + 175, m_nBoxTop + b.y, b.off, b.on, &g_Kez, "GAME_CHECKBOXES", 0, 0)
                || !m_QorGui.AddControl(c, true)) {
                delete c;
                continue;
            }
            c->ExtendRectToRight(240);
            *b.ctrl = c;
        }
    }
    m_nAcceptID = m_nSubState == SUBSTATE_ASKING ? MB_YES : m_nSubState == SUBSTATE_RESULT ? MB_OK : MB_CANCEL;
    m_nCancelID = m_nSubState == SUBSTATE_ASKING ? MB_NO : m_nSubState == SUBSTATE_RESULT ? MB_OK : MB_CANCEL;
    return ok;
}

bool CDownloadState::BuildBox(bool fromWorkPage)
{
    return BuildBoxSetup(fromWorkPage) && BuildBoxFinish(fromWorkPage);
}

// Swaps the box on screen for another within the same state. The caller sets the sub-state first,
// since the repaint at the end builds the box with that sub-state's buttons.
void CDownloadState::SetupNewBox(const char* picture, int frame)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", picture);
    CMessageBoxState::m_nBoxID = frame;
    m_bControlsAdded = false;
    CMessageBoxState::SetupTransitionFade();
    // For the working box this empties the text, as m_sBody stays empty until a result is written.
    snprintf(CMessageBoxState::m_sBodyText, sizeof(CMessageBoxState::m_sBodyText), "%s", m_sBody);
    // Built over the screen underneath, drawn afresh, so nothing of a larger old box stays around a
    // smaller new one.
    OnRePaint(false);
}

bool CDownloadState::OnUpdate()
{
    if (m_nSubState == SUBSTATE_CLOSING) {
        m_QorGui.Draw(true);
        g_StateMgr.PopState();
        return true;
    }
    m_QorGui.Update();
    m_QorGui.Draw(false);
    if (m_nSubState == SUBSTATE_DOWNLOADING) {
        UpdateGetPhrases();
        // Asked again because the poll may just have switched to the result, and a working frame
        // would then be drawn over the new box.
        if (m_nSubState == SUBSTATE_DOWNLOADING)
            UpdateWorkingDisplay();
    }
    ShowChanges();
    return false;
}

bool CDownloadState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (m_nSubState == SUBSTATE_CLOSING)
        return false;
    switch (id) {
    case MB_OK:
    case MB_YES:
        if (m_nSubState == SUBSTATE_ASKING) {
            // Never download, then Yes: nothing to fetch, so the dialog closes.
            if (g_bNeverDownload) {
                DoExit();
                return true;
            }
            SetDownloadSubState(SUBSTATE_DOWNLOADING);
            SetupNewBox("GAME_WORKING", 1);
            // Last here too, so the result box of a failed start is not covered by the working
            // box.
            StartGetPhrases();
            return true;
        }
        // Outside asking, OK and Yes close the dialog just as Cancel and No do.
        [[fallthrough]];
    case MB_CANCEL:
    case MB_NO:
        // Gives the download one last poll. If it has just finished, the sub-state becomes result
        // and DoExit closes without cancelling.
        OnUpdate();
        DoExit();
        return true;
    case CMD_OPTIONS_ALWAYSDOWNLOAD_OFF:
        g_bAlwaysDownload = false;
        return true;
    case CMD_OPTIONS_ALWAYSDOWNLOAD_ON:
        g_bAlwaysDownload = true;
        // Always and never exclude each other, so turning one on clears the other option and
        // unticks its box. Turning one off leaves the other alone.
        g_bNeverDownload = false;
        if (m_nSubState == SUBSTATE_ASKING && m_pNever)
            m_pNever->SetState(0);
        return true;
    case CMD_OPTIONS_NEVERDOWNLOAD_OFF:
        g_bNeverDownload = false;
        return true;
    case CMD_OPTIONS_NEVERDOWNLOAD_ON:
        g_bNeverDownload = true;
        g_bAlwaysDownload = false;
        if (m_nSubState == SUBSTATE_ASKING && m_pAlways)
            m_pAlways->SetState(0);
        return true;
    default:
        return false;
    }
}

bool CDownloadState::OnKeyDown(int ch, LONG)
{
    if (m_nSubState == SUBSTATE_CLOSING)
        return false;
    // 27 is Escape. It is posted as a command, so the dialog changes in OnCommand and not inside
    // the key handler.
    if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, m_nSubState == SUBSTATE_DOWNLOADING ? MB_CANCEL : MB_OK,
            CMessageBoxState::m_nID);
    return true;
}

bool CDownloadState::OnRePaint(bool)
{
    if (m_nSubState == SUBSTATE_CLOSING || !g_Kez.IsValid() || !g_Kez.GetPageMgr())
        return false;
    // Painted from the bottom up: the covered screen, the dynamic objects, then the box. With no
    // covered screen the cast gives null and just the rest is drawn.
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_Kez.DrawDynamicObjects();
    if (m_nSubState == SUBSTATE_RESULT)
        CMessageBoxState::BuildBox(true);
    else
        BuildBox(true);
    return true;
}

bool CDownloadState::StartGetPhrases()
{
    if (g_bNeverDownload)
        return false;
    if (!g_PhraseDownload.Start(0, true)) {
        // 4 is one of the two statuses that DisplaySuccessMessage words as a failure.
        DisplaySuccessMessage(4);
        return false;
    }
    return true;
}

void CDownloadState::UpdateGetPhrases()
{
    if (g_bNeverDownload)
        return;
    Utils_LogTrace("CDownloadState::UpdateGetImageList() - ENTER\n");
    s_nFirstPollCountdown -= g_dwDeltaTime;
    // At 16 ms a frame, 2500 ms run out on the 157th update; until then the status is not asked
    // for, even if the download has ended.
    if (s_nFirstPollCountdown > 0)
        return;
    s_nFirstPollCountdown = 0;
    int status = g_PhraseDownload.GetStatus();
    // Zero means still running. Any other status leads to the result sub-state, which also stops
    // the polling.
    if (status != 0)
        DisplaySuccessMessage(status);
}

void CDownloadState::CancelGetPhrases()
{
    // Only a download still pending is cancelled; the dialog closes either way.
    if (g_PhraseDownload.IsPending() && !g_bNeverDownload)
        g_PhraseDownload.Cancel();
    SetDownloadSubState(SUBSTATE_CLOSING);
}

void CDownloadState::DoExit()
{
    if (m_nSubState == SUBSTATE_DOWNLOADING)
        CancelGetPhrases();
    else
        SetDownloadSubState(SUBSTATE_CLOSING);
}

void CDownloadState::UpdateWorkingDisplay()
{
    int64_t now = Qor_GetSystemTime_MS();
    // Limits the animation to one step per 150 ms, so the loop of frames 1 to 5 takes at least 750
    // ms.
    if (now - m_nLastAnimationStep < 150)
        return;
    m_nLastAnimationStep = now;
    m_nAnimationFrame = m_nAnimationFrame >= 5 ? 1 : m_nAnimationFrame + 1;
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    CImage* frame = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage("GAME_WORKING_ANIMATION", m_nAnimationFrame)
                                        : nullptr;
    // Centres the frame on (511, 399): one of 200 by 100 goes to (411, 349). If the page or
    // picture is missing, drawing is skipped but the frame number has still moved on.
    if (pages && pages->GetBackPage() && pages->GetBackPage()->GetSurface() && frame && frame->GetSurface())
        m_MBDraw.Draw(511 - frame->GetWidth() / 2, 399 - frame->GetHeight() / 2, frame->GetSurface(), false);
}

void CDownloadState::DisplaySuccessMessage(int status)
{
    SetDownloadSubState(SUBSTATE_RESULT);
    int n = g_PhraseMgr.GetNumNewPhrases(), v = g_PhraseMgr.GetNumValidPhrases(),
        p = g_PhraseMgr.GetNumPlayedPhrases();
    // The cast keeps the fraction, so 25 played of 200 gives 12.5, and an empty library gives 0
    // instead of a division by zero.
    float percent = v > 0 ? (float)p * 100.0f / (float)v : 0.0f;
    m_sBody[0] = 0;
    // Only 3 and 4 report a failure; for other statuses the count of new phrases picks the
    // sentence. The share played follows in each case.
    if (status == 3 || status == 4)
        AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_PHRASE_FAILED",
            "The phrase server could not be reached. Please try again later. ");
    else if (n <= 0)
        AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_PHRASE_NO_NEW_PHRASES", "There are no new phrases. ");
    else if (n == 1)
        AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_PHRASE_ONE_PHRASE", "One new phrase was downloaded. ");
    else {
        // The plural is joined from three pieces, so with 12 phrases the default texts give
        // "Downloaded 12 new phrases. ".
        AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_DOWNLOADED", "Downloaded ");
        size_t have = strlen(m_sBody);
        snprintf(m_sBody + have, sizeof(m_sBody) - have, "%d", n);
        AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_NEW_PHRASES", " new phrases. ");
    }
    AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_PLAYED_THROUGH", "You have played through ");
    size_t have = strlen(m_sBody);
    snprintf(m_sBody + have, sizeof(m_sBody) - have, "%.1f", percent);
    AppendString(m_sBody, sizeof(m_sBody), "QIS_DOWNLOAD_PERCENT_PHRASES", "% of the phrases.");
    Utils_LogTrace("CDownloadState: %s\n", m_sBody);
    // The result uses frame 1 of this set, while Init loads frame 21 or, with always download,
    // none.
    Load("GAME_MESSAGEBOXES", 1, "GAME_IMAGES_MESSAGEBOXES");
    // Font size and title have to be in place before SetupNewBox, which draws the box at once.
    CMessageBoxState::m_nBodyFontSize = 24;
    CMessageBoxState::m_bTitleTextIsImageName = true;
    snprintf(CMessageBoxState::m_sTitleText, sizeof(CMessageBoxState::m_sTitleText), "GAME_MESSAGEBOXHEADERS");
    SetupNewBox("GAME_MESSAGEBOXES", 1);
    Sounds_DialogPopup();
}
