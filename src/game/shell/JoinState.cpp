// The party lobby; see JoinState.h.
#include "game/shell/JoinState.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/MusicLoader.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PartyComm.h"
#include "game/shell/Dialogs.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/Fades.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/StateMgr.h"
#include "game/shell/TitleState.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/shell/WorkingPartyStates.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/win/KeyMap.h"
#include "std/QorRandom.h"

namespace {

// Shared by the lobby's methods and handed out by GetGui. It outlives any one lobby object, so
// AddGuiControls empties it before filling it and Term empties it again on leaving.
CQorGuiMgr s_QorGui;

const char kMusic[] = "MUSIC_SCREENLOOP";
const int kButtonZ = 10;
const int kButtonFlags = 128;
// Clicks here give the name field the focus; the text itself goes in the smaller rectangle.
const tagRECT kNameClickArea = { 161, 137, 563, 185 };
const tagRECT kNameTextArea = { 175, 139, 548, 161 };
const tagRECT kIDLineArea = { 200, 203, 550, 218 };
const tagRECT kScoreArea = { 160, 322, 326, 368 };
const tagRECT kRoundsArea = { 751, 322, 830, 368 };
// In the order of the medals array in DrawStats: best words, most points, phrase letters, most
// words.
const int kMedalX[CJoinState::NUM_MEDALS] = { 392, 472, 552, 632 };
const int kMedalY = 377;
const int kLabelY = 723;

// The lower row: game code, statistics and, unless party e-mail is off, add e-mail.
int LowerRowCount()
{
    return g_bDisablePartyEmail ? 2 : 3;
}

int LowerRowX(int i)
{
    // Both layouts are centred on a screen 1024 wide: two columns stand at 368 and 655, three at
    // 259, 512 and 765.
    return g_bDisablePartyEmail ? 368 + 287 * i : 259 + 253 * i;
}

// The name in a record from the server need not end inside its field.
void CopyRecordName(char* out, size_t size, const PlayerStatsRecord_struct& record)
{
    // The precision stops the read at the end of the field when no terminator is found, and
    // snprintf cuts the copy to fit and terminates it.
    snprintf(out, size, "%.*s", (int)strnlen(record.sName, sizeof(record.sName)), record.sName);
}

void LifeStatsFromRecord(const PlayerStatsRecord_struct& record, CNetPlayerStats* stats)
{
    // Cleared first, so nothing from an earlier record stays in fields that are not set below.
    stats->Clear();
    stats->SetScore(record.nScore);
    stats->SetBestWords(record.nBestWords);
    stats->SetMostPoints(record.nMostPoints);
    stats->SetPhraseLetters(record.nPhraseLetters);
    stats->SetMostWords(record.nMostWords);
    stats->SetRoundsPlayed(record.nRoundsPlayed);
}

// Only adds the tile to the fixed manager; callers follow it with DrawFixedObjects. Without a
// fixed manager it does nothing.
void AddTile(int x, int y, const char* set, int frame)
{
    if (g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(x, y, set, frame, 0);
}

} // namespace

CQorGuiMgr* CJoinState::GetGui()
{
    return &s_QorGui;
}

// The length counts the commas. 999,999,999 has 11 characters and keeps size 2000, 1,234,567,890
// has 13 and gets 1600, a twelve-digit score has 15 and gets 1000, and a thirteen-digit one has 17
// and gets 800.
int CJoinState::GetScoreTextSize(int length)
{
    if (length > 15)
        return 800;
    if (length > 13)
        return 1000;
    if (length > 11)
        return 1600;
    return 2000;
}

CJoinState::CJoinState()
{
    SetMouseControls(&s_QorGui, MOUSECONTROLS_ALL);
}

// A lobby that was never started, or was already ended, must not disturb the screen now showing;
// Term checks for that itself.
CJoinState::~CJoinState()
{
    Term();
}

// Builds the local player from the stored lifetime record, then the name field, buttons and music,
// and draws the screen before the transition starts. A fresh fetch of the record may follow, whose
// result arrives in OnPop.
bool CJoinState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    // A code entered on an earlier visit must not steer the next join.
    g_sGameCode[0] = 0;
    g_bUseGameCode = false;

    char name[MAX_NAME + 1];
    CopyRecordName(name, sizeof(name), g_LifeStats);
    CNetPlayerStats life;
    LifeStatsFromRecord(g_LifeStats, &life);
    g_JoinLocalPlayer.Init(name, g_LifeStats.nAvatarIndex, 0, 0, -1, &life);

    m_NameEdit.Init(NAME_FIELD, 513, 325, MAX_NAME, 250);
    m_NameEdit.SetText(name);
    AddGuiControls();
    if (CSound* music = g_MusicLoader.LoadMusicFromRez(kMusic, kMusic))
        music->PlayBuf(g_nMusicVolume, 0, 0, 1);
    OnRePaint(false);
    Fades_DoRandomTransition(650);
    // Back from a table without the title's fetch: the record the store now holds, rounds and
    // medals of the table included.
    m_bRereading = CWorkingGetStatsState::TakeRecordStale() && g_User.ExistQorID();
    if (m_bRereading) {
        // Kept before the request is made, because OnPop puts it back if the fetch fails.
        m_ShownRecord = g_LifeStats;
        CWorkingGetStatsState::Request(g_User.GetQorID());
    }
    Utils_LogTrace("CJoinState::Init() - Exit\n");
    return true;
}

// Starts from an emptied manager, so calling it again does not add the buttons twice.
void CJoinState::AddGuiControls()
{
    s_QorGui.Term();
    s_QorGui.Init(g_hWnd, g_Kez.GetSoundMgr());
    struct Button {
        const char* set;
        int x, y, command;
    };
    const Button upper[] = { { "JOIN_BUTTONS_QUESTION", 182, 209, CMD_JOIN_QUESTION },
        { "JOIN_BUTTONS_LEFTARROW", 701, 162, CMD_JOIN_AVATAR_PREVIOUS },
        { "JOIN_BUTTONS_RIGHTARROW", 816, 162, CMD_JOIN_AVATAR_NEXT },
        { "JOIN_BUTTONS_MAINMENU", 183, 468, CMD_JOIN_MAINMENU }, { "JOIN_BUTTONS_HELP", 311, 468, CMD_JOIN_HELP },
        { "JOIN_BUTTONS_JOIN", 511, 468, CMD_JOIN_JOIN } };
    // The x values are unused here; LowerRowX supplies them. Add e-mail must stay last, because
    // LowerRowCount drops the final entry when party e-mail is off.
    const Button lower[] = { { "JOIN_BUTTONS_GAMECODE", 0, 680, CMD_JOIN_GAMECODE },
        { "JOIN_BUTTONS_RETRIEVESTATS", 0, 680, CMD_JOIN_RETRIEVESTATS },
        { "JOIN_BUTTONS_ADDEMAIL", 0, 680, CMD_JOIN_ADDEMAIL } };
    auto add = [](const Button& b, int x) {
        auto* button = new CQorGuiKez32SpriteButtonCtrl;
        // Until AddControl succeeds the button still belongs to this function, so either failure
        // deletes it. The lobby then simply runs without that button.
        if (!button->Init(b.command, x, b.y, kButtonZ, b.command, &g_Kez, b.set, kButtonFlags)
            || !s_QorGui.AddControl(button, true)) {
            delete button;
            return (CQorGuiKez32SpriteButtonCtrl*)nullptr;
        }
        return button;
    };
    for (const Button& b : upper)
        if (CQorGuiKez32SpriteButtonCtrl* button = add(b, b.x))
            if (b.command == CMD_JOIN_JOIN)
                button->SetFlashing(99999, 333);
    for (int i = 0; i < LowerRowCount(); i++)
        add(lower[i], LowerRowX(i));
}

// The background covers the whole 1024 by 768 screen, so it must be laid down before everything
// else. If the picture is missing, the other parts are still drawn.
void CJoinState::DrawMainObjects()
{
    if (CImage* screen = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage("JOIN_SCREENS", 1) : nullptr) {
        tagRECT r = { 0, 0, 1024, 768 };
        Utils_ScreenImageToPagesBlit(screen, &r);
    }
    DrawName();
    DrawIDLine();
    DrawAvatar();
    DrawStats();
    DrawLabels();
    s_QorGui.Draw(true);
}

// The erase tile goes down first and covers the old text; its frame also shows whether the field
// has the focus. The cursor is drawn only with the focus. Clearing the dirty flag at the end keeps
// OnUpdate from drawing the name again until something changes.
void CJoinState::DrawName()
{
    AddTile(362, 150, "JOIN_ERASE_EDIT", m_NameEdit.IsFocus() ? 1 : 2);
    g_Kez.DrawFixedObjects();
    tagRECT r = kNameTextArea;
    bool focus = m_NameEdit.IsFocus();
    Utils_DrawQorTextToPages(focus ? m_NameEdit.GetTextWithCursor() : m_NameEdit.GetText(), &r, "CHAT", 0, 1100,
        m_NameEdit.IsAllSelected() ? CBasicEditCtrl::SELECTION_ON_LIGHT : focus ? 255 : 180, 255, 0, 0, 0, 128, 0, 3092, 0);
    m_NameEdit.SetDirty(false);
}

void CJoinState::DrawIDLine()
{
    char label[127], text[256];
    QorInfoLoadString("QIS_JOIN_TRANSFER_ID", label, sizeof(label), "");
    snprintf(text, sizeof(text), "%s %s", label, g_User.GetQorID());
    tagRECT r = kIDLineArea;
    Utils_DrawQorTextToPages(text, &r, "CHAT", 0, 800, 0xFFFFFF, 255, 1, 1, 0, 128, 0, 3092, 0);
}

// Also called by OnCommand after the arrows change the index, so the new face is drawn without
// repainting the rest of the screen.
void CJoinState::DrawAvatar()
{
    AddTile(759, 161, "GAME_LAYOUTS_PARTY_AVATARS", g_JoinLocalPlayer.GetAvatarIndex());
    g_Kez.DrawFixedObjects();
}

void CJoinState::DrawStats()
{
    CNetPlayerStats& life = g_JoinLocalPlayer.GetLifeStats();
    Utils_LogTrace("Party lobby: score %lld, rounds %d, medals %d %d %d %d\n", (long long)life.GetScore(),
        life.GetRoundsPlayed(), life.GetBestWords(), life.GetMostPoints(), life.GetPhraseLetters(), life.GetMostWords());
    char text[64];
    Utils_FormatNumberStringWithCommas64(text, life.GetScore(), nullptr);
    tagRECT score = kScoreArea;
    Utils_DrawQorTextToPages(text, &score, "PRIMARY", 0, GetScoreTextSize((int)strlen(text)), 0xFFFFFF, 255, 2, 2, 0,
        128, 0, 2064, 130);
    // The buffer is used again here, so the score has to be drawn before this line.
    Utils_FormatNumberStringWithCommas(text, life.GetRoundsPlayed(), nullptr);
    tagRECT rounds = kRoundsArea;
    Utils_DrawQorTextToPages(text, &rounds, "PRIMARY", 0, 2000, 0xFFFFFF, 255, 2, 2, 0, 128, 0, 2064, 130);
    // The order must match kMedalX, or a count would appear under the wrong medal.
    const int medals[NUM_MEDALS] = { life.GetBestWords(), life.GetMostPoints(), life.GetPhraseLetters(),
        life.GetMostWords() };
    for (int i = 0; i < NUM_MEDALS; i++) {
        // Each repaint comes through here with the same number objects, so the old number is ended
        // before a new one is set up. If Init fails, that medal shows no number.
        m_aryMedals[i].Term();
        if (m_aryMedals[i].Init("JOIN_AWARDNUMBERS", kMedalX[i], kMedalY, 3, PATNUM_CENTER | PATNUM_PREFIX))
            m_aryMedals[i].SetNumber(medals[i], true);
    }
    g_Kez.DrawFixedObjects();
}

void CJoinState::DrawLabels()
{
    // Uses the same columns as the lower buttons, so labels and buttons stay aligned in both
    // layouts. Frames count from 1, in the order of the lower button table.
    for (int i = 0; i < LowerRowCount(); i++)
        AddTile(LowerRowX(i), kLabelY, "JOIN_ADVANCED", i + 1);
    g_Kez.DrawFixedObjects();
}

bool CJoinState::OnRePaint(bool)
{
    DrawMainObjects();
    g_Kez.UpdateObjects(1);
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
    return true;
}

// The name is redrawn only when the edit control is dirty, and that happens before UpdateKez32 so
// that the new text is part of the same update.
bool CJoinState::OnUpdate()
{
    if (g_bDevMode && macIsKeyDown(16))
        DrawStatusInfo("");
    s_QorGui.Update();
    s_QorGui.Draw(false);
    m_NameEdit.UpdateCursor();
    if (m_NameEdit.IsDirty())
        DrawName();
    UpdateKez32();
    return true;
}

// OnCommand calls this before it opens a dialog or leaves the lobby, while the buttons are still
// on show.
void CJoinState::Redraw()
{
    OnUpdate();
    OnUpdate();
}

// A key that the edit control uses is copied into the local player at once, so a join started at
// any moment takes the name as shown. Otherwise Escape posts the return to the title and Tab
// switches the field's focus.
bool CJoinState::OnKeyDown(int ch, LONG key)
{
    // The name field is the one a key types into, so its editing keys also give it the focus.
    if (m_NameEdit.OnEditKey(ch, key)) {
        m_NameEdit.SetFocus(true);
        g_JoinLocalPlayer.SetName(m_NameEdit.GetText());
        return true;
    }
    if (ch == 27)
        Shell_PostCommand(CMD_GOTO_TITLE, 0);
    else if (ch == 9)
        m_NameEdit.ToggleFocus();
    return true;
}

bool CJoinState::OnChar(int ch, LONG)
{
    // OnKeyDown has already acted on these two. Letting Tab through would give the focus straight
    // back to a field that had just lost it.
    if (ch == 9 || ch == 27)
        return true;
    m_NameEdit.SetFocus(true);
    bool changed = false;
    if (ch == 8)
        changed = m_NameEdit.DeleteLastChar();
    else if (ch >= 32 && ch <= 126)
        changed = m_NameEdit.AddChar((char)ch);
    if (changed)
        Sounds_Tick();
    g_JoinLocalPlayer.SetName(m_NameEdit.GetText());
    return true;
}

// Handles three cases: a usable character from 0x80 up is added, one below 0x80 is ignored because
// OnChar deals with it, and an unusable one brings up the field's notice and a sound.
bool CJoinState::OnUniChar(UINT ch, LONG)
{
    // The accented letters arrive as typed text (ASCII with its key, in OnChar).
    if (ch >= 0x80 && CBasicEditCtrl::IsUsableChar(ch)) {
        m_NameEdit.SetFocus(true);
        if (m_NameEdit.AddLatin1((int)ch))
            Sounds_Tick();
        g_JoinLocalPlayer.SetName(m_NameEdit.GetText());
    } else if (!CBasicEditCtrl::IsUsableChar(ch)) {
        m_NameEdit.SetFocus(true);
        m_NameEdit.ShowCannotUseNotice();
        Sounds_BadClick();
    }
    return true;
}

// The buttons get the click first, and one they take removes the focus from the name. Otherwise
// the position decides: (300, 150) lies in the name area and gives the focus, (300, 300) lies
// outside and takes it away.
bool CJoinState::OnLButtonDown(WORD flags, int x, int y)
{
    if (ForwardMouse(MOUSECONTROLS_LDOWN, flags, x, y)) {
        m_NameEdit.SetFocus(false);
        return true;
    }
    m_NameEdit.SetFocus(Utils_IsPointInRect(x, y, kNameClickArea));
    return true;
}

// Serves three sources: the lobby's own buttons, the results of the entry dialogs, and the message
// commands that OnPop posts when a network state ends. Unknown commands return false.
bool CJoinState::OnCommand(WORD, DWORD id, LPARAM param)
{
    switch (id) {
    case CMD_JOIN_AVATAR_PREVIOUS:
        g_JoinLocalPlayer.DecAvatarIndex();
        DrawAvatar();
        return true;
    case CMD_JOIN_AVATAR_NEXT:
        g_JoinLocalPlayer.IncAvatarIndex();
        DrawAvatar();
        return true;
    case CMD_JOIN_JOIN:
        Redraw();
        Shell_PostCommand(CMD_PUSH_WORKINGJOINGAME, 0);
        return true;
    case CMD_JOIN_HELP:
        Redraw();
        Dlg_DoQnfMessageWithTitleAndSize("QIS_JOIN_HELP_TITLE", "QIS_JOIN_HELP_BODY", 19, true, BOX_INFO);
        return true;
    case CMD_JOIN_MAINMENU:
        Redraw();
        Shell_PostCommand(CMD_GOTO_TITLE, 0);
        return true;
    case CMD_JOIN_ADDEMAIL:
        Redraw();
        CAddEmailState::Do(true);
        return true;
    case CMD_JOIN_RETRIEVESTATS:
        Redraw();
        CGetStatsState::Do(true);
        return true;
    case CMD_JOIN_GAMECODE:
        Redraw();
        CGameCodeState::Do(true);
        return true;
    case CMD_GAMECODE_RESULT:
        // An accepted code continues as if the join button had been pressed, so both ways of
        // joining run the same steps.
        if (param == CMD_USERNAME_DONE)
            Shell_PostCommand(CMD_JOIN_JOIN, 0);
        return true;
    case CMD_ADDEMAIL_RESULT:
        // Confirming an empty address starts nothing.
        if (param == CMD_USERNAME_DONE && g_sAddEmail[0])
            Shell_PostCommand(CMD_PUSH_WORKINGADDEMAIL, 0);
        return true;
    case CMD_GETSTATS_RESULT:
        if (param != CMD_USERNAME_DONE || !g_sGetStats[0])
            return true;
        // One dialog takes either an address or an ID, and the @ sign tells them apart. Text with
        // one leads to the recovery mail; anything else is put in capitals and requested as an ID,
        // so "ab12" is asked for as "AB12".
        if (strchr(g_sGetStats, '@')) {
            Shell_PostCommand(CMD_PUSH_WORKINGSENDRECOVERYEMAIL, 0);
        } else {
            for (char* c = g_sGetStats; *c; c++)
                *c = (char)toupper((unsigned char)*c);
            CWorkingGetStatsState::Request(g_sGetStats);
        }
        return true;
    case CMD_JOIN_QUESTION:
        Dlg_DoQnfMessageWithTitle("QIS_JOIN_TRANSFER_ID_INFO_TITLE", "QIS_JOIN_TRANSFER_ID_INFO_BODY", true, BOX_INFO);
        return true;
    case CMD_MSG_ADDEMAIL_SUCCESS:
        Dlg_DoQnfMessage("QIS_PARTY_ADD_EMAIL_SUCCESS", true, BOX_INFO);
        return true;
    case CMD_MSG_RECOVEREMAIL_SUCCESS:
        Dlg_DoQnfMessage("QIS_PARTY_RECOVER_EMAIL_SUCCESS", true, BOX_INFO);
        return true;
    case CMD_MSG_PARTY_COMM_ERROR:
        Dlg_DoQnfMessage("QIS_PARTY_COMM_ERROR_GENERIC", true, BOX_INFO);
        return true;
    case CMD_MSG_LIFESTATS_ERROR:
        Dlg_DoQnfMessage("QIS_PARTY_ERROR_CANT_GET_LIFE_STATS", true, BOX_INFO);
        return true;
    case CMD_MSG_LIFESTATS_NOT_REFRESHED:
        Dlg_DoQnfMessage("QIS_PARTY_ERROR_CANT_REFRESH_LIFE_STATS", true, BOX_INFO);
        return true;
    case CMD_MSG_PARTY_LAST_ERROR: {
        const char* text = g_PartyComm.GetLastErrorMessage();
        // Without a specific text from the connection, the generic error message is shown.
        if (text && *text) {
            CMessageBoxState::SetDontUpperCaseBodyText();
            Dlg_DoRawMessage(text, true, BOX_INFO);
        } else
            Dlg_DoQnfMessage("QIS_PARTY_COMM_ERROR_GENERIC", true, BOX_INFO);
        return true;
    }
    default:
        return false;
    }
}

// Moves a successfully fetched record into the local player and the name field. The missing name
// has to be filled in before the name is copied out of the record. Marking the field dirty makes
// the next OnUpdate draw it even if OnPop skips its repaint.
void CJoinState::FinishGetStats()
{
    CWorkingGetStatsState::FillMissingName(false);
    char name[MAX_NAME + 1];
    CopyRecordName(name, sizeof(name), g_LifeStats);
    LifeStatsFromRecord(g_LifeStats, &g_JoinLocalPlayer.GetLifeStats());
    g_JoinLocalPlayer.SetName(name);
    g_JoinLocalPlayer.SetAvatarIndex(g_LifeStats.nAvatarIndex);
    // The ID the record was asked for: one the player typed in, or its own read again.
    g_User.SetQorID(CWorkingGetStatsState::m_sQorID);
    m_NameEdit.SetText(g_JoinLocalPlayer.GetName());
    m_NameEdit.SetDirty(true);
}

// Turns the outcome of a finished network state into the next command. A success and a failure are
// both reported by posted messages, while a failure that the player caused by cancelling is passed
// over in silence. The commands are posted so that any dialog opens after the pop has finished.
bool CJoinState::OnPop(UINT poppedId)
{
    switch (poppedId) {
    case STATE_WORKINGADDEMAIL:
        if (!CWorkingAddEMailState::GetError())
            Shell_PostCommand(CMD_MSG_ADDEMAIL_SUCCESS, 0);
        else if (!CWorkingAddEMailState::GetCanceled())
            Shell_PostCommand(CMD_MSG_PARTY_COMM_ERROR, 0);
        break;
    case STATE_WORKINGSENDRECOVERYEMAIL:
        OnRePaint(false);
        if (!CWorkingSendRecoveryEMailState::GetError())
            Shell_PostCommand(CMD_MSG_RECOVEREMAIL_SUCCESS, 0);
        else if (!CWorkingSendRecoveryEMailState::GetCanceled())
            Shell_PostCommand(CMD_MSG_PARTY_COMM_ERROR, 0);
        break;
    case STATE_WORKINGGETSTATS:
        // A failed fetch has two meanings. When the lobby was rereading its own record, the saved
        // copy is put back; when the player had asked for a record, only the error is reported.
        if (!CWorkingGetStatsState::GetError())
            FinishGetStats();
        else if (m_bRereading) {
            // The record shown holds the rounds just played as counted here; the player is told
            // that the server's could not be had.
            g_LifeStats = m_ShownRecord;
            if (!CWorkingGetStatsState::GetCanceled())
                Shell_PostCommand(CMD_MSG_LIFESTATS_NOT_REFRESHED, 0);
        }
        else if (!CWorkingGetStatsState::GetCanceled())
            Shell_PostCommand(CMD_MSG_LIFESTATS_ERROR, 0);
        // Cleared after success and failure alike, so a later fetch that the player starts is not
        // mistaken for the automatic one.
        m_bRereading = false;
        break;
    case STATE_WORKINGJOINGAME:
        if (!CWorkingJoinGameState::GetError()) {
            // The server keeps the name and face the player joined with in the party record; the
            // lobby shows them again when the player is sent back to it without a new fetch of the
            // record (a lost link).
            if (g_JoinLocalPlayer.GetName()[0]) {
                snprintf(g_LifeStats.sName, sizeof(g_LifeStats.sName), "%s", g_JoinLocalPlayer.GetName());
                g_LifeStats.nAvatarIndex = g_JoinLocalPlayer.GetAvatarIndex();
            }
            // The mode is set before the new game is posted, so it is already in force when that
            // command is handled.
            Play_SetMode(PLAYMODE_PARTY);
            Shell_PostCommand(CMD_NEW_GAME, 0);
        } else if (!CWorkingJoinGameState::GetCanceled())
            Shell_PostCommand(CMD_MSG_PARTY_LAST_ERROR, 0);
        // Returns without the repaint below, whether the join worked or not.
        return true;
    default:
        break;
    }
    // The lobby is not repainted here while the dialog transition flag is set.
    if (!CMessageBoxState::m_bDialogTransitionFade)
        OnRePaint(false);
    return true;
}

bool CJoinState::OnEnter(UINT)
{
    return true;
}

bool CJoinState::OnPush(UINT)
{
    return true;
}

bool CJoinState::OnExit(UINT toId)
{
    g_MusicLoader.FadeOutAndUnload(kMusic, 1500);
    // The game that follows a join needs the party connection, so it is kept for STATE_PLAY alone.
    if (toId != STATE_PLAY)
        g_PartyComm.Term();
    return true;
}

void CJoinState::Term()
{
    // The destructor's call, or one that never started: the sprites and the shared buttons are
    // another screen's.
    if (m_nID == CQorGameStateMgr::kNoState) {
        Clear();
        return;
    }
    // From here on the lobby really ran, so it clears what it put on the shared engine. The engine
    // and its dynamic manager are tested first, since the lobby can end after they are gone.
    CBaseState::Term();
    if (g_Kez.IsValid() && g_Kez.GetDynamicMgr())
        g_Kez.GetDynamicMgr()->RemoveAll();
    m_NameEdit.Term();
    for (CPatNum& medal : m_aryMedals)
        medal.Term();
    // The manager is static and is not destroyed with the lobby, so its buttons have to be removed
    // explicitly.
    s_QorGui.Term();
    Clear();
}

// Resets the base state and the name field; the medal numbers are ended in Term instead.
void CJoinState::Clear()
{
    CBaseState::Clear();
    m_NameEdit.Clear();
}
