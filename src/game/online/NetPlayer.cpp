// A party seat and its update message: filling, sending and replaying.
#include "game/online/NetPlayer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "game/kit/ShellGlobals.h"
#include "game/online/NetPlayerMgr.h"
#include "core/party/PartyWire.h"
#include "game/online/QorMultiClient.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"

namespace {

const int kAwardSpriteId = 5101;

void CopyText(char* out, size_t size, const char* in)
{
    // A null source becomes an empty string, and a text longer than the buffer is cut so that the
    // terminating zero still fits.
    snprintf(out, size, "%s", in ? in : "");
}

unsigned char* PutInt(unsigned char* p, int v)
{
    return QorMultiClientPutInt(p, v);
}

} // namespace

// ---- the seat ----

void CNetPlayer::Clear()
{
    // The valid flag has to go before ResetLevelStats runs at the end, because that call marks a
    // valid seat dirty and an emptied seat should have nothing to redraw.
    m_bValid = m_bDirty = false;
    m_sName[0] = 0;
    m_sCurWord[0] = 0;
    m_nCurWordPoints = 0;
    m_nAvatarIndex = m_nGoIndex = m_nBoIndex = 0;
    m_nUnique = -1;
    m_GameStats.Clear();
    m_LifeStats.Clear();
    m_bPendingUpdate = false;
    m_PendingUpdate.Clear();
    m_dwHoverTime = 0;
    m_nNumRevealLetters = m_nNumTriedLetters = 0;
    memset(m_sRevealLetters, 0, sizeof(m_sRevealLetters));
    memset(m_sTriedLetters, 0, sizeof(m_sTriedLetters));
    ResetLevelStats();
}

// The seat is emptied first, so no figures, pending update or hover time of its last player
// survive. An avatar outside 0 to 39 becomes 0 here, whereas SetAvatarIndex refuses it and keeps
// the old one. Without lifeStats the life figures stay cleared.
bool CNetPlayer::Init(const char* name, int avatar, int slot, int serverIndex, int64_t uniqueId, const CNetPlayerStats* lifeStats)
{
    Clear();
    SetName(name);
    m_nAvatarIndex = avatar >= 0 && avatar < 40 ? avatar : 0;
    // Slot 0 makes this the local player's seat; slots 1 to 3 are remote ones with a mute button.
    m_nGoIndex = slot;
    m_nBoIndex = serverIndex;
    m_nUnique = uniqueId;
    if (lifeStats)
        m_LifeStats.Copy(*lifeStats);
    m_bValid = true;
    return true;
}

// Takes over everything from the other seat, its slot, pending update and dirty mark included,
// except the unique id, which is saved around the assignment.
void CNetPlayer::Copy(const CNetPlayer& o)
{
    int64_t unique = m_nUnique;
    *this = o;
    m_nUnique = unique;
}

void CNetPlayer::SetName(const char* name)
{
    CopyText(m_sName, sizeof(m_sName), name);
}

void CNetPlayer::SetCurWord(const char* word, int points)
{
    CopyText(m_sCurWord, sizeof(m_sCurWord), word);
    m_nCurWordPoints = points;
}

bool CNetPlayer::SetAvatarIndex(int avatar)
{
    if (avatar < 0 || avatar >= 40)
        return false;
    m_nAvatarIndex = avatar;
    return true;
}

// The seat holds no mute state of its own; the button on the play screen is the only record. The
// local seat in slot 0 has no such button and so reads as not muted.
bool CNetPlayer::IsMuted() const
{
    if (!m_bValid)
        return false;
    return Party_IsMuteButtonOn(m_nGoIndex);
}

// Clears the figures of one round only. The session and life statistics stay, and so do the
// revealed and tried letters, which have their own resets.
void CNetPlayer::ResetLevelStats()
{
    m_sCurWord[0] = 0;
    m_sBestWord[0] = 0;
    m_nCurWordPoints = m_nBestWordPoints = m_nPhraseLetters = m_nWords = m_nPoints = 0;
    if (m_bValid)
        m_bDirty = true;
}

void CNetPlayer::AddRevealLetter(char ch)
{
    // Letters beyond the limit are dropped. The count alone says how many entries are valid: the
    // array has no terminator, and ResetRevealLetters leaves the old characters in place.
    if (m_nNumRevealLetters < PartyMsg_Update_struct::MAX_LETTERS)
        m_sRevealLetters[m_nNumRevealLetters++] = ch;
}

void CNetPlayer::AddTriedLetter(char ch)
{
    if (m_nNumTriedLetters < PartyMsg_Update_struct::MAX_LETTERS)
        m_sTriedLetters[m_nNumTriedLetters++] = ch;
}

void CNetPlayer::UpdateStatsWithNewWord(const char* word, int points, int phraseLetters)
{
    if (!word)
        return;
    m_nWords++;
    // With "or equal", a later word of the same value replaces the earlier one, and a first word
    // worth 0 points still gets recorded against the starting best of 0.
    if (points >= m_nBestWordPoints) {
        CopyText(m_sBestWord, sizeof(m_sBestWord), word);
        m_nBestWordPoints = points;
    }
    m_nPhraseLetters += phraseLetters;
    m_nPoints += points;
    // The session score is copied from g_nScore, not added up from the points, so it is only as
    // current as that global; Update picks up later changes for the local seat.
    m_GameStats.SetScore(g_nScore);
}

// The phrase id, round and shown letters come from this client's board, the rest from the seat.
// The receiver compares id and round with its own board before it uses anything.
bool CNetPlayer::FillUpdateStructure(PartyMsg_Update_struct* m) const
{
    if (!m || !m_bValid)
        return false;
    m->Clear();
    m->nPhraseID = (int)g_NetPhrase.GetID();
    m->nRound = g_NetPlayerMgr.GetRound();
    // At most 13 characters of each word travel.
    snprintf(m->sCurWord, 14, "%.13s", m_sCurWord);
    snprintf(m->sBestWord, 14, "%.13s", m_sBestWord);
    m->nCurWordPoints = m_nCurWordPoints;
    memcpy(m->sRevealedLetters, m_sRevealLetters, sizeof(m_sRevealLetters));
    m->nNumRevealedLetters = m_nNumRevealLetters;
    memcpy(m->sTriedLetters, m_sTriedLetters, sizeof(m_sTriedLetters));
    m->nNumTriedLetters = m_nNumTriedLetters;
    m->nBestWordPoints = m_nBestWordPoints;
    m->nPhraseLetters = m_nPhraseLetters;
    m->nWords = m_nWords;
    m->nPoints = m_nPoints;
    // Letter codes run from 1 to 26, so the shown letters go out in that order and stop when the
    // message's array is full.
    for (int code = 1; code <= 26 && m->nNumShownLetters < 32; ++code)
        if (g_PhraseDisplay.IsLetterAlreadyRevealed(code) && m->nNumShownLetters < PartyMsg_Update_struct::MAX_SHOWN)
            m->sShownLetters[m->nNumShownLetters++] = (char)LU_LetterToUpperChar(code);
    m->GameStats = m_GameStats;
    m->LifeStats = m_LifeStats;
    return true;
}

bool CNetPlayer::SendUpdate(bool roundEnd)
{
    PartyMsg_Update_struct m;
    if (!FillUpdateStructure(&m))
        return false;
    // The seat's own update carries its last word's path on its grid, which the server checks.
    unsigned char wire[PartyMsg_Update_struct::WIRE_WITH_PATH_SIZE];
    m.Pack(wire, PartyWire_LastWordPath(g_GridMgr.GetModel()));
    return g_NetPlayerMgr.SendGameMessage(PARTYGAMEMSG_UPDATE, wire, sizeof(wire), roundEnd);
}

bool CNetPlayer::SendGameMessage_Update()
{
    return m_bValid && SendUpdate(false);
}

bool CNetPlayer::SendServerMessage_FinalStats()
{
    // Only the seat in slot 0 reports at the end of the round; a remote seat sends nothing and
    // returns false.
    return IsLocalPlayer() && SendUpdate(true);
}

bool CNetPlayer::SendGameMessage_FastChat(int id)
{
    if (!m_bValid || id <= 0)
        return false;
    unsigned char b[4];
    PutInt(b, id);
    return g_NetPlayerMgr.SendGameMessage(PARTYGAMEMSG_FASTCHAT, b, 4, false);
}

bool CNetPlayer::SendGameMessage_Chat(const char* text, int flag)
{
    if (!m_bValid)
        return false;
    // The message has a fixed 131 bytes: the flag in byte 0, then up to 127 characters and their
    // zero. Whatever the text leaves unused is sent as zeros.
    unsigned char b[131] = {};
    b[0] = (unsigned char)flag;
    snprintf((char*)b + 1, 128, "%s", text ? text : "");
    return g_NetPlayerMgr.SendGameMessage(PARTYGAMEMSG_CHAT, b, sizeof(b), false);
}

// Only one update is held, so a newer one replaces one not yet replayed. Nothing reaches the board
// until Update finds it idle.
void CNetPlayer::SetNewUpdate(const PartyMsg_Update_struct& message)
{
    m_PendingUpdate = message;
    m_bPendingUpdate = true;
}

bool CNetPlayer::TakeUpdateStructureFromServer(const PartyMsg_Update_struct& m)
{
    if (!m_bValid || !g_NetPlayerMgr.IsBoardRound(m.nPhraseID, m.nRound))
        return false;
    // This must be compared before SetCurWord overwrites the old word. The same word again, in
    // whatever case, counts as unchanged and earns no second award.
    bool changed = strcasecmp(m_sCurWord, m.sCurWord) != 0;
    SetCurWord(m.sCurWord, m.nCurWordPoints);
    if (changed)
        Utils_LogTrace("Party update: seat %d found %s for %d\n", m_nGoIndex, m_sCurWord, m_nCurWordPoints);
    // One clock spaces out both sets of reveals. With three revealed letters they start 100, 600
    // and 1100 after the current game time, and the shown letters follow from 1600.
    DWORD t = g_dwGameTime + 100;
    for (int i = 0; i < m.nNumRevealedLetters && i < PartyMsg_Update_struct::MAX_LETTERS; ++i) {
        g_NetPlayerMgr.RevealLetterFromGoIndex(m_nGoIndex, LU_CharToLetter(m.sRevealedLetters[i]), t, true);
        t += 500;
    }
    for (int i = 0; i < m.nNumTriedLetters && i < PartyMsg_Update_struct::MAX_LETTERS; ++i) {
        int code = LU_CharToLetter(m.sTriedLetters[i]);
        if (code >= 1 && code <= 26)
            g_LetterTracker.AddLetterUsed(code);
    }
    // The message carries totals, so they replace the seat's figures instead of adding to them,
    // and a later update makes up for one that was overwritten while waiting.
    CopyText(m_sBestWord, sizeof(m_sBestWord), m.sBestWord);
    m_nBestWordPoints = m.nBestWordPoints;
    m_nPhraseLetters = m.nPhraseLetters;
    m_nWords = m.nWords;
    m_nPoints = m.nPoints;
    for (int i = 0; i < m.nNumShownLetters && i < PartyMsg_Update_struct::MAX_SHOWN; ++i) {
        g_NetPlayerMgr.RevealLetterFromGoIndex(m_nGoIndex, LU_CharToLetter(m.sShownLetters[i]), t, false);
        t += 500;
    }
    m_GameStats = m.GameStats;
    m_LifeStats = m.LifeStats;
    Utils_LogTrace("Party figures: seat %d holds %d points, %d phrase letters, session %lld, medals %d %d %d %d\n",
        m_nGoIndex, m_nPoints, m_nPhraseLetters, (long long)m_GameStats.GetScore(), m_GameStats.GetBestWords(),
        m_GameStats.GetMostPoints(), m_GameStats.GetPhraseLetters(), m_GameStats.GetMostWords());
    int length = (int)strlen(m_sCurWord);
    // Only a new word of five letters or more gets the award sprite; its logic receives the word's
    // length and the seat's slot through the user fields.
    if (changed && length > 4 && Shell_IsKezValid()) {
        CSprite* award = g_Kez.GetDynamicMgr()->AddSprite(kAwardSpriteId, 0, 0, 2500, "LetterPartyAwardLogic", 0);
        if (award && award->GetLogic()) {
            award->GetLogic()->m_nUser[AWARDLOGIC_USER_LENGTH] = length;
            award->GetLogic()->m_nUser[AWARDLOGIC_USER_SLOT] = m_nGoIndex;
        }
    }
    m_bDirty = true;
    return true;
}

void CNetPlayer::Update()
{
    if (!m_bValid)
        return;
    if (IsLocalPlayer() && m_GameStats.GetScore() != g_nScore) {
        m_GameStats.SetScore(g_nScore);
        m_bDirty = true;
    }
    // An update of the round dealt next waits for that round's board; one of an earlier round goes.
    if (m_bPendingUpdate && g_nPlaySubState == PLAYSUB_PLAY && g_PhraseDisplay.GetNumFlyingLetters() == 0
        && !g_NetPlayerMgr.IsDealtRound(m_PendingUpdate.nPhraseID, m_PendingUpdate.nRound)) {
        // The result is not looked at: an update refused by the round check is dropped, not tried
        // again in the next frame.
        TakeUpdateStructureFromServer(m_PendingUpdate);
        m_bPendingUpdate = false;
    }
    UpdateHover();
}
