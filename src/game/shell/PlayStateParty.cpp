// The play screen's party commands and hand-overs; see PlayStateParty.h.
#include "game/shell/PlayStateParty.h"

#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/ChatWindow.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PartyComm.h"
#include "game/shell/Dialogs.h"
#include "game/shell/StateMgr.h"
#include "game/shell/WorkingPartyStates.h"

namespace {


bool Party()
{
    return g_nPlayMode == PLAYMODE_PARTY;
}

// The commands that mean something only in a Party game: in another mode they are taken and do
// nothing, like every other command whose condition fails.
bool IsPartyOnly(int id)
{
    return id == CMD_CHAT_TOGGLE || (id >= CMD_UNMUTE_FIRST && id <= CMD_UNMUTE_FIRST + 3)
        || (id >= CMD_MUTE_FIRST && id <= CMD_MUTE_FIRST + 3);
}

} // namespace

bool PlayParty_OnCommand(int id, LPARAM param)
{
    if (!Party())
        return IsPartyOnly(id);
    switch (id) {
    case CMD_CHAT_TOGGLE:
        g_ChatWindow.ToggleDisable();
        return true;
    case CMD_CHAT_FASTCHAT:
        g_ChatWindow.DoFastChat();
        return true;
    case CMD_CHAT_CLEAR:
        g_ChatWindow.ClearChatWindow();
        return true;
    case CMD_PARTY_DISCONNECTED:
        // The box's answer takes the player back to the lobby, as its text says.
        if (g_NetPlayerMgr.IsDealRefused())
            Dlg_DoQnfMessageWithTitle("QIS_PARTY_BAD_ROUND_TITLE", "QIS_PARTY_BAD_ROUND_BODY", true, CMD_PARTY_DISCONNECTED);
        else
            Dlg_DoQnfMessageWithTitle(
                "QIS_PARTY_DISCONNECTED_TITLE", "QIS_PARTY_DISCONNECTED_BODY", true, CMD_PARTY_DISCONNECTED);
        return true;
    case CMD_PARTY_ERROR: {
        const char* text = g_PartyComm.GetLastErrorMessage();
        if (text && *text)
            Dlg_DoRawMessage(text, true, CMD_PARTY_ERROR);
        else
            Dlg_DoQnfMessage("QIS_PARTY_COMM_ERROR_GENERIC", true, CMD_PARTY_ERROR);
        return true;
    }
    case kMessageBoxResultCommand:
        if (param != CMD_PARTY_DISCONNECTED && param != CMD_PARTY_ERROR)
            return false;
        if (param == CMD_PARTY_DISCONNECTED) {
            // The rounds the server counted: a round the link was lost in adds nothing.
            CWorkingGetStatsState::MarkRecordStale(g_NetPlayerMgr.GetLocalCountedStats());
        }
        g_PartyComm.Term();
        Shell_PostCommand(param == CMD_PARTY_DISCONNECTED ? CMD_SET_STATE : CMD_GOTO_TITLE,
            param == CMD_PARTY_DISCONNECTED ? STATE_JOIN : 0);
        return true;
    default:
        break;
    }
    if (id >= CMD_UNMUTE_FIRST + 1 && id <= CMD_UNMUTE_FIRST + 3) {
        g_NetPlayerMgr.OnUnMutePlayer(id - CMD_UNMUTE_FIRST);
        return true;
    }
    if (id >= CMD_MUTE_FIRST + 1 && id <= CMD_MUTE_FIRST + 3) {
        g_NetPlayerMgr.OnMutePlayer(id - CMD_MUTE_FIRST);
        return true;
    }
    return false;
}

bool PlayParty_OnMouseMove(WORD flags, int x, int y)
{
    return Party() && g_ChatWindow.OnMouseMove(flags, x, y);
}

bool PlayParty_OnLButtonDown(WORD flags, int x, int y)
{
    return Party() && g_ChatWindow.OnLButtonDown(flags, x, y);
}

void PlayParty_OnReset()
{
    if (Party())
        g_NetPlayerMgr.SetWantNewPhraseInit(true);
}

void PlayParty_Leave()
{
    // The seat goes at once: the server tells the others, and nothing of this game's link (its
    // queued records) is left to meet a later join.
    if (!Party() || !g_PartyComm.IsInitialized())
        return;
    Utils_LogTrace("Party: the local player leaves the game\n");
    g_PartyComm.Term();
}

void PlayParty_OnBoardRevealed()
{
    if (Party() && g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING && !g_NetPlayerMgr.IsPhraseRevealed())
        g_NetPlayerMgr.OnPhraseReveal();
}
