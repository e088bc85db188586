// The game manager between start-up and shut-down: one frame with its clocks, input handed to the
// current screen, the switch between a window and full screen, recovery after lost surfaces, the
// audio volumes; and the ordered shut-down that saves only what start-up had loaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ImageMgr.h"
#include "game/kit/CommandIds.h"
#include "platform/host/EventHost.h"
#include "engine/Kez.h"
#include "platform/win/Profile.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezMgr.h"
#include "platform/host/HostMemory.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/PartyComm.h"
#include "game/online/QorServerPost.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/GenericLogics.h"
#include "game/shell/GameMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/shell/MessageBoxDrawQorFontKez32.h"
#include "game/kit/MusicLoader.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/shell/QorJuxDirectSurfCustomImageDecoder.h"
#include "game/kit/QorLog.h"
#include "game/kit/QorOggVorbisDecoderKez32.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/PlayState.h"
#include "game/shell/ScoreNameState.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/kit/PlayInput.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/framework/QorGameWnd.h"
#include "lib/gui/QorGuiMgr.h"
#include "std/LogHook.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/HostWindow.h"
#include "std/HostClock.h"
#include "platform/win/Clock.h"

bool g_bPauseTime = false;
bool g_bTotalPause = false;
bool g_bScreenChanging = false;
bool g_bRestoring = false;
char g_sQnfMsgID[64] = "";

namespace {

enum { kKeyPause = 19 };

CQorGameState* Cur()
{
    return g_StateMgr.GetCurState();
}

bool s_bRestorationArmed = true;

// With the log on, the controls on show (every live manager's, the one made last last), written
// whenever one comes, goes, moves or is switched on or off: what a test that drives the window
// from outside reads to find a screen's buttons without knowing their pictures.
void TraceControls()
{
    static std::string s_sLast;
    if (!g_bUseAppLog)
        return;
    std::string line;
    char item[96];
    for (int g = 0; g < CQorGuiMgr::GetNumLive(); g++) {
        CQorGuiMgr* gui = CQorGuiMgr::GetLive(g);
        if (!gui->GetNumControls())
            continue;
        snprintf(item, sizeof(item), " [%d]", g);
        line += item;
        for (CQorGuiCtrl* ctrl = gui->GetFirstControl(); ctrl; ctrl = gui->GetNextControl()) {
            const tagRECT& r = ctrl->GetRect();
            snprintf(item, sizeof(item), " %d@%d,%d,%d,%d%s", ctrl->GetCommand(), (int)r.left, (int)r.top, (int)r.right,
                (int)r.bottom, ctrl->IsDisabled() ? "off" : "");
            line += item;
        }
    }
    // Written again when the screen in front changes too (a screen's controls come before it is
    // current), past the trace's line length whole.
    CQorGameState* screen = g_StateMgr.GetCurState();
    std::string text = std::string("Controls on ") + (screen ? CStateMgr::GetStateName(g_StateMgr.GetCurStateID()) : "none")
        + ":" + line + "\n";
    if (text == s_sLast)
        return;
    s_sLast = text;
    g_Log.printString(text.c_str());
}

// With the log on, "Still frame" each time the screen has come to rest: no input taken, no screen
// opened or closed, no new size of the window, no frame drawn whole (nothing drawn on a page or
// picture, no transition), no object come, gone or moved, no change of the screen's own due on a timer, no sprite's sequence
// (a fade, a slide, a wait before one) under way and no clicks being ignored, for a few frames and
// a tenth of a second. Animation in place (a spinning star, a twinkle, a glow, a flashing prompt)
// is rest. A test driving the window from outside
// waits for it after its input (which the log notes as it arrives) to photograph or press on the
// screen that input led to, at whatever pace a loaded machine lets the frames go. A screen that
// changes now and then (a caret, a clock) says it again after each change.
void TraceStill()
{
    const int kStillFrames = 3;
    const uint32_t kStillMs = 100;
    static DWORD s_dwWhole = 0, s_dwInputs = 0, s_dwScreens = 0;
    static uint64_t s_nLayout = 0;
    static uint32_t s_nSince = 0;
    static int s_nFrames = 0;
    static bool s_bTold = false;
    if (!g_bUseAppLog || !g_Kez.IsValidFast())
        return;
    DWORD whole = g_Kez.GetWholeFrameCount(), inputs = QorEventLoop().GetInputCount();
    // A screen that opened or closed (a box drawn over one that stood still) is a change too.
    DWORD screens = CBaseState::GetScreenChangeCount();
    // So does a new size of the window, which the log names as it is first seen.
    static int s_nDrawW = 0, s_nDrawH = 0;
    int drawW = 0, drawH = 0;
    CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
    if (wnd && wnd->GetHostWindow())
        wnd->GetHostWindow()->GetDrawableSize(&drawW, &drawH);
    bool resized = drawW != s_nDrawW || drawH != s_nDrawH;
    if (resized) {
        if (s_nDrawW || s_nDrawH)
            Utils_LogTrace("Window size %d x %d\n", drawW, drawH);
        s_nDrawW = drawW;
        s_nDrawH = drawH;
    }
    uint64_t layout = g_Kez.GetLayoutSignature();
    uint32_t now = host::ClockMs();
    bool settling = Logic_TakeSettling();
    bool screenDue = Cur() && Cur()->IsChangeDue();
    // A screen ignoring clicks for a moment (after a sign or a change of look) does not rest yet.
    bool ignoring = Utils_IsIgnoringClicks();
    bool due = settling || screenDue || ignoring;
    // LEX_TRACE_FRAMES=1 also writes what keeps the screen from resting, each time that changes.
    static int s_nTrace = -1;
    if (s_nTrace < 0) {
        const char* v = getenv("LEX_TRACE_FRAMES");
        s_nTrace = v && *v && *v != '0';
    }
    if (s_nTrace) {
        static std::string s_sWhy = "?";
        std::string why = std::string(whole != s_dwWhole ? " whole" : "") + (resized ? " size" : "") + (inputs != s_dwInputs ? " input" : "")
            + (screens != s_dwScreens ? " screens" : "")
            + (layout != s_nLayout ? " layout" : "") + (settling ? " sequence" : "") + (screenDue ? " screen" : "")
            + (ignoring ? " ignoring-clicks" : "");
        if (why != s_sWhy) {
            s_sWhy = why;
            fprintf(stderr, "%u busy:%s\n", (unsigned)now, why.empty() ? " (none)" : why.c_str());
        }
    }
    if (whole != s_dwWhole || inputs != s_dwInputs || screens != s_dwScreens || resized || layout != s_nLayout
        || due) {
        s_dwWhole = whole;
        s_dwInputs = inputs;
        s_dwScreens = screens;
        s_nLayout = layout;
        s_nSince = now;
        s_nFrames = 0;
        s_bTold = false;
        return;
    }
    if (s_bTold || ++s_nFrames < kStillFrames || now - s_nSince < kStillMs)
        return;
    s_bTold = true;
    g_Log.printString("Still frame\n");
}

} // namespace

// A frame yields the processor once, without handing the event loop a turn: a close delivered in
// the middle of a frame would shut the game down under the frame's feet.
bool CGameMgr::OnUpdate()
{
    if (m_bTermDone)
        return true;
    host::ClockSleep(0);
    if (g_bTotalPause && g_bDevMode)
        return true;
    CQorGameMgr::OnUpdate();
    g_MusicLoader.Update();
    if (g_bPauseTime)
        g_dwDeltaTime = 0;
    else {
        g_dwDeltaTime = GetFrameTime() > 100 ? 100 : GetFrameTime();
        g_dwGameTime += g_dwDeltaTime;
    }
    if (CQorGameState* screen = Cur())
        screen->OnUpdate();
    // What a screen changed (the options, a profile, a score entered) is written when the screen
    // is left, so that a program killed or cut off later keeps it.
    UINT cur = g_StateMgr.GetCurStateID();
    UINT save = g_StateMgr.GetSaveState() ? g_StateMgr.GetSaveState()->GetID() : 0;
    if (cur != m_nStoresCur || save != m_nStoresSave) {
        m_nStoresCur = cur;
        m_nStoresSave = save;
        SaveStores();
    }
    if (g_Kez.GetSoundMgr())
        g_Kez.GetSoundMgr()->UpdateEffects();
    TraceControls();
    // Once a second, the archive's pages read since (pictures and sounds decoded, glyphs drawn)
    // go back, to be read again from the file when used, and what the frames since freed goes back
    // to the system when it passes 2 MiB.
    static DWORD s_dwLastTrimCheck = 0;
    DWORD now = GetTickCount();
    if (now - s_dwLastTrimCheck >= 1000) {
        s_dwLastTrimCheck = now;
        g_RezMgr.ReleaseMappedPages();
        host::TrimHeapWhenFreed(2u << 20);
    }
    TraceStill();
    return true;
}

bool CGameMgr::OnInactiveUpdate()
{
    host::ClockSleep(0);
    TraceStill();
    return true;
}

bool CGameMgr::OnPaint()
{
    if (!GetGameWnd())
        return false;
    if (g_Kez.IsValidFast() && !g_Kez.IsFullScreen()) {
        CQorGameState* screen = Cur();
        if (!screen || !screen->OnPaint()) {
            g_Kez.DrawDynamicObjects();
            g_Kez.FullSwap();
        }
    }
    return true;
}

// The pointer's place is taken from every mouse event the window passes on, in the window's
// content coordinates, which is what the frame would otherwise read back.
bool CGameMgr::OnMouseMove(WORD keys, int x, int y)
{
    g_xCursor = x;
    g_yCursor = y;
    return Cur() && Cur()->OnMouseMove(keys, x, y);
}

bool CGameMgr::OnLButtonDown(WORD keys, int x, int y)
{
    g_xCursor = x;
    g_yCursor = y;
    g_bLeftButtonDown = true;
    g_nLeftPresses++;
    return Cur() && Cur()->OnLButtonDown(keys, x, y);
}

bool CGameMgr::OnRButtonDown(WORD keys, int x, int y)
{
    return Cur() && Cur()->OnRButtonDown(keys, x, y);
}

bool CGameMgr::OnLButtonUp(WORD keys, int x, int y)
{
    g_xCursor = x;
    g_yCursor = y;
    g_bLeftButtonDown = false;
    return Cur() && Cur()->OnLButtonUp(keys, x, y);
}

bool CGameMgr::OnRButtonUp(WORD keys, int x, int y)
{
    return Cur() && Cur()->OnRButtonUp(keys, x, y);
}

bool CGameMgr::OnKeyDown(int key, LONG flags)
{
    if (!Cur())
        return false;
    if (Cur()->OnKeyDown(key, flags))
        return true;
    if (key == kKeyPause && g_bDevMode) {
        g_bTotalPause = !g_bTotalPause;
        ResetTime();
        return true;
    }
    return false;
}

bool CGameMgr::OnChar(int ch, LONG flags)
{
    return Cur() && Cur()->OnChar(ch, flags);
}

bool CGameMgr::OnImeChar(UINT ch, LONG flags)
{
    return Cur() && Cur()->OnImeChar(ch, flags);
}

bool CGameMgr::OnUniChar(UINT ch, LONG flags)
{
    return Cur() && Cur()->OnUniChar(ch, flags);
}

bool CGameMgr::OnImeComposition(HWND wnd, UINT ch, LONG flags)
{
    return Cur() && Cur()->OnImeComposition(wnd, ch, flags);
}

bool CGameMgr::OnImeStartComposition(HWND wnd, UINT ch, LONG flags)
{
    return Cur() && Cur()->OnImeStartComposition(wnd, ch, flags);
}

bool CGameMgr::OnImeEndComposition(HWND wnd, UINT ch, LONG flags)
{
    return Cur() && Cur()->OnImeEndComposition(wnd, ch, flags);
}

bool CGameMgr::OnScreenChange()
{
    CQorGameState* screen = Cur();
    if (!g_Kez.IsValidFast() || !screen || screen->GetID() == STATE_LOGO || screen->GetID() == STATE_LOGO2)
        return false;
    if (g_Kez.IsFullScreen() && m_nDisplayHeight < 768) {
        snprintf(g_sQnfMsgID, sizeof(g_sQnfMsgID), "CANTRUNWINDOWED");
        SendMessage(g_hWnd, WM_COMMAND, CMD_SHOW_QNF_MESSAGE, 0);
        return false;
    }
    g_Kez.SetNoDraw(1);
    g_bScreenChanging = true;
    if (!g_Kez.ToggleScreen()) {
        g_Kez.SetNoDraw(0);
        g_bScreenChanging = false;
        return false;
    }
    g_Kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
    CRezDir* images = g_RezMgr.GetDirFromPath("GAME_IMAGES");
    if (images && g_Kez.GetImageMgr()->ReCreateImageSets(images, "GAME", "_") < 0) {
        g_Kez.SetNoDraw(0);
        g_bScreenChanging = false;
        return false;
    }
    CMessageBoxDrawQorFontKez32::RestoreStatics();
    if (CBaseState* base = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState()))
        base->OnDisplaySwitched();
    if (CBaseState* base = dynamic_cast<CBaseState*>(Cur()))
        base->OnDisplaySwitched();
    g_SkinMgr.OnScreenChange();
    g_Kez.SetNoDraw(0);
    g_bScreenChanging = false;
    PostMessage(g_hWnd, WM_COMMAND, CMD_REPAINT, 0);
    Utils_LogTrace("Switched to %s\n", g_Kez.IsFullScreen() ? "full screen" : "a window");
    return true;
}

int CGameMgr::OnDisplayChange()
{
    if (!g_Kez.IsValidFast() || g_Kez.IsFullScreen() || g_bRestoring || g_bScreenChanging)
        return 1;
    CQorGameWnd::GetMainScreenSize(&m_nDisplayWidth, &m_nDisplayHeight);
    m_bBadDesktopDepth = 0;
    return OnScreenChange();
}

int CGameMgr::RestorationHandler()
{
    if (!s_bRestorationArmed)
        return 0;
    s_bRestorationArmed = false;
    if (!g_Kez.GetImageMgr() || !Cur())
        return 0;
    g_bRestoring = true;
    bool ok = g_Kez.GetPageMgr()->Restore() != 0;
    if (!ok)
        Utils_LogTrace("RestorationHandler() - Page restoration failed\n");
    if (ok) {
        if (CRezDir* images = g_RezMgr.GetDirFromPath("GAME_IMAGES"))
            g_Kez.GetImageMgr()->RestoreImageSets(images, "GAME", "_");
        CMessageBoxDrawQorFontKez32::RestoreStatics();
        CBaseState* pushed = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
        CBaseState* current = dynamic_cast<CBaseState*>(Cur());
        if ((pushed && !pushed->OnSurfacesRestored()) || (current && !current->OnSurfacesRestored()))
            ok = false;
    }
    if (ok) {
        PostMessage(g_hWnd, WM_COMMAND, CMD_REPAINT, 0);
        s_bRestorationArmed = true;
        Utils_LogTrace("RestorationHandler() - SUCCESS\n");
    }
    g_bRestoring = false;
    return ok ? 1 : 0;
}

int CGameMgr::UpdateAudioVolumes(int effectsVolume, int musicVolume)
{
    effectsVolume = effectsVolume < 0 ? 0 : effectsVolume > 100 ? 100 : effectsVolume;
    musicVolume = musicVolume < 0 ? 0 : musicVolume > 100 ? 100 : musicVolume;
    g_nMusicVolume = musicVolume;
    if (CSoundMgr* sounds = g_Kez.GetSoundMgr()) {
        sounds->SetMasterVolume(effectsVolume);
        sounds->SetVolumeForType(2, musicVolume);
    }
    return 1;
}

void CGameMgr::SaveStores()
{
    // One rewrite of the preferences, and none at all when nothing in them changed.
    CProfileWriteGroup group;
    if (m_bLoadedOptions)
        SaveOptions(); // the local high-score tables with them
    if (m_bLoadedProfiles) {
        if (CUser* stored = g_UserMgr.GetUserFromGuid(g_User.GetGuid()))
            *stored = g_User;
        g_UserMgr.Save(g_sIniFile, g_User.GetGuid());
    }
}

void CGameMgr::KeepGameAtEnd()
{
    // A finished game's score still waiting for its name goes into the table first, while the
    // game's figures are still there; the tables are saved with the stores.
    if (!m_bScoreKeptAtEnd) {
        m_bScoreKeptAtEnd = true;
        if (CScoreNameState* box = dynamic_cast<CScoreNameState*>(g_StateMgr.GetCurState()))
            box->KeepScoreAtShutDown();
        else if (g_pPlayState && g_bGameOver && g_pPlayState->GetSubState() != PLAYSUB_OVER_FINAL)
            CScoreNameState::KeepUnaskedScoreAtShutDown();
    }
}

void CGameMgr::SaveStoresAtEnd()
{
    if (m_bStoresSavedAtEnd)
        return;
    m_bStoresSavedAtEnd = true;
    SaveStores();
    if (m_bLoadedOptions)
        Utils_LogTrace("Options saved\n");
    if (m_bLoadedProfiles)
        Utils_LogTrace("Profiles saved\n");
    if (m_bLoadedPhrases) {
        g_PhraseMgr.SavePhrasesToFile(g_sDatabaseFile, true, true);
        Utils_LogTrace("Phrases saved\n");
    }
    if (m_bLoadedWordLists) {
        g_BadWords.SaveWordTreeToFile(g_sBadWordFile);
        g_RemoveWords.SaveWordTreeToFile(g_sRemoveWordFile);
        g_AddWords.SaveWordTreeToFile(g_sAddWordFile);
        Utils_LogTrace("Word lists saved\n");
    }
}

void CGameMgr::SaveBeforeAbruptEnd()
{
    Utils_LogTrace("CGameMgr - the program ends at once: saving what is not saved yet\n");
    if (!m_bTermDone) {
        KeepGameAtEnd();
        // The play screen in the middle of its own end has saved the game already.
        if (g_pPlayState && !g_bPlayStateTerm)
            g_pPlayState->SaveAsLeft();
    }
    SaveStoresAtEnd();
}

void CGameMgr::Term()
{
    if (m_bTermDone)
        return;
    Utils_LogTrace("CGameMgr::Term() - Enter\n");
    KeepGameAtEnd();
    // The play screen saves the running game as it ends.
    if (g_pPlayState)
        g_pPlayState->Term();
    g_PartyComm.Term();
    m_bTermDone = true;

    SaveStoresAtEnd();
    g_PhraseMgr.Term();
    g_WordMgr.Term();
    g_BadWords.Term();
    g_RemoveWords.Term();
    g_AddWords.Term();

    // The screens go before the engine whose objects they hold.
    g_StateMgr.Term();
    g_UserMgr.Term();
    g_SkinMgr.Term();
    g_MusicLoader.Term();
    CMessageBoxDrawQorFontKez32::TermStatics(&g_Kez);
    g_Kez.Term();
    Utils_LogTrace("Engine stopped\n");
    // The text library's faces read their bytes in place from the archive: they end first.
    g_QorText.Term();
    CQorFont::TermFreeTypeLibrary();
    if (g_RezMgr.IsOpen())
        g_RezMgr.Close();
    delete g_pOggVorbisDecoder;
    g_pOggVorbisDecoder = nullptr;
    delete g_pQorJuxDirectSurfCustomImageDecoder;
    g_pQorJuxDirectSurfCustomImageDecoder = nullptr;
    g_aryHighScoresLocal[0].Term();
    g_aryHighScoresLocal[1].Term();
    g_aryHighScoreMgrsParty[0].Term();
    g_aryHighScoresDaily[0].Term();
    g_aryHighScoresAllTime[0].Term();
    g_aryHighScoresDaily[1].Term();
    g_aryHighScoresAllTime[1].Term();
    g_aryHighScoreMgrsParty[1].Term();
    g_aryHighScoreMgrsParty[2].Term();
    g_QorServerPost.Term();
    g_pScoresGameMgr = nullptr;
    CQorGameMgr::Term();
    g_hWnd = nullptr;
    Utils_LogTrace("Terminating the log system - END\n");
    if (g_bUseAppLog) {
        QorLog_SetAppLog(nullptr);
        g_Log.Term();
        g_bUseAppLog = false;
    }
}
