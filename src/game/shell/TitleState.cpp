// The title screen; see TitleState.h.
#include "game/shell/TitleState.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "game/kit/CommandIds.h"
#include "game/online/PhraseServer.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/Dialogs.h"
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/DownloadState.h"
#include "game/shell/Fades.h"
#include "game/shell/GameMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/MusicLoader.h"
#include "game/shell/Placeholder.h"
#include "game/shell/PlayState.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/shell/WorkingPartyStates.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsSystem.h"
#include "game/kit/UtilsPrefs.h"
#include "lib/clicks/NavServices.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "std/QorRandom.h"
#include "platform/host/HostPaths.h"
#include "std/HostClock.h"
#include "platform/win/Clock.h"

// Runs the title screen, from painting the picture and buttons to carrying out what the player
// picks. Init prepares the shared state, the pictures and the buttons, and OnUpdate then keeps the
// buttons, the phrase check and the music going. Actions arrive as command ids in OnCommand, whose
// table leads to handlers that push another state, post a further command or open a box. Results
// come back through OnPop when a pushed state ends, or through the boxes' own table. The buttons,
// the music timer and the exit flag live at file level, so they outlast any one CTitleState
// object.
bool g_bExistPhrasePacks = false;

namespace {

CQorGuiMgr s_QorGui;
// Set when the score-name state pops, and it makes OnUpdate do nothing until the next Init clears
// it. Despite the prefix it is no class member, so Init must reset it.
bool m_bExitingToScoreName = false;
// The game time at which the title music is next started. Init sets it 1000 ahead, and OnUpdate
// moves it 31000 on at each start.
DWORD s_dwMusicRestartTime = 0;

enum { kButtonZ = 10, kButtonFlags = 128, kTwinkleID = 1701, kColumnX = 90, kColumnY = 31, kColumnStep = 46 };

// The size w by h goes only to the placeholder picture; the control itself is given just a
// position and the name of its picture set.
struct ButtonDef {
    const char* set;
    int x, y, w, h;
    int command;
    const char* label; // the placeholder's word until the button picture exists
};

const ButtonDef kPlay = { "TITLE_BUTTONS_PLAY", 231, 602, 240, 90, CMD_TITLE_PLAY, "PLAY" };
const ButtonDef kOptions = { "TITLE_BUTTONS_OPTIONS", 91, 719, 130, 56, CMD_OPTIONS, "Options" };
const ButtonDef kScores = { "TITLE_BUTTONS_SCORES", 231, 719, 130, 56, CMD_PUSH_SCORENAME, "Scores" };
const ButtonDef kExit = { "TITLE_BUTTONS_EXIT", 371, 719, 130, 56, CMD_QUIT, "Exit" };
const ButtonDef kCreate = { "TITLE_BUTTONS_CREATEPHRASES", 924, 59, 190, 56, CMD_TITLE_CREATE, "Create phrases" };
const ButtonDef kPacks = { "TITLE_BUTTONS_PLAYPHRASES", 924, 127, 190, 56, CMD_TITLE_PLAY_PACK, "My phrases" };
const ButtonDef kProfile = { "TITLE_BUTTONS_CHANGEPROFILE", 337, 44, 160, 30, CMD_CHANGE_PROFILE, "Change player" };

// Makes sure the picture set has a placeholder before Init is handed its name. A button that fails
// Init or is refused by the manager is still owned here, so it is deleted and null comes back; the
// screen then goes without that button.
CQorGuiKez32SpriteButtonCtrl* AddButton(const ButtonDef& def, int x, int y)
{
    Placeholder_MakeButtonSet(def.set, def.w, def.h, def.label);
    auto* button = new CQorGuiKez32SpriteButtonCtrl;
    if (!button->Init(0, x, y, kButtonZ, def.command, &g_Kez, def.set, kButtonFlags)
        || !s_QorGui.AddControl(button, true)) {
        delete button;
        return nullptr;
    }
    return button;
}

CQorGuiKez32SpriteButtonCtrl* AddButton(const ButtonDef& def)
{
    return AddButton(def, def.x, def.y);
}

// Queues the command instead of running it, so the handler or OnPop that posts it finishes first.
// Use it where the current call still relies on the present state.
void PostCommand(DWORD id, LPARAM param)
{
    PostMessage(g_hWnd, WM_COMMAND, id, param);
}

// Drops the buttons before the skin changes, so none of them lives through the switch. Nothing is
// rebuilt here: the next OnUpdate finds no controls and calls AddGuiControls.
void ActivateProfileTheme()
{
    s_QorGui.Term();
    g_SkinMgr.ActivateItemByName(g_User.GetSkinName());
}

// Looks for at least one phrase pack in the user's data folder, which decides whether the My
// phrases button appears. A folder that cannot be listed counts as having none.
bool HasPhrasePacks()
{
    std::vector<host::DirEntry> entries;
    if (!host::ListDir(g_sUserDataPath, &entries))
        return false;
    for (const host::DirEntry& e : entries) {
        const std::string& n = e.sName;
        // The length test keeps the subtraction from wrapping below zero and asks for a name
        // before the ending: "a.PEZ" counts, a bare ".pez" does not.
        if (!e.bDirectory && n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".pez") == 0)
            return true;
    }
    return false;
}

// The title picture until the game's own exists: the game's name on a warm blend.
void MakeTitlePlaceholder()
{
    // An existing picture is left alone, so this never draws over the game's own art or over a
    // placeholder made earlier.
    if (!g_Kez.GetImageMgr() || g_Kez.GetImageMgr()->GetImage("TITLE_SCREENS", 1))
        return;
    CImage* image = g_Kez.GetImageMgr()->AddImage(1024, 768, "TITLE_SCREENS", 1, 0);
    if (!image || !image->GetSurface())
        return;
    CDirectSurf* s = image->GetSurface();
    // Forty-eight bands of 16 lines fill the 768 lines exactly, shading from (20, 60, 130) at the
    // top to (114, 107, 83) at the bottom.
    for (int i = 0; i < 48; i++) {
        tagRECT r = { 0, i * 16, 1024, (i + 1) * 16 };
        s->FillRect(&r, PlaceholderRgb(20 + i * 2, 60 + i, 130 - i));
    }
    // A letter grid motif on the right, where the play screen's grid will be.
    static const char kLetters[] = "LEXITROPEWORDS";
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++) {
            // Tiles are 74 wide on a step of 84, leaving gaps of 10; the grid runs from 560 to 886
            // across and from 250 to 576 down.
            int x = 560 + col * 84, y = 250 + row * 84;
            tagRECT tile = { x, y, x + 74, y + 74 };
            s->FillRect(&tile, PlaceholderRgb(240, 220, 160));
            tagRECT inner = { x + 4, y + 4, x + 70, y + 70 };
            s->FillRect(&inner, PlaceholderRgb(250, 240, 200));
            // There are 16 tiles for 14 letters, so the remainder wraps the last two back to L and
            // E and never picks the string's end mark.
            char letter[2] = { kLetters[(row * 4 + col) % 14], 0 };
            Utils_DrawQorTextToImage(image, letter, &inner, "Primary", 0, 44 * 64, 0x303060, 255, 0, 0, 0, 0, 0,
                QORTEXT_NO_WRAP, 0);
        }
    tagRECT name = { 40, 150, 540, 300 };
    Utils_DrawQorTextToImage(image, "Lexitrope 2", &name, "Primary", 0, 84 * 64, 0x60E8FF, 255, 3, 3, 0x202020,
        200, 0, QORTEXT_NO_WRAP, 0);
    tagRECT tag = { 40, 290, 540, 340 };
    Utils_DrawQorTextToImage(image, "the word puzzle", &tag, "Primary", 0, 28 * 64, 0xF0F0F0, 255, 2, 2, 0x202020,
        160, 0, QORTEXT_NO_WRAP, 0);
}

} // namespace

int CTitleState::GetNumButtons()
{
    return s_QorGui.GetNumControls();
}

// Gives the command and the centre point of the button at the index, in the order the buttons were
// added to the walk. An index out of range returns false and leaves the outputs untouched. The
// manager keeps the place of the walk itself, so do not start another walk inside this one.
bool CTitleState::GetButton(int index, int* command, int* x, int* y)
{
    int i = 0;
    for (CQorGuiCtrl* c = s_QorGui.GetFirstControl(); c; c = s_QorGui.GetNextControl(), i++)
        if (i == index) {
            // The cast holds because AddButton is the one place that adds controls to this
            // manager, and it adds only buttons.
            auto* b = static_cast<CQorGuiButtonCtrl*>(c);
            *command = b->GetCommand();
            *x = (c->GetRect().left + c->GetRect().right) / 2;
            *y = (c->GetRect().top + c->GetRect().bottom) / 2;
            return true;
        }
    return false;
}

// Clear only forgets: it runs in the constructor too, while the screen before may still be saving
// its game from its own sprites.
void CTitleState::Clear()
{
    CBaseState::Clear();
}

// The order matters: old moving objects go before new sprites are added, the pack check comes
// before the buttons that depend on it, and the title image must exist before DoExternalScreen
// copies into it. The pages are painted before the transition is started.
bool CTitleState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    SetMouseControls(&s_QorGui, MOUSECONTROLS_MOVE | MOUSECONTROLS_LDOWN | MOUSECONTROLS_LUP);
    // Whatever moving objects the screen before left behind go now that it has ended.
    if (g_Kez.IsValidFast() && g_Kez.GetDynamicMgr())
        g_Kez.GetDynamicMgr()->RemoveAll();
    m_bExitingToScoreName = false;
    memset(&g_LifeStats, 0, sizeof(g_LifeStats));
    g_bGameActive = false;
    g_bExistPhrasePacks = HasPhrasePacks();
    MakeTitlePlaceholder();
    AddGuiControls();
    if (CSprite* twinkle = g_Kez.GetDynamicMgr()->AddSprite(kTwinkleID, 866, 320, 100, "AniCycle", 0)) {
        twinkle->SetImage("TITLE_STARS");
        twinkle->SetAni("GAME_CYCLE50", 1);
    }
    DoExternalScreen();
    DrawMainObjects();
    Fades_StartRandomTransition(750);
    Qor_ForceShowCursor();
    Sounds_StopMusicTrack(750);
    // The first start is set at 1000, later than the 750 given to the music stop above.
    s_dwMusicRestartTime = g_dwGameTime + 1000;

    // The static flag lets this block act once a run, however often the title is entered. With no
    // address known and no dialog shown yet, the capture dialog is asked for; with an address
    // known, the result command is posted directly with MB_OK, skipping the dialog. An empty
    // address after a dialog does neither.
    static bool s_bDidEmail = false;
    if (!s_bDidEmail && g_bDoEmailCapture && !g_bEmailPosted) {
        s_bDidEmail = true;
        if (!g_sEmail[0] && !g_bDidEmailDlg) {
            host::ClockSleep(333);
            PostCommand(CMD_EMAILCAPTURE, 0);
            g_bDidEmailDlg = true;
        } else if (g_sEmail[0])
            PostCommand(CMD_EMAILCAPTURE_RESULT, MB_OK);
    }
    return true;
}

// Builds the whole button set afresh, so it can be called again whenever the profile, the skin or
// the options have changed. Term comes first so that the old buttons do not stay beside the new
// ones.
void CTitleState::AddGuiControls()
{
    s_QorGui.Term();
    s_QorGui.Init(g_hWnd, g_Kez.GetSoundMgr());
    // Play is the only button whose pointer is needed after adding, and it may be null when adding
    // failed.
    if (CQorGuiKez32SpriteButtonCtrl* play = AddButton(kPlay))
        play->SetFlashing(999999, 300);
    AddButton(kOptions);
    if (!g_bRemoveAllHighScores)
        AddButton(kScores);
    AddButton(kExit);
    AddButton(kCreate);
    if (g_bExistPhrasePacks)
        AddButton(kPacks);
    AddButton(kProfile);
    int y = kColumnY;
    if (g_bMoreGamesButton) {
        // A configured coordinate of zero means "not set" and falls back to the column's own
        // position.
        int x = g_nMoreGamesButtonX ? g_nMoreGamesButtonX : kColumnX;
        y = g_nMoreGamesButtonY ? g_nMoreGamesButtonY : kColumnY;
        AddButton({ "TITLE_BUTTONS_TITLEMOREGAMES", x, y, 150, 40, CMD_MORE_GAMES, "More games" });
        // Moves the next button down a row. With the default position More games sits at 31 and
        // Tell a friend at 77; without More games, Tell a friend takes 31 itself.
        y += kColumnStep;
    }
    if (g_bTellFriendButton) {
        // Tell a friend follows a configured column only while More games is shown there to line
        // up with.
        int x = g_bMoreGamesButton && g_nMoreGamesButtonX ? g_nMoreGamesButtonX : kColumnX;
        AddButton({ "TITLE_BUTTONS_TITLETELLFRIEND", x, y, 150, 40, CMD_TELL_FRIEND, "Tell a friend" });
    }
    // The same picture is either a button leading to More games or, when one of the two options is
    // off, a plain sprite that takes no clicks. The button has no label, so ButtonDef's label may
    // be null.
    if (g_bMoreGamesButton && g_bQorvaneButton)
        AddButton({ "TITLE_BUTTONS_QORVANE", 936, 705, 150, 110, CMD_MORE_GAMES, nullptr });
    else if (CSprite* mark = g_Kez.GetDynamicMgr()->AddSprite(0, 936, 705, kButtonZ, "DoNothing", 0))
        mark->SetImage("TITLE_BUTTONS_QORVANE");
}

// Paints from back to front: picture, logo, buttons, objects, then the two text lines. Moving the
// picture later would cover everything drawn before it.
void CTitleState::DrawMainObjects()
{
    // The title's picture is laid on the pages and let go until a repaint needs it again.
    if (CImage* screen = g_Kez.GetImageMgr()->GetImage("TITLE_SCREENS", 1)) {
        tagRECT r = { 0, 0, 1024, 768 };
        Utils_ScreenPictureToPagesOnce(screen, &r);
    }
    if (g_bDoTitleLogo2)
        if (CImage* logo = g_Kez.GetImageMgr()->GetImage("TITLE_LOGO2", 1)) {
            // The configured point is the logo's centre. A logo 300 wide at 512 spans 362 to 662;
            // an odd width loses one pixel to the halving.
            tagRECT r = { g_xTitleLogo2 - logo->GetWidth() / 2, g_yTitleLogo2 - logo->GetHeight() / 2,
                g_xTitleLogo2 + logo->GetWidth() / 2, g_yTitleLogo2 + logo->GetHeight() / 2 };
            Utils_ScreenImageToPagesBlit(logo, &r);
        }
    s_QorGui.Draw(true);
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
    DrawVersion();
    DrawUserText();
}

void CTitleState::DrawVersion()
{
    if (g_bDisableTitleScreenVersionDisplay)
        return;
    tagRECT r = { 60, 750, 680, 765 };
    Utils_DrawQorTextToPages(g_sVersionString, &r, "COMIC", 0, 1200, 0x0FFFFFFF, 255, 1, 1, 0x222222, 180, 0, 1028, 75);
}

void CTitleState::DrawUserText()
{
    // With a greeting that fills its 63 characters, 95 remain in text for the name; snprintf cuts
    // anything longer instead of overrunning the buffer.
    char welcome[64];
    QorInfoLoadString("QIS_TITLE_WELCOME_USER", welcome, sizeof(welcome), "Welcome,");
    char text[160];
    snprintf(text, sizeof(text), "%s %s", welcome, g_User.GetName());
    tagRECT r = { 250, 10, 780, 30 };
    // A name too wide for the line is cut at a whole character and ends in "...", so the greeting
    // stays one line beside the Change player button instead of wrapping up off the window.
    const int width = (int)(r.right - r.left);
    // The second argument is where the name starts in text: 9 for "Welcome,", its eight characters
    // and the space. Keep it in step with the format string above.
    std::string shown = CBasicEditCtrl::HeadThatFits(text, strlen(welcome) + 1, "COMIC", 1800, width, 75);
    Utils_DrawQorTextToPages(shown.c_str(), &r, "COMIC", 0, 1800, 0x0FFFFFFF, 255, 1, 1, 0, 128, 0, 1028, 75);
}

// Copies a configured picture file over the TITLE_SCREENS image, by loading it as a page and
// blitting the back page across. Drawing code then needs to know nothing of the file. False means
// that nothing was configured or a step failed, and the callers carry on with the image as it is.
bool CTitleState::DoExternalScreen()
{
    if (!g_Kez.IsValidFast() || !g_sExternalTitleScreen[0])
        return false;
    char path[2100];
    snprintf(path, sizeof(path), "%s%s", g_sExePath, g_sExternalTitleScreen);
    CImage* screen = g_Kez.GetImageMgr()->GetImage("TITLE_SCREENS", 1);
    if (!screen || !g_Kez.GetPageMgr()->AddPage(path, 2))
        return false;
    CDirectSurf* back = g_Kez.GetPageMgr()->GetBackPage()->GetSurface();
    return back && screen->GetSurface()->Blt(nullptr, back, nullptr, 0x1000000, nullptr) == 0;
}

// The external picture is copied in again before each repaint, because drawing lets the title
// image go afterwards.
bool CTitleState::OnRePaint(bool)
{
    DoExternalScreen();
    DrawMainObjects();
    return true;
}

// Only the image is brought back here, and only if the base class succeeded; the pages are not
// painted.
bool CTitleState::OnRestore()
{
    if (!CBaseState::OnRestore())
        return false;
    DoExternalScreen();
    return true;
}

bool CTitleState::OnScreenChange()
{
    if (!CBaseState::OnScreenChange())
        return false;
    DoExternalScreen();
    return true;
}

bool CTitleState::OnEnter(UINT)
{
    return true;
}

bool CTitleState::OnPush(UINT)
{
    return true;
}

// The download is offered at most once a run, from the second run (or the first game) on, unless
// the player chose never to download.
static bool IsDownloadOffered()
{
    return !g_bNeverDownload && !g_bDidDownload && (g_GameMgr.GetNumRuns() > 1 || g_nNumPlays > 0);
}

// Asks the phrase server in the background whether new phrases wait, once a run, and says in the log
// what it answered.
static void UpdatePhraseCheck()
{
    // The last state written to the log. Since it starts as kNotAsked, neither an unasked question
    // nor a repeated answer is logged, though this runs on each update.
    static CPhraseCheck::State s_nTold = CPhraseCheck::kNotAsked;
    if (!IsDownloadOffered())
        return;
    if (g_PhraseCheck.Poll() == CPhraseCheck::kNotAsked)
        g_PhraseCheck.Start();
    // Polled again because Start may just have changed the state.
    CPhraseCheck::State state = g_PhraseCheck.Poll();
    if (state == s_nTold || state == CPhraseCheck::kAsking)
        return;
    s_nTold = state;
    Utils_LogTrace("CTitleState - the phrase server %s\n",
        state == CPhraseCheck::kWaiting           ? "has new phrases waiting"
            : state == CPhraseCheck::kNoneWaiting ? "has no new phrases"
                                                  : "could not be asked about new phrases");
}

bool CTitleState::OnUpdate()
{
    if (m_bExitingToScoreName)
        return true;
    UpdatePhraseCheck();
    // This is where buttons return after ActivateProfileTheme or a finished download has removed
    // them.
    if (!s_QorGui.GetNumControls())
        AddGuiControls();
    s_QorGui.Update();
    s_QorGui.Draw(false);
    UpdateKez32();
    // The signed difference keeps working when the clock wraps: with a start time of 0xFFFFFFF0
    // and a clock of 0x10, it is 32, so the music is due. A plain comparison would get this wrong.
    if ((int)(g_dwGameTime - s_dwMusicRestartTime) >= 0) {
        // The next start is set before loading, so music that cannot be loaded is tried again
        // after 31000 and not on every update.
        s_dwMusicRestartTime = g_dwGameTime + 31000;
        if (CSound* music = g_MusicLoader.LoadMusicFromRez("MUSIC_TITLE", "MUSIC_TITLE"))
            music->Play(g_nMusicVolume, 0, 0, 0);
    }
    return true;
}

bool CTitleState::OnExit(UINT toId)
{
    if (!g_Kez.IsValidFast())
        return true;
    if (CSound* music = g_Kez.GetSoundMgr()->GetSound("MUSIC_TITLE")) {
        music->FadeBufVolume(0, 1500, 1);
        g_MusicLoader.QueueMusicForUnloading("MUSIC_TITLE");
    }
    if (toId == STATE_SCORES || toId == STATE_CREATE)
        g_SkinMgr.StopMusicItems(1000);
    return true;
}

void CTitleState::Term()
{
    // A title that never started, or has ended already (the destructor's call), owns nothing: the
    // sprites and the shared buttons belong to the screen that is current.
    if (m_nID == CQorGameStateMgr::kNoState)
        return;
    CBaseState::Term();
    if (g_Kez.IsValidFast() && g_Kez.GetDynamicMgr())
        g_Kez.GetDynamicMgr()->RemoveAll();
    s_QorGui.Term();
    Clear();
}

bool CTitleState::OnKeyDown(int, LONG)
{
    return false;
}

// Runs two complete updates, not just two paints, so the phrase check and the music timer take
// part too. The handlers call it before they leave for another state.
void CTitleState::Redraw()
{
    OnUpdate();
    OnUpdate();
}

// Loads a pack and starts it, asking first when a saved game exists. Yes in that box leads to
// PackOverwriteAnswered, which posts the same CMD_START_PACK as the direct path. A count of zero
// or below is reported as an empty pack.
void CTitleState::PlayPhrasePack(const char* path)
{
    if (!path)
        return;
    g_PhrasePackMgr.Init();
    if (g_PhrasePackMgr.LoadPhrasesFromFile(path) <= 0)
        Dlg_DoQnfMessage("QIS_MSG_PACK_LOAD_EMPTY", true, BOX_INFO);
    else if (g_GameMgr.ExistValidSaveFile())
        Dlg_DoQnfYesNoWithCustomButtons("QIS_MSG_PACK_OVERWRITE_SAVE", true, BOX_PACK_OVERWRITE, MB_YES, MB_NO, 21);
    else
        PostCommand(CMD_START_PACK, 0);
}

// Only opens the working state. The result is picked up in OnPop, which calls
// FinishGetPartyPlayerQorID.
bool CTitleState::StartGetPartyPlayerQorID()
{
    PostCommand(CMD_PUSH_WORKINGGENERATEQORID, 0);
    return true;
}

// Starts the request and returns at once; when its state pops without an error, OnPop posts
// CMD_FINISH_LIFESTATS to go on to the lobby.
bool CTitleState::StartGetPartyPlayerLifeStats()
{
    CWorkingGetStatsState::Request(g_User.GetQorID());
    return true;
}

namespace {

// The lobby switches Party mode on once a game is joined.
void EnterLobby()
{
    Play_SetMode(PLAYMODE_STRATEGY);
    PostCommand(CMD_SET_STATE, STATE_JOIN);
}

} // namespace

// An empty ID means the exchange brought nothing. False then lets OnPop show the error, unless the
// player canceled.
bool CTitleState::FinishGetPartyPlayerQorID()
{
    if (!CWorkingGenerateQorIDState::m_sQorID[0])
        return false;
    g_User.SetQorID(CWorkingGenerateQorIDState::m_sQorID);
    CWorkingGetStatsState::FillMissingName(true);
    EnterLobby();
    return true;
}

bool CTitleState::FinishGetPartyPlayerLifeStats()
{
    CWorkingGetStatsState::FillMissingName(false);
    EnterLobby();
    return true;
}

// Cases that hand over to a command or a box return early; those that break fall through to the
// repaint at the end.
bool CTitleState::OnPop(UINT poppedId)
{
    switch (poppedId) {
    case STATE_SCORENAME:
        // Stops updates from touching the title while the queued switch to the scores is on its
        // way.
        m_bExitingToScoreName = true;
        PostCommand(CMD_SET_SCORES, 0);
        return true;
    case STATE_DOWNLOAD:
        s_QorGui.Term();
        // Resumes the Play that the download offer interrupted.
        PostCommand(CMD_TITLE_PLAY, 0);
        return true;
    case STATE_USERNAME:
    case STATE_USERLIST:
        AddGuiControls();
        break;
    case STATE_WORKINGGENERATEQORID:
        if (!FinishGetPartyPlayerQorID() && !CWorkingGenerateQorIDState::GetCanceled())
            Dlg_DoQnfMessageWithTitle("QIS_PARTY_NO_CONNECTION_TITLE", "QIS_PARTY_ERROR_CANT_GET_QOR_ID", true, BOX_INFO);
        return true;
    case STATE_WORKINGGETSTATS:
        // Cancel is looked at only once GetError is true, so a canceled request gets a repaint and
        // any other error a message.
        if (!CWorkingGetStatsState::GetError())
            PostCommand(CMD_FINISH_LIFESTATS, 0);
        else if (CWorkingGetStatsState::GetCanceled())
            PostCommand(CMD_REPAINT, 0);
        else
            Dlg_DoQnfMessageWithTitle("QIS_PARTY_NO_CONNECTION_TITLE", "QIS_PARTY_ERROR_CANT_GET_LIFE_STATS", true, BOX_INFO);
        return true;
    default:
        break;
    }
    // A box that fades by its own transition gets no repaint from here.
    if (!CMessageBoxState::m_bDialogTransitionFade)
        OnRePaint(false);
    return true;
}

// The title's command handlers, one a command, each answering whether the command was handled;
// OnCommand finds them in the table below, and a message box's answer in the boxes' table.
struct CTitleState::Commands {
    static bool Play(CTitleState& s, LPARAM)
    {
        s.Redraw();
        // The offer comes only once the server has said new phrases wait; a question still on its
        // way holds nothing up, and may bring the offer to a later Play.
        if (IsDownloadOffered() && g_PhraseCheck.Poll() == CPhraseCheck::kWaiting)
            PostCommand(CMD_PUSH_DOWNLOAD, 0);
        else
            g_StateMgr.PushState(STATE_MODE, 1, nullptr, 0);
        return true;
    }
    static bool Options(CTitleState& s, LPARAM)
    {
        s.Redraw();
        g_StateMgr.PushState(STATE_OPTIONS, 1, nullptr, 0);
        return true;
    }
    static bool Continue(CTitleState& s, LPARAM)
    {
        s.Redraw();
        if (!g_GameMgr.GetNumSaveFiles())
            Sounds_BadClick();
        else
            SendMessage(g_hWnd, WM_COMMAND, CMD_LOAD_GAME, g_nPlayMode);
        return true;
    }
    static bool ChangeProfile(CTitleState& s, LPARAM)
    {
        s.Redraw();
        g_UserMgr.UpdateDefaultUser();
        g_StateMgr.PushState(STATE_USERLIST, 1, nullptr, 0);
        return true;
    }
    static bool UserListResult(CTitleState&, LPARAM param)
    {
        // Any value other than new or delete means the player is done with the list, so the
        // current profile's skin is applied.
        if (param == CMD_USERLIST_NEW) {
            if (g_UserMgr.IsFull())
                Dlg_DoQnfMessage("QIS_USER_MGR_FULL", true, BOX_PROFILES_FULL_OR_ONE);
            else
                g_StateMgr.PushState(STATE_USERNAME, 1, nullptr, 0);
        } else if (param == CMD_USERLIST_DELETE)
            AskDeleteProfile();
        else
            ActivateProfileTheme();
        return true;
    }
    static void AskDeleteProfile()
    {
        // The last profile cannot be deleted; a message takes the question's place, and closing it
        // opens the list again.
        if (g_UserMgr.GetNumUsers() == 1) {
            Dlg_DoQnfMessage("QIS_USER_MGR_ONE", true, BOX_PROFILES_FULL_OR_ONE);
            return;
        }
        char title[63], body[256], text[400];
        QorInfoLoadString("QIS_TITLE_DELETE_USER", title, sizeof(title), "");
        QorInfoLoadString("QIS_BODY_DELETE_USER", body, sizeof(body), "%s");
        // The language text holds one "%s" for the name; any other directive is shown as is.
        const char* at = strstr(body, "%s");
        // Puts the name in by hand so that the language text never serves as a format string. For
        // "Delete %s now?" and the name Sam, the 7 characters before the mark are printed, then
        // Sam, then the rest from two characters on.
        if (at)
            snprintf(text, sizeof(text), "%.*s%s%s", (int)(at - body), body, g_User.GetName(), at + 2);
        else
            snprintf(text, sizeof(text), "%s", body);
        Dlg_DoRawYesNoWithTitle(title, text, true, BOX_DELETE_PROFILE);
    }
    static bool UserNameResult(CTitleState&, LPARAM param)
    {
        // Cancel goes back to the list instead of to the title.
        if (param == MB_CANCEL)
            g_StateMgr.PushState(STATE_USERLIST, 1, nullptr, 0);
        else
            ActivateProfileTheme();
        return true;
    }
    static bool Create(CTitleState& s, LPARAM)
    {
        s.Redraw();
        PostCommand(CMD_SET_STATE, STATE_CREATE);
        return true;
    }
    static bool PlayPack(CTitleState& s, LPARAM)
    {
        // The dialog leaves the chosen path in g_sAddPictureFile, which here names a phrase pack.
        // Canceling still counts as handled.
        if (DoAddPictureDialog())
            s.PlayPhrasePack(g_sAddPictureFile);
        return true;
    }
    static bool StartPack(CTitleState&, LPARAM)
    {
        // Checked again because the command arrives through the queue. The flag is set before Play
        // is posted, so it is in place when Play runs.
        if (g_PhrasePackMgr.GetNumValidPhrases() > 0) {
            g_bPhrasePack = true;
            PostCommand(CMD_TITLE_PLAY, 0);
        }
        return true;
    }
    static bool StartLifeStats(CTitleState& s, LPARAM)
    {
        s.StartGetPartyPlayerLifeStats();
        return true;
    }
    static bool FinishLifeStats(CTitleState& s, LPARAM)
    {
        s.FinishGetPartyPlayerLifeStats();
        return true;
    }
    static bool StartQorId(CTitleState& s, LPARAM)
    {
        s.StartGetPartyPlayerQorID();
        return true;
    }
    static bool SaveGameWarning(CTitleState&, LPARAM) // the id the saved-game warning is posted under
    {
        // Marked before the box opens, so the warning counts as given whatever the answer.
        g_User.SetDidSaveGameWarning();
        Dlg_DoQnfYesNoWithTitle(
            "QIS_SAVE_GAME_WARNING_TITLE", "QIS_SAVE_GAME_WARNING_BODY", true, BOX_SAVEGAME_WARNING);
        return true;
    }
    static bool TellFriend(CTitleState&, LPARAM)
    {
        g_StateMgr.PushState(STATE_TELLFRIEND, 1, nullptr, 0);
        return true;
    }
    static bool TellFriendSent(CTitleState&, LPARAM)
    {
        Sounds_GuessPhraseGood();
        return true;
    }
    static bool TellFriendBadValues(CTitleState&, LPARAM)
    {
        Dlg_DoQnfMessageWithTitle("QIS_TELL_FRIEND_TITLE_ERROR", "QIS_TELL_FRIEND_BAD_VALS", true, BOX_INFO);
        return true;
    }
    static bool TellFriendCommError(CTitleState&, LPARAM)
    {
        Dlg_DoQnfMessageWithTitle("QIS_TELL_FRIEND_TITLE_ERROR", "QIS_TELL_FRIEND_COMM_ERROR", true, BOX_INFO);
        return true;
    }
    static bool MessageBoxResult(CTitleState& s, LPARAM param);

    // The message boxes' answers, by the box's id.
    static bool DeleteProfileAnswered(CTitleState&, LPARAM)
    {
        if (CMessageBoxState::m_nButtonPressed == MB_YES) {
            // The profile's saved game goes with it: it is named after the profile's GUID, which no
            // profile has again, so it would stay on the disk for good.
            g_GameMgr.DeleteSaveFile();
            // The GUID must be read before Clear empties g_User, and the saved game above must go
            // while g_User is still the deleted profile. AskDeleteProfile has made sure that
            // another profile remains for UpdateDefaultUser.
            g_UserMgr.DeleteUser(g_User.GetGuid());
            g_User.Clear();
            g_UserMgr.UpdateDefaultUser();
        }
        PostCommand(CMD_CHANGE_PROFILE, 0);
        return true;
    }
    static bool ProfilesFullOrOneAnswered(CTitleState&, LPARAM)
    {
        PostCommand(CMD_CHANGE_PROFILE, 0);
        return true;
    }
    static bool PackOverwriteAnswered(CTitleState&, LPARAM)
    {
        // Any other answer starts nothing and leaves the saved game alone.
        if (CMessageBoxState::m_nButtonPressed == MB_YES)
            PostCommand(CMD_START_PACK, 0);
        return true;
    }
    static bool SaveGameWarningAnswered(CTitleState&, LPARAM)
    {
        if (CMessageBoxState::m_nButtonPressed == MB_YES) {
            // The mode is set before Continue is posted, because Continue passes g_nPlayMode to
            // the load.
            Play_SetMode(PLAYMODE_CLASSIC);
            PostCommand(CMD_TITLE_CONTINUE, 0);
        } else
            PostCommand(CMD_NEW_GAME, 0);
        return true;
    }

    // One row type serves both tables: nCommand holds a command id in the first and a box id in
    // the second, which is why it has the type of a message parameter.
    struct Row {
        LPARAM nCommand;
        bool (*pfnHandle)(CTitleState& screen, LPARAM param);
    };
    static const Row s_aRows[];
    static const Row s_aBoxRows[];
};

// A new command needs a handler and a row here. The first matching row wins, so an id should
// appear once.
const CTitleState::Commands::Row CTitleState::Commands::s_aRows[] = {
    { CMD_TITLE_PLAY, Play },
    { CMD_OPTIONS, Options },
    { CMD_TITLE_CONTINUE, Continue },
    { CMD_CHANGE_PROFILE, ChangeProfile },
    { CMD_USERLIST_RESULT, UserListResult },
    { CMD_USERNAME_RESULT, UserNameResult },
    { CMD_TITLE_CREATE, Create },
    { CMD_TITLE_PLAY_PACK, PlayPack },
    { CMD_START_PACK, StartPack },
    { CMD_START_LIFESTATS, StartLifeStats },
    { CMD_FINISH_LIFESTATS, FinishLifeStats },
    { CMD_START_QORID, StartQorId },
    { CMD_PUSH_WORKINGSENDRECOVERYEMAIL, SaveGameWarning },
    { CMD_TELL_FRIEND, TellFriend },
    { CMD_TELLFRIEND_SENT, TellFriendSent },
    { CMD_TELLFRIEND_BAD_VALUES, TellFriendBadValues },
    { CMD_TELLFRIEND_COMM_ERROR, TellFriendCommError },
    { kMessageBoxResultCommand, MessageBoxResult },
};

// BOX_INFO has no row, so closing a plain information box comes back as not handled.
const CTitleState::Commands::Row CTitleState::Commands::s_aBoxRows[] = {
    { BOX_DELETE_PROFILE, DeleteProfileAnswered },
    { BOX_PROFILES_FULL_OR_ONE, ProfilesFullOrOneAnswered },
    { BOX_PACK_OVERWRITE, PackOverwriteAnswered },
    { BOX_SAVEGAME_WARNING, SaveGameWarningAnswered },
};

// The parameter says which box was answered; the button pressed is read by the handlers from
// CMessageBoxState::m_nButtonPressed.
bool CTitleState::Commands::MessageBoxResult(CTitleState& s, LPARAM param)
{
    for (const Row& row : s_aBoxRows)
        if (row.nCommand == param)
            return row.pfnHandle(s, param);
    return false;
}

// Returns false for an id without a row, telling the caller that the title did not handle it.
bool CTitleState::OnCommand(WORD, DWORD id, LPARAM param)
{
    for (const Commands::Row& row : Commands::s_aRows)
        if (row.nCommand == (LPARAM)id)
            return row.pfnHandle(*this, param);
    return false;
}
