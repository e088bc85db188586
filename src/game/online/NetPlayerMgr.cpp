// The party round manager: seats, the server's messages, the round's states, reveals for the other
// players, the standings and medals, and the letter chain's party hooks.
#include "game/online/NetPlayerMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/kit/LittleEndian.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/UtilsSystem.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/ChatWindow.h"
#include "game/online/FastChatMgr.h"
#include "game/online/PartyComm.h"
#include "game/online/QorMultiClient.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"
#include "platform/win/Clock.h"
#include "std/QorRandom.h"

// Update copies the dealt phrase in here once the play screen has asked for it. Until then this
// still holds the previous round's phrase, and IsBoardRound falls back on its id when a round
// number is missing.
CPhrase g_NetPhrase;
CNetPlayerMgr g_NetPlayerMgr;
CNetPlayer g_JoinLocalPlayer;

namespace {

// The level-end sign the round manager shows and the depth of its stars.
const int kLevelEndSignId = 601;
const int kStarZ = 2120;
// The avatar centre lines of the four panels.
const int kAvatarCenterY[4] = { 253, 350, 439, 528 };
// The centre of the avatar column, where the flying stars start. The lines above are indexed by
// display slot, so a slot must be checked against 0 to 3 before it is used on them.
const int kAvatarCenterX = 96;

// The letter chain's side of a party word.
void HookSetLocalWord(const char* text, int points)
{
    g_NetPlayerMgr.SetLocalWord(text, points);
}
bool HookHasLocalPlayer()
{
    return g_NetPlayerMgr.GetLocalPlayer() != nullptr;
}
void HookResetLetters()
{
    if (CNetPlayer* p = g_NetPlayerMgr.GetLocalPlayer()) {
        p->ResetRevealLetters();
        p->ResetTriedLetters();
    }
}
void HookAddReveal(int ch)
{
    if (CNetPlayer* p = g_NetPlayerMgr.GetLocalPlayer())
        p->AddRevealLetter((char)ch);
}
void HookAddTried(int ch)
{
    if (CNetPlayer* p = g_NetPlayerMgr.GetLocalPlayer())
        p->AddTriedLetter((char)ch);
}
// The word goes into the seat's figures first and the update is sent after, so the other players
// hear of this word at once and not with the next one. The dirty mark makes Update redraw the
// panels.
void HookWordDone(const char* text, int total, int newlyRevealed)
{
    if (CNetPlayer* p = g_NetPlayerMgr.GetLocalPlayer()) {
        p->UpdateStatsWithNewWord(text, total, newlyRevealed);
        Utils_LogTrace("Party word: %s, %d phrase letters in the round, score %d\n", text ? text : "",
            p->GetNumPhraseLetters(), g_nScore);
        p->SendGameMessage_Update();
        p->SetDirty();
    }
}
// Answers -1 for a slot out of range and for an empty seat. The range test stands first because
// the slot also indexes the table of centre lines.
int HookAvatarY(int slot)
{
    return slot >= 0 && slot < 4 && g_NetPlayerMgr.GetPlayerFromGoIndex(slot) ? kAvatarCenterY[slot] : -1;
}
const char* HookLocalWord()
{
    return g_NetPlayerMgr.GetLocalWord();
}
// The entries are matched by position, so their order must follow the struct's. The table's
// address also tells Term whether the installed hooks are this manager's.
const PartyWordHooks_struct s_WordHooks = { HookSetLocalWord, HookHasLocalPlayer, HookResetLetters, HookAddReveal,
    HookAddTried, HookWordDone, HookAvatarY, HookLocalWord };

// The level-end sign's side of a round.
const PartyLevelHooks_struct s_LevelHooks = {
    [] { return g_NetPlayerMgr.IsContinueLevel(); },
    [] { return g_NetPlayerMgr.IsAutoContinue(); },
    [] { return g_NetPlayerMgr.IsHosedLevel(); },
    [] { return g_NetPlayerMgr.GetNumValidPlayers(); },
    [] { return g_NetPlayerMgr.ClickToContinueLevel(); },
};

} // namespace

CNetPlayerMgr::CNetPlayerMgr()
{
    Clear();
}

CNetPlayerMgr::~CNetPlayerMgr()
{
    Term();
}

// Puts the members back to an empty round with no state. It leaves the hooks and g_NetPhrase
// alone: Term withdraws the hooks, and the phrase stays until Update lays another one.
void CNetPlayerMgr::Clear()
{
    for (CNetPlayer& p : m_Players)
        p.Clear();
    m_NextPhrase.Clear();
    m_nRound = m_nNextRound = 0;
    memset(m_aMedalSeat, 0, sizeof(m_aMedalSeat));
    m_bMedalsNamed = false;
    m_bMedalsOwed = false;
    m_nStandingsPhrase = m_nStandingsRound = 0;
    m_bStandingsKnown = false;
    m_nOwedPoints = 0;
    m_nCountedScore = 0;
    m_bWantNewPhrase = m_bNewPhraseArrived = m_bConnectionLost = m_bDealRefused = m_bServerAnswers = false;
    m_nNextDeal = 0;
    m_sNextDealPhrase[0] = 0;
    m_dwWelcomeTick = m_dwLastUpdateTick = m_dwUpdateResendCountdown = 0;
    m_bContinueLevel = m_bAutoContinue = m_bPhraseRevealed = m_bHosedLevel = false;
    m_nState = NETPLAYERMGR_STATE_NONE;
}

// Term runs before the argument is looked at, so a refused player leaves the manager empty and its
// hooks withdrawn. For the same reason localPlayer must not point at one of this manager's own
// seats, which Term has just cleared.
bool CNetPlayerMgr::Init(const CNetPlayer* localPlayer)
{
    Term();
    if (!localPlayer || !localPlayer->IsValid())
        return false;
    m_Players[0] = *localPlayer;
    m_Players[0].SetGoIndex(0);
    m_Players[0].SetDirty();
    g_pPartyWordHooks = &s_WordHooks;
    g_pPartyLevelHooks = &s_LevelHooks;
    // The stall clock starts from now. In the waiting state set next Update skips its stall check,
    // so a slow first answer from the server is not taken for a stall.
    m_dwLastUpdateTick = GetTickCount();
    m_nState = NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE;
    AddOptionButtons();
    UpdateOptionButtons();
    return true;
}

// Each hook is withdrawn only while it still points at this file's table, so hooks installed by
// other code in the meantime are left in place.
void CNetPlayerMgr::Term()
{
    if (g_pPartyWordHooks == &s_WordHooks)
        g_pPartyWordHooks = nullptr;
    if (g_pPartyLevelHooks == &s_LevelHooks)
        g_pPartyLevelHooks = nullptr;
    Clear();
}

// Finds the seat by its kind, while SetLocalWord and GetLocalWord go straight to seat 0. Both
// agree because Init puts the local player there and joins take the lowest free seat.
CNetPlayer* CNetPlayerMgr::GetLocalPlayer()
{
    for (CNetPlayer& p : m_Players)
        if (p.IsLocalPlayer())
            return &p;
    return nullptr;
}

// The slot is the display position from 0 to 3. Init and AddPlayer give each seat its own array
// index as slot, so at most one valid seat matches.
CNetPlayer* CNetPlayerMgr::GetPlayerFromGoIndex(int slot)
{
    for (CNetPlayer& p : m_Players)
        if (p.IsValid() && p.GetGoIndex() == slot)
            return &p;
    return nullptr;
}

// Looks a seat up by the number the server uses for the player, which is what arrives as the
// sender of a message. It is unrelated to the display slot.
CNetPlayer* CNetPlayerMgr::GetPlayerFromBoIndex(int index)
{
    for (CNetPlayer& p : m_Players)
        if (p.IsValid() && p.GetBoIndex() == index)
            return &p;
    return nullptr;
}

int CNetPlayerMgr::GetBoIndexFromGo(int slot)
{
    if (slot < 0 || slot > 3)
        return -1;
    CNetPlayer* p = GetPlayerFromGoIndex(slot);
    return p ? p->GetBoIndex() : -1;
}

int CNetPlayerMgr::GetNumValidPlayers() const
{
    int n = 0;
    for (const CNetPlayer& p : m_Players)
        n += p.IsValid() ? 1 : 0;
    return n;
}

// The lowest free seat wins: with seats 0, 1 and 3 taken the answer is 2. A null slot just asks
// whether there is room, and with a full table the slot is left untouched.
bool CNetPlayerMgr::GetAvailableGoIndex(int* slot) const
{
    for (int i = 0; i < PARTY_NUM_SEATS; ++i)
        if (!m_Players[i].IsValid()) {
            if (slot)
                *slot = i;
            return true;
        }
    return false;
}

// Returns null for a missing name or a full table. It does not look for a player already seated
// under the same server number; HandlePlayerJoin makes that check before calling.
CNetPlayer* CNetPlayerMgr::AddPlayer(
    const char* name, int serverIndex, int avatar, int64_t uniqueId, const CNetPlayerStats* lifeStats)
{
    int slot = 0;
    if (!name || !GetAvailableGoIndex(&slot))
        return nullptr;
    m_Players[slot].Init(name, avatar, slot, serverIndex, uniqueId, lifeStats);
    m_Players[slot].SetDirty();
    return &m_Players[slot];
}

bool CNetPlayerMgr::RemovePlayer(int serverIndex)
{
    CNetPlayer* p = GetPlayerFromBoIndex(serverIndex);
    if (!p)
        return false;
    p->Clear();
    return true;
}

void CNetPlayerMgr::ResetLevelStats()
{
    for (CNetPlayer& p : m_Players)
        p.ResetLevelStats();
}

bool CNetPlayerMgr::SetLocalWord(const char* word, int points)
{
    if (!m_Players[0].IsValid())
        return false;
    m_Players[0].SetCurWord(word, points);
    return true;
}

// Numbers decide when both sides have one, since the same phrase may be dealt twice. With phrase
// 120 on the board as round 7, (120, 8) is refused although the phrase matches, while (120, 0) is
// accepted by its phrase.
bool CNetPlayerMgr::IsBoardRound(int phraseId, int round) const
{
    if (round != 0 && m_nRound != 0)
        return round == m_nRound;
    return phraseId == (int)g_NetPhrase.GetID();
}

// True for a deal that has arrived but is not yet on the board: with round 7 on the board and 8
// waiting, 8 passes and 7 does not. Without numbers a phrase equal to the board's counts as the
// board's round, as the two cannot be told apart.
bool CNetPlayerMgr::IsDealtRound(int phraseId, int round) const
{
    if (!m_bNewPhraseArrived)
        return false;
    if (round != 0 && m_nNextRound != 0)
        return round == m_nNextRound && round != m_nRound;
    return phraseId == (int)m_NextPhrase.GetID() && phraseId != (int)g_NetPhrase.GetID();
}

const char* CNetPlayerMgr::GetLocalWord()
{
    return m_Players[0].IsValid() ? m_Players[0].GetCurWord() : "";
}

// The local figures are sent before the round is ended on the link, so the update still belongs to
// the running round.
void CNetPlayerMgr::OnPhraseReveal()
{
    if (CNetPlayer* p = GetLocalPlayer())
        p->SendGameMessage_Update();
    g_PartyComm.EndRound();
    m_bPhraseRevealed = true;
    Utils_LogTrace("Party round: the whole phrase %u shows\n", (unsigned)g_NetPhrase.GetID());
}

// Backdates the last frame so that the next Update finds a gap above PARTY_STALL_MS and takes its
// stall path. While already waiting for the state that path is shut, so nothing is changed.
void CNetPlayerMgr::SimulateLost()
{
    if (m_nState != NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE)
        m_dwLastUpdateTick = 0;
}

bool CNetPlayerMgr::ClickToContinueLevel()
{
    return g_PartyComm.RoundContinueClickMessage();
}

// Wraps the data in the party's envelope and sends it as round-end figures or as a broadcast. A
// length outside 0 to PARTY_MAX_GAME_MESSAGE is refused before anything is written.
bool CNetPlayerMgr::SendGameMessage(int type, const void* data, int length, bool roundEnd)
{
    if (length > PARTY_MAX_GAME_MESSAGE || length < 0)
        return false;
    // The buffer must hold the envelope as well as the largest payload, so look at its size when
    // PARTY_MAX_GAME_MESSAGE grows. Being static it is shared by all calls, which must not
    // overlap.
    static unsigned char SendBuffer[1024];
    int n = PartyWire_WriteGameMessage(SendBuffer, type, data, length);
    return roundEnd ? g_PartyComm.RoundEndStatsMessage(SendBuffer, n) : g_PartyComm.BroadCastMessage(SendBuffer, n);
}

// Tells the server who sits in slots 1 to 3 as it asks for the state. An empty slot is sent as
// unique id -1 with player number 0.
bool CNetPlayerMgr::DoGetStateMessage()
{
    int64_t u[3];
    int idx[3];
    for (int i = 0; i < 3; ++i) {
        CNetPlayer* p = GetPlayerFromGoIndex(i + 1);
        u[i] = p ? p->GetUnique() : -1;
        idx[i] = p ? p->GetBoIndex() : 0;
    }
    return g_PartyComm.GetStateMessage(u[0], idx[0], u[1], idx[1], u[2], idx[2]);
}

// One frame: resend if due, recover from a stall, check the link, take the messages, redraw, then
// lay a new phrase. The phrase comes last so that a deal taken in this frame can go on the board
// in the same frame. Once the connection is lost nothing here runs until Init or Clear.
void CNetPlayerMgr::Update()
{
    if (m_bConnectionLost)
        return;
    // A countdown of 0 is idle. HandlePlayerJoin sets it to PARTY_UPDATE_RESEND_MS, and a further
    // join starts it over, so several players arriving together are answered by one resend of the
    // local figures.
    if (m_dwUpdateResendCountdown > 0 && Utils_UpdateCountdownTimer(m_dwUpdateResendCountdown, 0))
        if (CNetPlayer* p = GetLocalPlayer())
            p->SendGameMessage_Update();
    // The difference is taken unsigned, so it stays right when the tick count wraps: from
    // 0xFFFFFF00 to 0x00000100 is 512 ms.
    DWORD now = GetTickCount();
    if (now - m_dwLastUpdateTick > PARTY_STALL_MS && m_nState != NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE) {
        // The window was away (or the frames stalled): what came meanwhile is taken in order, as it
        // would have been, so no chat line is lost; the state asked for next brings back every other
        // seat's figures and reveals in case the queue overflowed.
        while (CQorMultiClientMessage* m = m_bConnectionLost ? nullptr : g_PartyComm.GetMessage()) {
            HandleServerMessage(m);
            g_PartyComm.FreeMessage(m);
        }
        if (g_PartyComm.TakeNumDroppedMessages() > 0)
            g_ChatWindow.AddSystemChatTextFromQnfID("QIS_PARTY_SYSMSG_MISSED_MESSAGES");
        LevelAddRequestServerDataSign();
        DoGetStateMessage();
        // The waiting state keeps this branch from running again in the next frame. It also tells
        // HandleNextRound and HandleDisplayStats that what they get is an answer to a request made
        // in mid-session.
        m_nState = NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE;
    }
    int st = g_PartyComm.GetConnectionState();
    if (!m_bServerAnswers && g_PartyComm.GetClient().IsServerAnswering()) {
        m_bServerAnswers = true;
        Utils_LogTrace("Party: the server answers on its link\n");
    }
    // The flag makes the next Update return at its top, so the disconnect command is posted once.
    // It also stops the message loop below in this same frame.
    if (st == QORMULTICLIENT_STATE_NOT_CONNECTED || st == QORMULTICLIENT_STATE_LINK_LOST) {
        Utils_LogTrace("Party: the link is lost%s\n",
            g_PartyComm.GetClient().IsLostBySilence() ? " (the server stopped answering)" : "");
        m_bConnectionLost = true;
        Shell_PostCommand(CMD_PARTY_DISCONNECTED, 0);
    }
    // The flag is tested before each message because HandleNextRound can set it half way through
    // the queue. A message is freed as soon as it is handled, so a handler must copy whatever it
    // keeps from the data.
    while (CQorMultiClientMessage* m = m_bConnectionLost ? nullptr : g_PartyComm.GetMessage()) {
        HandleServerMessage(m);
        g_PartyComm.FreeMessage(m);
    }
    // Taken after the messages, so the time spent handling them does not count towards the next
    // frame's stall check.
    m_dwLastUpdateTick = GetTickCount();
    UpdateOptionButtons();
    bool dirty = false;
    for (CNetPlayer& p : m_Players) {
        p.Update();
        dirty = dirty || p.IsDirty();
    }
    if (dirty)
        Draw();
    // The play screen's wish and the server's deal may come in either order; the phrase is laid
    // when both are there. Clearing both flags at the end keeps the next frame from laying it
    // again.
    if (m_bWantNewPhrase && m_bNewPhraseArrived) {
        g_NetPhrase = m_NextPhrase;
        // The number moves with the phrase. If one changed without the other, IsBoardRound would
        // match updates and standings to the wrong round.
        m_nRound = m_nNextRound;
        m_NextPhrase.Clear();
        g_PhraseDisplay.Init(&g_NetPhrase);
        Utils_LogTrace("Party round: phrase %u on the board, round %d\n", (unsigned)g_NetPhrase.GetID(), m_nRound);
        // The grid the server dealt this seat; the tiles spin on to its letters.
        g_GridMgr.DealModel(m_nNextDeal, m_sNextDealPhrase);
        if (Shell_IsKezValid()) {
            g_PhraseDisplay.FlyInPhraseLetters(g_dwGameTime + 750, 75);
            g_PhraseDisplay.Erase();
            g_GridMgr.DoLetterSpinningSequence(g_dwGameTime + 50, g_dwGameTime + 2500);
        }
        m_bWantNewPhrase = m_bNewPhraseArrived = false;
    }
}

// Sorts a message by its type, with m_nA as the number of the player it concerns. True means the
// type is known, even if the payload was too short to act on; a game message instead returns its
// own handler's answer.
bool CNetPlayerMgr::HandleServerMessage(CQorMultiClientMessage* m)
{
    if (!m)
        return false;
    const unsigned char* d = m->m_pData;
    int n = m->m_nDataLength;
    switch (m->m_nType) {
    case QORMULTICLIENT_SERVER_GAME_MESSAGE:
    case QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL:
    case QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END: {
        // The envelope's length must lie within the record that carries it.
        PartyGameMessage g;
        if (!PartyWire_ReadGameMessage(d, n, &g))
            return false;
        return HandleGameMessage(g.nType, m->m_nA, g.pData, g.nLength);
    }
    case QORMULTICLIENT_SERVER_NEXT_ROUND:
        if (n > 0)
            HandleNextRound(d, n);
        return true;
    case QORMULTICLIENT_SERVER_PLAYER_JOINED:
        if (n > 0)
            HandlePlayerJoin(m->m_nB, m->m_nA, d, n);
        return true;
    case QORMULTICLIENT_SERVER_PLAYER_LEFT:
    case QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT:
        if (n > 0)
            HandlePlayerExit(m->m_nA, m->m_nType == QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
        return true;
    case QORMULTICLIENT_SERVER_NEED_STATS:
        // The phrase id must be there to compare; a shorter payload is refused.
        if (n >= 4)
            HandleNeedStats(d, n);
        return true;
    case QORMULTICLIENT_SERVER_DISPLAY_STATS:
        if (n >= 4)
            HandleDisplayStats(d, n);
        return true;
    case QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING:
        // Stays set until the next standings arrive, when HandleDisplayStats clears it.
        m_bAutoContinue = true;
        return true;
    case QORMULTICLIENT_SERVER_REQUEST_UPDATE:
        if (CNetPlayer* p = GetLocalPlayer())
            p->SendGameMessage_Update();
        return true;
    case 0:
    case 4:
        return true;
    default:
        return false;
    }
}

// Stores the deal in m_NextPhrase without touching the board, which Update changes once the play
// screen asks. The phrase is checked first, so a refused deal leaves the state and the round flags
// as they were.
void CNetPlayerMgr::HandleNextRound(const unsigned char* data, int length)
{
    QorMultiClient_Server_Next_Round_Data r;
    r.Get(data, length);
    // The party's servers play only phrases that fit the board (they refuse the others as they
    // load them). A deal that does not (too long, or no phrase at all) is a bad reply: the round
    // does not start with a cut phrase; the player is told and goes back to the lobby, which closes
    // the link, and nothing more of this server is taken meanwhile.
    if (!m_NextPhrase.Init((DWORD)r.m_nPhraseID, r.m_sCategory, r.m_sPhrase, r.m_sCredit, 0)) {
        Utils_LogTrace("Party round: phrase %u refused: it does not fit the board\n", (unsigned)r.m_nPhraseID);
        m_NextPhrase.Clear();
        if (!m_bConnectionLost) {
            m_bConnectionLost = m_bDealRefused = true;
            Shell_PostCommand(CMD_PARTY_DISCONNECTED, 0);
        }
        return;
    }
    LevelRemoveRequestServerDataSign(false);
    // Worked out against the board's round, by number when both have one and by phrase otherwise.
    // It decides below whether an answer to a state request may leave the board running.
    bool sameRound = r.m_nRound != 0 && m_nRound != 0 ? r.m_nRound == m_nRound : (int)g_NetPhrase.GetID() == r.m_nPhraseID;
    m_nNextRound = r.m_nRound;
    // The grid of the round comes with it: a server that deals none leaves it to this game's stream.
    m_nNextDeal = r.m_nDeal ? r.m_nDeal : ((uint64_t)(uint32_t)Qor_GetRandom() << 32 | (uint32_t)Qor_GetRandom());
    snprintf(m_sNextDealPhrase, sizeof(m_sNextDealPhrase), "%s", r.m_sPhrase ? r.m_sPhrase : "");
    m_bNewPhraseArrived = true;
    m_bContinueLevel = true;
    m_bPhraseRevealed = false;
    m_bHosedLevel = false;
    // After a stall the answer may name the round already being played. With round 7 in play, an
    // answer of 7 leaves the board alone, while 9 clears the sign and the sprites, unless the play
    // screen is already waiting for a new phrase.
    if (m_nState == NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE) {
        if (!(Play_IsInPlay() && (sameRound || m_bWantNewPhrase))) {
            // The sign whose end would have settled the last standings is about to be removed, so
            // they are counted here first.
            AwardOwedMedals();
            Shell_PostCommand(CMD_LEVEL_SIGN_GONE, 0);
            LevelRemoveAllSprites();
        }
    }
    m_nState = NETPLAYERMGR_STATE_PLAYING;
}

// word3 is the number of the player who joined and word2 this machine's own. When they are equal
// the message is the welcome, and no seat is filled because Init has already seated the local
// player.
void CNetPlayerMgr::HandlePlayerJoin(int word2, int word3, const unsigned char* data, int length)
{
    QorMultiClient_Server_Joined_Data d;
    d.Get(data, length);
    if (word3 == word2) {
        m_dwWelcomeTick = GetTickCount();
        // A welcome tick of 0 means that no welcome has come yet, so a clock reading of exactly 0
        // is stored as 1.
        if (m_dwWelcomeTick == 0)
            m_dwWelcomeTick = 1;
        // The welcome greets the player by name where its text has room for one.
        CNetPlayer* local = GetLocalPlayer();
        g_ChatWindow.AddSystemChatTextFromQnfIDWithParam(
            d.m_nWelcome == 1 ? "QIS_PARTY_SYSMSG_PLAYER_WELCOME_FIRST" : "QIS_PARTY_SYSMSG_PLAYER_WELCOME",
            local ? local->GetName() : "");
        return;
    }
    // A player already seated is not seated twice (a game-state answer repeats the joins).
    if (GetPlayerFromBoIndex(word3))
        return;
    CNetPlayerStats zero;
    CNetPlayer* seated = AddPlayer(d.m_sName, word3, d.m_nAvatarIndex, d.m_nUnique, &zero);
    if (!seated)
        return;
    Utils_LogTrace("Party: seat %d (%s) has joined\n", seated->GetGoIndex(), seated->GetName());
    // The newcomer starts here with empty figures and knows nothing of this player's. The
    // countdown has Update send them a little later.
    m_dwUpdateResendCountdown = PARTY_UPDATE_RESEND_MS;
    // Joins in the first second after the welcome are seated without a word. With the welcome at
    // 5000, a join at 5400 is silent and one at 6500 is announced with a sound.
    if (m_dwWelcomeTick != 0 && GetTickCount() - m_dwWelcomeTick > 1000) {
        g_ChatWindow.AddSystemChatTextFromQnfIDWithParam("QIS_PARTY_SYSMSG_PLAYER_JOIN", d.m_sName);
        Sounds_PartyPlayerJoined();
    }
}

void CNetPlayerMgr::HandlePlayerExit(int word3, bool timedOut)
{
    CNetPlayer* p = GetPlayerFromBoIndex(word3);
    if (!p)
        return;
    // The name is copied because the seat is cleared before the chat line is written. Whether the
    // player was remote is read beforehand for the same reason.
    char name[32];
    snprintf(name, sizeof(name), "%s", p->GetName());
    bool remote = p->IsRemotePlayer();
    Utils_LogTrace("Party: seat %d (%s) has left\n", p->GetGoIndex(), name);
    p->Clear();
    if (remote || timedOut)
        g_ChatWindow.AddSystemChatTextFromQnfIDWithParam("QIS_PARTY_SYSMSG_PLAYER_EXIT", name);
    // Update redraws all panels when one seat is dirty, so marking the local seat is enough to
    // have the departed player's panel refreshed.
    if (CNetPlayer* local = GetLocalPlayer())
        local->SetDirty();
}

// The server closes the round: the final figures go out, the phrase is revealed and the sign for
// waiting on the server goes up. Medals still owed from earlier standings are settled before the
// new figures are sent. Without a local seat the message changes nothing.
void CNetPlayerMgr::HandleNeedStats(const unsigned char* data, int length)
{
    CNetPlayer* local = GetLocalPlayer();
    if (!local)
        return;
    AwardOwedMedals();
    local->SendServerMessage_FinalStats();
    // The phrase's id, and the round's number after it from a server that numbers its rounds (0 when
    // there is none).
    CLittleEndianReader r(data, length > 0 ? (size_t)length : 0);
    int id = r.GetInt32();
    int round = r.GetInt32();
    if (!IsBoardRound(id, round) || !g_NetPhrase.IsValid())
        m_bHosedLevel = true;
    Utils_RemoveSpriteID(kLevelEndSignId, false);
    // If the reveal is already running, neither the command nor its sound is repeated.
    if (g_nPlaySubState != PLAYSUB_OUTRO_REVEAL) {
        Shell_PostCommand(CMD_PLAY_SUBSTATE, PLAYSUB_OUTRO_REVEAL);
        Sounds_PartyPhraseRevealed();
    }
    m_nState = NETPLAYERMGR_STATE_NEED_STATS;
    m_bMedalsNamed = false; // the round's own standings name its medals
    // Without numbers, phrase 120 dealt twice gives (120, 0) both times. Forgetting the old
    // standings at the round's end lets the second set count instead of passing for a repeat.
    if (m_nStandingsRound == 0)
        m_bStandingsKnown = false;
    m_bPhraseRevealed = true;
    // A deal that never reached the board is dropped too, as the round it belonged to is over.
    m_bWantNewPhrase = m_bNewPhraseArrived = false;
    LevelAddRequestServerDataSign();
}

// The payload holds the phrase id at byte 0, the round at 4, four medal seats at 8 to 23, and from
// 24 on pairs of player number and points. The later parts are optional. Points and medals are
// only noted as owed here; AwardOwedMedals counts them.
void CNetPlayerMgr::HandleDisplayStats(const unsigned char* data, int length)
{
    m_bContinueLevel = m_bAutoContinue = false;
    CLittleEndianReader r(data, length > 0 ? (size_t)length : 0);
    int id = r.GetInt32();
    int round = r.GetInt32(); // 0 from a server that does not number its rounds
    bool repeat = m_bStandingsKnown && id == m_nStandingsPhrase && round == m_nStandingsRound;
    if (!repeat) {
        // Must come before m_nOwedPoints is overwritten below, or the points of standings not yet
        // counted would be lost.
        AwardOwedMedals();
        m_nStandingsPhrase = id;
        m_nStandingsRound = round;
        m_bStandingsKnown = true;
        // The round's points are final once its standings come; the next round starts them over. A
        // server that counts them names each seat's after the medals: this player's are its count.
        CNetPlayer* local = GetLocalPlayer();
        // The local count serves when the server names no points for this player. A negative value
        // becomes 0 in either case.
        m_nOwedPoints = local && local->GetPoints() > 0 ? local->GetPoints() : 0;
        // A pair is read only when all 8 of its bytes are there: a length of 40 gives pairs at 24
        // and 32, and a length of 44 gives the same two.
        for (int at = 24; at + 8 <= length; at += 8)
            if (GetInt32(data + at) == g_PartyComm.GetPlayerIndex()) {
                int points = GetInt32(data + at + 4);
                m_nOwedPoints = points > 0 ? points : 0;
            }
    }
    // Then, from a server that names them, the seat each medal went to.
    m_bMedalsNamed = length >= 24;
    // The reader stands at byte 8 after the id and the round, so four seats end at byte 24, the
    // length tested above. With a shorter payload all four become 0.
    for (int c = 0; c < 4; ++c)
        m_aMedalSeat[c] = m_bMedalsNamed ? r.GetInt32() : 0;
    // The board is out of step when the standings are for another round, when it holds no valid
    // phrase, or when they answer a state request during play. The state is tested here before it
    // is overwritten below.
    if (!IsBoardRound(id, round) || !g_NetPhrase.IsValid()
        || (m_nState == NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE && Play_IsInPlay()))
        m_bHosedLevel = true;
    if (g_nPlaySubState != PLAYSUB_OUTRO_BONUS) {
        Shell_PostCommand(CMD_PLAY_SUBSTATE, PLAYSUB_OUTRO_BONUS);
        if (m_bHosedLevel)
            g_PhraseDisplay.RevealAllLetters(150);
    }
    m_bWantNewPhrase = m_bNewPhraseArrived = false;
    // A repeat of known standings must not raise the debt again, or the same round would be
    // counted twice.
    if (!repeat)
        m_bMedalsOwed = true;
    m_nState = NETPLAYERMGR_STATE_STATS_SHOWN;
    LevelRemoveRequestServerDataSign(false);
    Utils_LogTrace("Party round: standings of phrase %d, round %d%s%s\n", id, round, m_bHosedLevel ? " (out of step)" : "",
        repeat ? " (again: not counted)" : "");
}

bool CNetPlayerMgr::HandleGameMessage(int type, int sender, const unsigned char* data, int length)
{
    switch (type) {
    case PARTYGAMEMSG_UPDATE:
        return HandleUpdate(sender, data, length);
    case PARTYGAMEMSG_CHAT:
        return true;
    case PARTYGAMEMSG_FASTCHAT:
        return HandleFastChat(sender, data, length);
    default:
        return false;
    }
}

bool CNetPlayerMgr::HandleUpdate(int sender, const unsigned char* data, int length)
{
    // A longer update is read for its first 200 bytes: the record grows only at its end.
    if (sender == 0 || !data || length < PartyMsg_Update_struct::WIRE_SIZE)
        return false;
    // Only a seated remote player's figures are taken, so an update under the local player's
    // number or an unknown one changes no seat.
    CNetPlayer* p = GetPlayerFromBoIndex(sender);
    if (!p || !p->IsRemotePlayer())
        return false;
    PartyMsg_Update_struct u;
    u.Unpack(data);
    // The dealt round is accepted as well because another player may start it while this board
    // still shows the last one. An update for some other round is dropped, yet reported as
    // handled.
    if (IsBoardRound(u.nPhraseID, u.nRound) || IsDealtRound(u.nPhraseID, u.nRound))
        p->SetNewUpdate(u);
    return true;
}

// The payload is exactly one 4-byte id. A muted player is refused before the id is read, so status
// notices from that seat are not shown either.
bool CNetPlayerMgr::HandleFastChat(int sender, const unsigned char* data, int length)
{
    if (sender == 0 || !data || length != 4)
        return false;
    CNetPlayer* p = GetPlayerFromBoIndex(sender);
    if (!p || !p->IsRemotePlayer() || p->IsMuted())
        return false;
    int id = GetInt32(data);
    // Governs the sounds alone; the lines are handed to the chat window in either case.
    bool chatOn = !g_ChatWindow.IsDisabled() && !g_ChatWindow.IsZeroChat();
    // Ids above 99000 are notices about the sender's chat and not lines from the fast-chat table.
    // One that is neither on nor off is taken without effect.
    if (id > 99000) {
        if (id == PARTYFASTCHAT_CHAT_OFF || id == PARTYFASTCHAT_CHAT_ON) {
            g_ChatWindow.AddSystemChatTextFromQnfIDWithParam(id == PARTYFASTCHAT_CHAT_OFF
                    ? "QIS_PARTY_SYSMSG_PLAYER_CHAT_DISABLED"
                    : "QIS_PARTY_SYSMSG_PLAYER_CHAT_ENABLED",
                p->GetName());
            if (chatOn)
                Sounds_ChatMessageFromSystem();
        }
        return true;
    }
    const char* text = g_FastChatMgr.GetChatStringFromID(id);
    // An id without a text in this game's table is skipped quietly and still counts as handled.
    if (text) {
        Utils_LogTrace("Party chat: seat %d says %d\n", p->GetGoIndex(), id);
        g_ChatWindow.AddChatText(text, p->GetGoIndex(), true);
        if (chatOn)
            Sounds_ChatMessageReceived();
    }
    return true;
}

// Shows a letter, 1 to 26, that the player in a slot has found. True means that it newly uncovered
// part of the phrase; a letter not in the phrase, or shown before, gives false but is still marked
// as used.
bool CNetPlayerMgr::RevealLetterFromGoIndex(int slot, int letter, uint32_t startTime, bool withStar)
{
    if (slot < 0 || slot > 3 || letter < 1 || letter > 26)
        return false;
    // Must be asked before RevealLetter, which would otherwise make the letter look as if it had
    // been revealed earlier.
    bool already = g_PhraseDisplay.IsLetterAlreadyRevealed(letter);
    // Each slot adds 100 ms, so letters found by several players at once do not turn together:
    // slot 2 with a start of 10000 reveals at 10900.
    DWORD revealAt = (DWORD)(slot * 100) + startTime + 700;
    int matched = g_PhraseDisplay.RevealLetter(letter, revealAt, 500);
    g_LetterTracker.AddLetterUsed(letter);
    if (matched <= 0 || already)
        return false;
    if (withStar && Shell_IsKezValid()) {
        // One star flies per letter, to the first cell that holds it, even if the letter stands in
        // several places. Its flight is given the same end time as the reveal.
        if (CPhraseLetter* cell = g_PhraseDisplay.GetFirstPhraseLetter((char)LU_LetterToUpperChar(letter))) {
            int x = cell->GetCoordX(), y = cell->GetCoordY();
            Utils_AddFlyingSprite(kAvatarCenterX, kAvatarCenterY[slot], x, y, kStarZ, y - 32, startTime, revealAt,
                "GAME_STAR", slot + 1, 0, 0, false, false, true);
        }
    }
    return true;
}

int CNetPlayerMgr::OnMutePlayer(int slot)
{
    CNetPlayer* p = GetPlayerFromGoIndex(slot);
    return p ? g_PartyComm.AddEnemy(p->GetBoIndex()) : -1;
}

int CNetPlayerMgr::OnUnMutePlayer(int slot)
{
    CNetPlayer* p = GetPlayerFromGoIndex(slot);
    return p ? g_PartyComm.RemoveEnemy(p->GetBoIndex()) : -1;
}

// ---- standings and medals ----

namespace {

// The numbers follow the manager's private category enum, which this free function cannot name. A
// change in the enum's order must be repeated here; anything but 0 to 2 counts as the number of
// words.
int CategoryValue(const CNetPlayer& p, int category)
{
    switch (category) {
    case 0:
        return p.GetBestWordPoints();
    case 1:
        return p.GetPoints();
    case 2:
        return p.GetNumPhraseLetters();
    default:
        return p.GetNumWords();
    }
}

} // namespace

// The local player is recognised by the link's own player number, not by the number stored in the
// seat. Null also covers a player who has left since the server wrote the number.
CNetPlayer* CNetPlayerMgr::SeatOfServerIndex(int index)
{
    if (index == 0)
        return nullptr;
    if (index == g_PartyComm.GetPlayerIndex())
        return GetLocalPlayer();
    CNetPlayer* p = GetPlayerFromBoIndex(index);
    return p && p->IsRemotePlayer() ? p : nullptr;
}

// Gives the display slot of the player at a rank, 0 being the best, or -1 when fewer players are
// seated. The order is built afresh on each call, so it follows the figures of that moment.
int CNetPlayerMgr::RankedSlot(int category, int rank)
{
    CNetPlayer* seats[PARTY_NUM_SEATS];
    int n = 0;
    for (CNetPlayer& p : m_Players)
        if (p.IsValid())
            seats[n++] = &p;
    if (rank < 0 || rank >= n)
        return -1;
    // An exchange sort, descending: among equal values the earlier seat keeps its place.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (CategoryValue(*seats[i], category) < CategoryValue(*seats[j], category)) {
                CNetPlayer* t = seats[i];
                seats[i] = seats[j];
                seats[j] = t;
            }
    // The medal's seat, as the server named it, heads its column.
    if (CNetPlayer* medal = m_bMedalsNamed ? SeatOfServerIndex(m_aMedalSeat[category]) : nullptr)
        for (int i = 1; i < n; ++i)
            if (seats[i] == medal) {
                // The seats ahead of the medal's move down one place and keep their order: slots
                // 2, 0, 3, 1 with the medal at 3 become 3, 2, 0, 1. The table then agrees with the
                // medal even where the local figures differ.
                for (int j = i; j > 0; --j)
                    seats[j] = seats[j - 1];
                seats[0] = medal;
                break;
            }
    return seats[rank]->GetGoIndex();
}

// Writes up to 32 bytes of name and 16 of value, ending included, so the caller's buffers must be
// that large. On false nothing has been written, the slot included.
bool CNetPlayerMgr::GetRankedStrings(int category, int rank, char* name, char* value, int* slot)
{
    if (!name || !value)
        return false;
    int s = RankedSlot(category, rank);
    CNetPlayer* p = s >= 0 ? GetPlayerFromGoIndex(s) : nullptr;
    if (!p)
        return false;
    snprintf(name, 32, "%s", p->GetName());
    char number[32];
    if (category == CATEGORY_BEST_WORD) {
        // In capitals, as the word stands on the tiles, the panels and the level-end sign.
        snprintf(value, 16, "%.15s", p->GetBestWord());
        // The cast keeps accented letters from reaching toupper as negative values, for which it
        // is undefined.
        for (char* c = value; *c; ++c)
            *c = (char)toupper((unsigned char)*c);
    } else {
        Utils_FormatNumberStringWithCommas(number, CategoryValue(*p, category), nullptr);
        snprintf(value, 16, "%.15s", number);
    }
    if (slot)
        *slot = s;
    return true;
}

bool CNetPlayerMgr::GetRankedBestWordStrings(int rank, char* name, char* value, int* slot)
{
    return GetRankedStrings(CATEGORY_BEST_WORD, rank, name, value, slot);
}

bool CNetPlayerMgr::GetRankedMostPointsStrings(int rank, char* name, char* value, int* slot)
{
    return GetRankedStrings(CATEGORY_MOST_POINTS, rank, name, value, slot);
}

bool CNetPlayerMgr::GetRankedPhraseLettersStrings(int rank, char* name, char* value, int* slot)
{
    return GetRankedStrings(CATEGORY_PHRASE_LETTERS, rank, name, value, slot);
}

bool CNetPlayerMgr::GetRankedMostWordsStrings(int rank, char* name, char* value, int* slot)
{
    return GetRankedStrings(CATEGORY_MOST_WORDS, rank, name, value, slot);
}

// The flag lets a set of standings count once, whichever comes first: the sign coming to rest or
// the start or end of the next round.
void CNetPlayerMgr::AwardOwedMedals()
{
    if (!m_bMedalsOwed)
        return;
    m_bMedalsOwed = false;
    AwardEndLevelMedals(true);
}

// Counts a finished round: the owed points, a round played for each occupied seat, and the medals
// when more than one player is there. The owed points are zeroed, but a second direct call would
// add rounds and medals again; AwardOwedMedals guards against that.
void CNetPlayerMgr::AwardEndLevelMedals(bool send)
{
    m_bMedalsOwed = false;
    m_nCountedScore = CNetPlayerStats::Sum(m_nCountedScore, (int64_t)m_nOwedPoints);
    m_nOwedPoints = 0;
    for (int slot = 0; slot < PARTY_NUM_SEATS; ++slot)
        if (CNetPlayer* p = GetPlayerFromGoIndex(slot))
            p->GetGameStats().AddRoundsPlayed(1);
    if (GetNumValidPlayers() > 1) {
        for (int c = 0; c < 4; ++c) {
            // When the server named the medals its word is final: a seat of 0 or a player who has
            // left means that no one gets the medal, and the local ranking is not used instead.
            CNetPlayer* p = m_bMedalsNamed ? SeatOfServerIndex(m_aMedalSeat[c]) : GetPlayerFromGoIndex(RankedSlot(c, 0));
            if (!p)
                continue;
            CNetPlayerStats& s = p->GetGameStats();
            Utils_LogTrace("Party medal: category %d to seat %d\n", c, p->GetGoIndex());
            if (c == CATEGORY_BEST_WORD)
                s.AddBestWords(1);
            else if (c == CATEGORY_MOST_POINTS)
                s.AddMostPoints(1);
            else if (c == CATEGORY_PHRASE_LETTERS)
                s.AddPhraseLetters(1);
            else
                s.AddMostWords(1);
        }
    }
    CNetPlayer* local = GetLocalPlayer();
    Utils_LogTrace("Party round: counted, %d rounds played here\n", local ? local->GetGameStats().GetRoundsPlayed() : 0);
    // What is sent are the session's totals, read after this round has been added, and not the
    // round's own gain.
    if (send && local) {
        CNetPlayerStats s = GetLocalCountedStats();
        g_PartyComm.UpdateStats(s.GetScore(), s.GetBestWords(), s.GetMostPoints(), s.GetPhraseLetters(), s.GetMostWords());
    }
}

// Starts from the local seat's figures and replaces the score with the sum of counted rounds.
// Without a local seat the result is a fresh set of figures.
CNetPlayerStats CNetPlayerMgr::GetLocalCountedStats()
{
    CNetPlayerStats s;
    if (CNetPlayer* local = GetLocalPlayer()) {
        s.Copy(local->GetGameStats());
        s.SetScore(m_nCountedScore);
    }
    return s;
}
