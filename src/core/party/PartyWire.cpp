// The party game's messages on the wire; see PartyWire.h. Every number is little-endian, whatever
// the host's order.
#include "core/party/PartyWire.h"

#include <cstring>

#include "core/kit/LittleEndian.h"

#include "core/puzzle/GridModel.h"

namespace {

// Where each field of the update lies on the wire.
enum {
    // Each offset is the one before plus that field's width: the word has 16 bytes from 4 to 20,
    // the shown letters 32 from 80 to 112. Both ends of the connection must agree on these
    // numbers, so moving one changes the message format.
    UPDATE_PHRASE_ID = 0,
    UPDATE_WORD = 4,
    UPDATE_WORD_POINTS = 20,
    UPDATE_REVEALED = 24,
    UPDATE_REVEALED_COUNT = 32,
    UPDATE_TRIED = 36,
    UPDATE_TRIED_COUNT = 44,
    UPDATE_BEST_WORD = 48,
    UPDATE_BEST_POINTS = 64,
    UPDATE_PHRASE_LETTERS = 68,
    UPDATE_WORDS = 72,
    UPDATE_POINTS = 76,
    UPDATE_SHOWN = 80,
    UPDATE_SHOWN_COUNT = 112,
    UPDATE_ROUND = 116,
    UPDATE_GAME_STATS = 120, // then 4 zero bytes
    UPDATE_LIFE_STATS = 160, // then 4 zero bytes
    // The path after the 200 bytes.
    PATH_DEAL = 200,
    PATH_SHUFFLES = 208,
    PATH_COUNT = 212, // one byte
    PATH_CELLS = 213, // two bytes a cell, its column then its row
};
// These two tie the offsets above to the sizes callers use for their buffers. The second one works
// out as 160 + 36 + 4 = 200, so a statistics field added without moving the offsets stops the
// build.
static_assert(PATH_CELLS + 2 * PartyWordPath::MAX_CELLS == PartyMsg_Update_struct::WIRE_WITH_PATH_SIZE, "");
static_assert(UPDATE_LIFE_STATS + CNetPlayerStats::WIRE_SIZE + 4 == PartyMsg_Update_struct::WIRE_SIZE, "");

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// ---- the envelope ----

bool PartyWire_ReadGameMessage(const unsigned char* in, int size, PartyGameMessage* out)
{
    // The type and length can be read only once the envelope is known to be there; this also keeps
    // the subtraction below from going negative.
    if (!in || size < PARTY_GAME_ENVELOPE_SIZE)
        return false;
    int length = GetUInt16(in + 2);
    // The length is the sender's claim, so it is held against both the protocol's limit and the
    // bytes that really arrived. Bytes beyond it are allowed and ignored.
    if (length > PARTY_MAX_GAME_MESSAGE || length > size - PARTY_GAME_ENVELOPE_SIZE)
        return false;
    out->nType = GetUInt16(in);
    out->nLength = length;
    // Points into the caller's buffer without copying, so the message is good only as long as that
    // buffer is. out is written only on success.
    out->pData = in + PARTY_GAME_ENVELOPE_SIZE;
    return true;
}

int PartyWire_WriteGameMessage(unsigned char* out, int type, const void* data, int length)
{
    // Returns 0 with nothing written for a length out of range; a sent message always counts at
    // least its envelope. out must have room for the envelope and length bytes.
    if (length < 0 || length > PARTY_MAX_GAME_MESSAGE)
        return 0;
    PutInt16(out, type);
    PutInt16(out + 2, length);
    // With null data the payload bytes stay as out had them, yet are counted in the returned size,
    // which lets a caller fill them in itself.
    if (length > 0 && data)
        memmove(out + PARTY_GAME_ENVELOPE_SIZE, data, (size_t)length);
    return PARTY_GAME_ENVELOPE_SIZE + length;
}

// ---- statistics ----

void CNetPlayerStats::Clear()
{
    m_nScore = 0;
    m_nBestWords = m_nMostPoints = m_nPhraseLetters = m_nMostWords = 0;
    m_nGamesPlayed = m_nRoundsPlayed = m_nMinutesPlayed = 0;
}

void CNetPlayerStats::Add(const CNetPlayerStats& o)
{
    // Each field goes through Sum with its counterpart. A new field needs its line here as well as
    // in Clear, Put and Get.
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
    PutInt64(out, m_nScore);
    // The order of this list is the wire order and must match the one in Get. The score takes 8
    // bytes and the seven counts 4 each, so the last one starts at 8 + 24 = 32 and ends at 36.
    const int counts[] = { m_nBestWords, m_nMostPoints, m_nPhraseLetters, m_nMostWords, m_nGamesPlayed,
        m_nRoundsPlayed, m_nMinutesPlayed };
    for (int i = 0; i < 7; ++i)
        PutInt32(out + 8 + 4 * i, counts[i]);
    return out + WIRE_SIZE;
}

const unsigned char* CNetPlayerStats::Get(const unsigned char* in)
{
    // Reads WIRE_SIZE bytes without a length check; the caller must have made sure they are there.
    // The returned pointer is just past them.
    m_nScore = GetInt64(in);
    int* counts[] = { &m_nBestWords, &m_nMostPoints, &m_nPhraseLetters, &m_nMostWords, &m_nGamesPlayed,
        &m_nRoundsPlayed, &m_nMinutesPlayed };
    for (int i = 0; i < 7; ++i)
        *counts[i] = GetInt32(in + 8 + 4 * i);
    return in + WIRE_SIZE;
}

// ---- the update ----

void PartyMsg_Update_struct::Clear()
{
    nPhraseID = 0;
    // The arrays are zeroed in full, not just at their first byte, because Pack sends their full
    // width and would otherwise carry old letters along behind a short word.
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
    // Zeroes the 4 bytes after each statistics block, at 156 and 196, which no field below writes.
    // The size is spelled out because an array parameter is only a pointer.
    memset(out, 0, WIRE_SIZE);
    PutInt32(out + UPDATE_PHRASE_ID, nPhraseID);
    memcpy(out + UPDATE_WORD, sCurWord, WORD_BYTES);
    PutInt32(out + UPDATE_WORD_POINTS, nCurWordPoints);
    memcpy(out + UPDATE_REVEALED, sRevealedLetters, LETTERS_BYTES);
    PutInt32(out + UPDATE_REVEALED_COUNT, nNumRevealedLetters);
    memcpy(out + UPDATE_TRIED, sTriedLetters, LETTERS_BYTES);
    PutInt32(out + UPDATE_TRIED_COUNT, nNumTriedLetters);
    memcpy(out + UPDATE_BEST_WORD, sBestWord, WORD_BYTES);
    PutInt32(out + UPDATE_BEST_POINTS, nBestWordPoints);
    PutInt32(out + UPDATE_PHRASE_LETTERS, nPhraseLetters);
    PutInt32(out + UPDATE_WORDS, nWords);
    PutInt32(out + UPDATE_POINTS, nPoints);
    memcpy(out + UPDATE_SHOWN, sShownLetters, SHOWN_BYTES);
    PutInt32(out + UPDATE_SHOWN_COUNT, nNumShownLetters);
    PutInt32(out + UPDATE_ROUND, nRound);
    GameStats.Put(out + UPDATE_GAME_STATS);
    LifeStats.Put(out + UPDATE_LIFE_STATS);
}

void PartyMsg_Update_struct::Pack(unsigned char out[WIRE_WITH_PATH_SIZE], const PartyWordPath& path) const
{
    Pack(out);
    // The count must fit its one byte and the cells there is room for, so an odd count is cut to
    // the range instead of failing the message.
    int count = Clamp(path.count, 0, PartyWordPath::MAX_CELLS);
    PutInt64(out + PATH_DEAL, (int64_t)path.deal);
    PutInt32(out + PATH_SHUFFLES, path.shuffles);
    out[PATH_COUNT] = (unsigned char)count;
    for (int i = 0; i < PartyWordPath::MAX_CELLS; ++i) {
        // Cells past the count go out as zeros, so the message has a fixed size and carries no
        // leftover values.
        out[PATH_CELLS + 2 * i] = i < count ? path.col[i] : 0;
        out[PATH_CELLS + 2 * i + 1] = i < count ? path.row[i] : 0;
    }
}

void PartyMsg_Update_struct::Unpack(const unsigned char in[WIRE_SIZE])
{
    // Has to come first: the words below are copied one byte short, and the zero that ends them is
    // the one Clear put there. A sender that fills the whole field still yields an ended text.
    Clear();
    nPhraseID = GetInt32(in + UPDATE_PHRASE_ID);
    memcpy(sCurWord, in + UPDATE_WORD, WORD_BYTES - 1);
    nCurWordPoints = GetInt32(in + UPDATE_WORD_POINTS);
    memcpy(sRevealedLetters, in + UPDATE_REVEALED, LETTERS_BYTES);
    // The letters are copied in full and may lack a closing zero, so the count says how many hold.
    // Clamping it keeps a received -1 or a huge number from leading past the array.
    nNumRevealedLetters = Clamp(GetInt32(in + UPDATE_REVEALED_COUNT), 0, MAX_LETTERS);
    memcpy(sTriedLetters, in + UPDATE_TRIED, LETTERS_BYTES);
    nNumTriedLetters = Clamp(GetInt32(in + UPDATE_TRIED_COUNT), 0, MAX_LETTERS);
    memcpy(sBestWord, in + UPDATE_BEST_WORD, WORD_BYTES - 1);
    nBestWordPoints = GetInt32(in + UPDATE_BEST_POINTS);
    nPhraseLetters = GetInt32(in + UPDATE_PHRASE_LETTERS);
    nWords = GetInt32(in + UPDATE_WORDS);
    nPoints = GetInt32(in + UPDATE_POINTS);
    memcpy(sShownLetters, in + UPDATE_SHOWN, SHOWN_BYTES);
    nNumShownLetters = Clamp(GetInt32(in + UPDATE_SHOWN_COUNT), 0, MAX_SHOWN);
    nRound = GetInt32(in + UPDATE_ROUND);
    GameStats.Get(in + UPDATE_GAME_STATS);
    LifeStats.Get(in + UPDATE_LIFE_STATS);
}

PartyWordPath PartyWire_LastWordPath(const CGridModel& grid)
{
    // Both limits are cast to int because they belong to different types. If the grid's words ever
    // outgrow the path, the build stops here.
    static_assert((int)CGridModel::MAX_WORD_CELLS <= (int)PartyWordPath::MAX_CELLS, "a word's cells fit the path");
    PartyWordPath path;
    int cols[CGridModel::MAX_WORD_CELLS], rows[CGridModel::MAX_WORD_CELLS];
    path.deal = grid.GetDeal();
    path.shuffles = grid.GetShuffles();
    // The grid fills the two arrays and returns how many cells it gave; columns and rows at the
    // same index belong together.
    path.count = grid.GetLastWord(cols, rows);
    for (int i = 0; i < path.count && i < PartyWordPath::MAX_CELLS; ++i) {
        path.col[i] = (unsigned char)cols[i];
        path.row[i] = (unsigned char)rows[i];
    }
    return path;
}

bool PartyMsg_Update_struct::UnpackPath(const unsigned char* in, int length, PartyWordPath* path)
{
    // The length test comes before the count is read, since a plain update ends before that byte.
    // Unlike Pack, a count too large is refused rather than clamped, and path is left as it was.
    if (!in || length < WIRE_WITH_PATH_SIZE || in[PATH_COUNT] > PartyWordPath::MAX_CELLS)
        return false;
    path->deal = GetUInt64(in + PATH_DEAL);
    path->shuffles = GetInt32(in + PATH_SHUFFLES);
    path->count = in[PATH_COUNT];
    // Reads every cell slot, used or not; path->count says how many belong to the word.
    for (int i = 0; i < PartyWordPath::MAX_CELLS; ++i) {
        path->col[i] = in[PATH_CELLS + 2 * i];
        path->row[i] = in[PATH_CELLS + 2 * i + 1];
    }
    return true;
}
