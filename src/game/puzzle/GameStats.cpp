// Word statistics of the level and the game; see the header.
#include "game/puzzle/GameStats.h"

#include <cstring>

#include "game/puzzle/SaveBytes.h"

// Keeps two parallel sets of figures, one for the level and one for the whole game. Each word or
// revealed phrase letter is added to both at once, so the level's half can be zeroed between
// levels without touching the game's. The averages are not stored but worked out from the letter
// and word sums when asked for. Save and Load share one fixed 60-byte layout, so a change to
// either must be made in both.
CGameStats g_GameStats;

namespace {

// The best word keeps at most 11 characters.
void CopyBestWord(char* dst, const char* src)
{
    // The cut keeps the copy and its terminator, at most 12 bytes, inside the 14-byte field; a
    // 13-letter word keeps its first 11 letters.
    size_t len = strnlen(src, 11);
    memcpy(dst, src, len);
    dst[len] = 0;
}

} // namespace

void CGameStats::Clear()
{
    m_fLevelLetters = m_fTotalLetters = 0;
    m_nLevelWords = m_nTotalWords = 0;
    m_nLevelPhraseLetters = m_nTotalPhraseLetters = 0;
    memset(m_sLevelBestWord, 0, sizeof m_sLevelBestWord);
    memset(m_sTotalBestWord, 0, sizeof m_sTotalBestWord);
    m_nLevelBestWordPoints = m_nTotalBestWordPoints = 0;
}

bool CGameStats::Init()
{
    Term();
    return true;
}

void CGameStats::ResetLevelStats()
{
    m_fLevelLetters = 0;
    m_nLevelWords = 0;
    m_nLevelPhraseLetters = 0;
    memset(m_sLevelBestWord, 0, sizeof m_sLevelBestWord);
    m_nLevelBestWordPoints = 0;
}

void CGameStats::AddWord(const char* text, int points)
{
    if (!text)
        return;
    // The whole length counts even where the best word is cut: words of 4 and 7 letters average 11
    // / 2 = 5.5.
    float len = (float)strlen(text);
    m_nLevelWords++;
    m_nTotalWords++;
    m_fLevelLetters += len;
    m_fTotalLetters += len;
    // A tie keeps the earlier word, and since the points start at 0, a word worth nothing is never
    // the best.
    if (points > m_nLevelBestWordPoints) {
        m_nLevelBestWordPoints = points;
        CopyBestWord(m_sLevelBestWord, text);
    }
    if (points > m_nTotalBestWordPoints) {
        m_nTotalBestWordPoints = points;
        CopyBestWord(m_sTotalBestWord, text);
    }
}

void CGameStats::IncPhraseLettersRevealed()
{
    m_nLevelPhraseLetters++;
    m_nTotalPhraseLetters++;
}

float CGameStats::GetAverageLevelWordLength() const
{
    // A loaded record may hold letters without words; that counts as no average.
    if (m_fLevelLetters <= 0 || m_nLevelWords <= 0)
        return 0;
    return m_fLevelLetters / (float)m_nLevelWords;
}

float CGameStats::GetAverageTotalWordLength() const
{
    if (m_fTotalLetters <= 0 || m_nTotalWords <= 0)
        return 0;
    return m_fTotalLetters / (float)m_nTotalWords;
}

unsigned char* CGameStats::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    out = PutFloat(out, m_fLevelLetters);
    out = PutFloat(out, m_fTotalLetters);
    out = PutInt32(out, m_nLevelWords);
    out = PutInt32(out, m_nTotalWords);
    out = PutInt32(out, m_nLevelPhraseLetters);
    out = PutInt32(out, m_nTotalPhraseLetters);
    out = PutText(out, m_sLevelBestWord, WORD_SIZE);
    out = PutText(out, m_sTotalBestWord, WORD_SIZE);
    out = PutInt32(out, m_nLevelBestWordPoints);
    return PutInt32(out, m_nTotalBestWordPoints);
}

unsigned char* CGameStats::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    // The offsets follow Save's order: six 4-byte numbers fill 0 to 23, the 14-byte texts start at
    // 24 and 38, and the points at 52 and 56 end the record at 60.
    m_fLevelLetters = GetFloat(in);
    m_fTotalLetters = GetFloat(in + 4);
    m_nLevelWords = GetInt32(in + 8);
    m_nTotalWords = GetInt32(in + 12);
    m_nLevelPhraseLetters = GetInt32(in + 16);
    m_nTotalPhraseLetters = GetInt32(in + 20);
    GetText(in + 24, m_sLevelBestWord, WORD_SIZE);
    GetText(in + 38, m_sTotalBestWord, WORD_SIZE);
    m_nLevelBestWordPoints = GetInt32(in + 52);
    m_nTotalBestWordPoints = GetInt32(in + 56);
    return in + SAVE_SIZE;
}
