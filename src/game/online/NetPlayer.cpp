// A party seat, its statistics and the update message: filling, packing, sending and replaying.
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
    snprintf(out, size, "%s", in ? in : "");
}

unsigned char* PutInt(unsigned char* p, int v)
{
    return QorMultiClientPutInt(p, v);
}

int GetInt(const unsigned char* p)
{
    return PartyWire::GetInt(p);
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// ---- statistics ----

void CNetPlayerStats::Clear()
{
    m_nScore = 0;
    m_nBestWords = m_nMostPoints = m_nPhraseLetters = m_nMostWords = 0;
    m_nGamesPlayed = m_nRoundsPlayed = m_nMinutesPlayed = 0;
}

void CNetPlayerStats::Add(const CNetPlayerStats& o)
{
    m_nScore = Sum(m_nScore, o.m_nScore);
    m_nBestWords = Sum(m_nBestWords, o.m_nBestWords);
    m_nMostPoints = Sum(m_nMostPoints, o.m_nMostPoints);
    m_nPhraseLetters = Sum(m_nPhraseLetters, o.m_nPhraseLetters);
    m_nMostWords = Sum(m_nMostWords, o.m_nMostWords);
    m_nGamesPlayed = Sum(m_nGamesPlayed, o.m_nGamesPlayed);
    m_nRoundsPlayed = Sum(m_nRoundsPlayed, o.m_nRoundsPlayed);
    m_nMinutesPlayed = Sum(m_nMinutesPlayed, o.m_nMinutesPlayed);
}

unsigned char* CNetPlayerStats::Put(unsigned char* out) const
{
    unsigned char* p = QorMultiClientPutInt64(out, m_nScore);
    p = PutInt(p, m_nBestWords);
    p = PutInt(p, m_nMostPoints);
    p = PutInt(p, m_nPhraseLetters);
    p = PutInt(p, m_nMostWords);
    p = PutInt(p, m_nGamesPlayed);
    p = PutInt(p, m_nRoundsPlayed);
    return PutInt(p, m_nMinutesPlayed);
}

const unsigned char* CNetPlayerStats::Get(const unsigned char* in)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | in[i];
    m_nScore = (int64_t)v;
    m_nBestWords = GetInt(in + 8);
    m_nMostPoints = GetInt(in + 12);
    m_nPhraseLetters = GetInt(in + 16);
    m_nMostWords = GetInt(in + 20);
    m_nGamesPlayed = GetInt(in + 24);
    m_nRoundsPlayed = GetInt(in + 28);
    m_nMinutesPlayed = GetInt(in + 32);
    return in + WIRE_SIZE;
}

// ---- the update message ----

void PartyMsg_Update_struct::Clear()
{
    nPhraseID = 0;
    memset(sCurWord, 0, sizeof(sCurWord));
    nCurWordPoints = 0;
    memset(sRevealedLetters, 0, sizeof(sRevealedLetters));
    nNumRevealedLetters = 0;
    memset(sTriedLetters, 0, sizeof(sTriedLetters));
    nNumTriedLetters = 0;
    memset(sBestWord, 0, sizeof(sBestWord));
    nBestWordPoints = nPhraseLetters = nWords = nPoints = 0;
    memset(sShownLetters, 0, sizeof(sShownLetters));
    nNumShownLetters = 0;
    nRound = 0;
    GameStats.Clear();
    LifeStats.Clear();
}

void PartyMsg_Update_struct::Pack(unsigned char out[WIRE_SIZE]) const
{
    using namespace PartyWire;
    memset(out, 0, WIRE_SIZE);
    PartyWire::PutInt(out + UPDATE_PHRASE_ID, nPhraseID);
    memcpy(out + UPDATE_WORD, sCurWord, UPDATE_WORD_BYTES);
    PartyWire::PutInt(out + UPDATE_WORD_POINTS, nCurWordPoints);
    memcpy(out + UPDATE_REVEALED, sRevealedLetters, UPDATE_LETTERS_BYTES);
    PartyWire::PutInt(out + UPDATE_REVEALED_COUNT, nNumRevealedLetters);
    memcpy(out + UPDATE_TRIED, sTriedLetters, UPDATE_LETTERS_BYTES);
    PartyWire::PutInt(out + UPDATE_TRIED_COUNT, nNumTriedLetters);
    memcpy(out + UPDATE_BEST_WORD, sBestWord, UPDATE_WORD_BYTES);
    PartyWire::PutInt(out + UPDATE_BEST_POINTS, nBestWordPoints);
    PartyWire::PutInt(out + UPDATE_PHRASE_LETTERS, nPhraseLetters);
    PartyWire::PutInt(out + UPDATE_WORDS, nWords);
    PartyWire::PutInt(out + UPDATE_POINTS, nPoints);
    memcpy(out + UPDATE_SHOWN, sShownLetters, UPDATE_SHOWN_BYTES);
    PartyWire::PutInt(out + UPDATE_SHOWN_COUNT, nNumShownLetters);
    PartyWire::PutInt(out + UPDATE_ROUND, nRound);
    GameStats.Put(out + UPDATE_GAME_STATS);
    LifeStats.Put(out + UPDATE_LIFE_STATS);
}

void PartyMsg_Update_struct::Unpack(const unsigned char in[WIRE_SIZE])
{
    using namespace PartyWire;
    Clear();
    nPhraseID = PartyWire::GetInt(in + UPDATE_PHRASE_ID);
    memcpy(sCurWord, in + UPDATE_WORD, UPDATE_WORD_BYTES - 1);
    nCurWordPoints = PartyWire::GetInt(in + UPDATE_WORD_POINTS);
    memcpy(sRevealedLetters, in + UPDATE_REVEALED, UPDATE_LETTERS_BYTES);
    nNumRevealedLetters = Clamp(PartyWire::GetInt(in + UPDATE_REVEALED_COUNT), 0, MAX_LETTERS);
    memcpy(sTriedLetters, in + UPDATE_TRIED, UPDATE_LETTERS_BYTES);
    nNumTriedLetters = Clamp(PartyWire::GetInt(in + UPDATE_TRIED_COUNT), 0, MAX_LETTERS);
    memcpy(sBestWord, in + UPDATE_BEST_WORD, UPDATE_WORD_BYTES - 1);
    nBestWordPoints = PartyWire::GetInt(in + UPDATE_BEST_POINTS);
    nPhraseLetters = PartyWire::GetInt(in + UPDATE_PHRASE_LETTERS);
    nWords = PartyWire::GetInt(in + UPDATE_WORDS);
    nPoints = PartyWire::GetInt(in + UPDATE_POINTS);
    memcpy(sShownLetters, in + UPDATE_SHOWN, UPDATE_SHOWN_BYTES);
    nNumShownLetters = Clamp(PartyWire::GetInt(in + UPDATE_SHOWN_COUNT), 0, MAX_SHOWN);
    nRound = PartyWire::GetInt(in + UPDATE_ROUND);
    GameStats.Get(in + UPDATE_GAME_STATS);
    LifeStats.Get(in + UPDATE_LIFE_STATS);
}

// ---- the seat ----

void CNetPlayer::Clear()
{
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

bool CNetPlayer::Init(const char* name, int avatar, int slot, int serverIndex, int64_t uniqueId, const CNetPlayerStats* lifeStats)
{
    Clear();
    SetName(name);
    m_nAvatarIndex = avatar >= 0 && avatar < 40 ? avatar : 0;
    m_nGoIndex = slot;
    m_nBoIndex = serverIndex;
    m_nUnique = uniqueId;
    if (lifeStats)
        m_LifeStats.Copy(*lifeStats);
    m_bValid = true;
    return true;
}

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

bool CNetPlayer::IsMuted() const
{
    if (!m_bValid)
        return false;
    return Party_IsMuteButtonOn(m_nGoIndex);
}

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
    if (points >= m_nBestWordPoints) {
        CopyText(m_sBestWord, sizeof(m_sBestWord), word);
        m_nBestWordPoints = points;
    }
    m_nPhraseLetters += phraseLetters;
    m_nPoints += points;
    m_GameStats.SetScore(g_nScore);
}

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
    unsigned char wire[PartyWire::UPDATE_WITH_PATH_SIZE];
    m.Pack(wire);
    PartyWire::Path path;
    const CGridModel& grid = g_GridMgr.GetModel();
    int cols[CGridModel::MAX_WORD_CELLS], rows[CGridModel::MAX_WORD_CELLS];
    path.deal = grid.GetDeal();
    path.shuffles = grid.GetShuffles();
    path.count = grid.GetLastWord(cols, rows);
    for (int i = 0; i < path.count; ++i) {
        path.col[i] = (unsigned char)cols[i];
        path.row[i] = (unsigned char)rows[i];
    }
    PartyWire::PutPath(wire, path);
    return g_NetPlayerMgr.SendGameMessage(PARTYGAMEMSG_UPDATE, wire, sizeof(wire), roundEnd);
}

bool CNetPlayer::SendGameMessage_Update()
{
    return m_bValid && SendUpdate(false);
}

bool CNetPlayer::SendServerMessage_FinalStats()
{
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
    unsigned char b[131] = {};
    b[0] = (unsigned char)flag;
    snprintf((char*)b + 1, 128, "%s", text ? text : "");
    return g_NetPlayerMgr.SendGameMessage(PARTYGAMEMSG_CHAT, b, sizeof(b), false);
}

void CNetPlayer::SetNewUpdate(const PartyMsg_Update_struct& message)
{
    m_PendingUpdate = message;
    m_bPendingUpdate = true;
}

bool CNetPlayer::TakeUpdateStructureFromServer(const PartyMsg_Update_struct& m)
{
    if (!m_bValid || !g_NetPlayerMgr.IsBoardRound(m.nPhraseID, m.nRound))
        return false;
    bool changed = strcasecmp(m_sCurWord, m.sCurWord) != 0;
    SetCurWord(m.sCurWord, m.nCurWordPoints);
    if (changed)
        Utils_LogTrace("Party update: seat %d found %s for %d\n", m_nGoIndex, m_sCurWord, m_nCurWordPoints);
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
    int length = (int)strlen(m_sCurWord);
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
    if (m_bPendingUpdate && g_nPlaySubState == PLAYSUBSTATE_PLAY && g_PhraseDisplay.GetNumFlyingLetters() == 0
        && !g_NetPlayerMgr.IsDealtRound(m_PendingUpdate.nPhraseID, m_PendingUpdate.nRound)) {
        TakeUpdateStructureFromServer(m_PendingUpdate);
        m_bPendingUpdate = false;
    }
    UpdateHover();
}
