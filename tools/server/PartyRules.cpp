// The party game server's checks of what an update claims; see PartyRules.h.
#include "PartyRules.h"

#include <cctype>
#include <cstring>

#include "game/puzzle/ScoreRules.h"

namespace lexserver {

namespace {

const int kWordOnWire = 13; // an update carries at most 13 characters of a word
const int kMaxCells = 12; // a word's chain holds at most this many cells
const int kMaxCellChars = 2; // a "QU" cell spells two letters

int GetInt(const unsigned char* p)
{
    return (int)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

uint32_t LetterMask(const char* text, size_t length)
{
    uint32_t mask = 0;
    for (size_t i = 0; i < length && text[i]; ++i) {
        int c = toupper((unsigned char)text[i]);
        if (c >= 'A' && c <= 'Z')
            mask |= 1u << (c - 'A');
    }
    return mask;
}

// A multiplier that cells of x2, x3 and x4 give, with at most `cells` of them.
bool MultiplierFits(int64_t m, int cells)
{
    if (m < 1)
        return false;
    int threes = 0, twos = 0;
    while (m % 3 == 0) {
        m /= 3;
        ++threes;
    }
    while (m % 2 == 0) {
        m /= 2;
        ++twos;
    }
    return m == 1 && threes + (twos + 1) / 2 <= cells;
}

} // namespace

bool PartyWordPointsAllowed(const char* word, int cellPoints, int64_t total)
{
    char text[kWordOnWire + 1];
    int length = 0;
    for (; word[length] && length < kWordOnWire; ++length) {
        int c = toupper((unsigned char)word[length]);
        if (c < 'A' || c > 'Z')
            return false;
        text[length] = (char)c;
    }
    text[length] = 0;
    if (length < 3 || cellPoints < 0 || total < 0)
        return false;
    // A word cut to the wire's 13 characters may be longer: its own points are then only bounded.
    bool cut = length == kWordOnWire;
    int base = ScoreRules_PointsForWord(text);
    if (!cut && cellPoints != base)
        return false;
    if (cut) {
        char longest[kMaxCells * kMaxCellChars + 1];
        memset(longest, 'Z', sizeof(longest) - 1);
        longest[sizeof(longest) - 1] = 0;
        if (cellPoints < base || cellPoints > ScoreRules_PointsForWord(longest))
            return false;
    }
    if (cellPoints == 0)
        return total == 0;
    if (total % cellPoints != 0)
        return false;
    int cells = cut ? kMaxCells : (length < kMaxCells ? length : kMaxCells);
    return MultiplierFits(total / cellPoints, cells);
}

bool PartyTakeUpdate(const std::string& phrase, const unsigned char* u, PartyRoundFigures* f)
{
    char word[17];
    memcpy(word, u + 4, 16);
    word[16] = 0;
    word[kWordOnWire] = 0;
    int cellPoints = GetInt(u + 20);
    int words = GetInt(u + 72);
    int64_t points = GetInt(u + 76);
    int64_t phraseLetters = GetInt(u + 68);
    int shown = GetInt(u + 112);
    if (shown < 0)
        shown = 0;
    if (shown > 26)
        shown = 26;
    f->shownLetters = LetterMask((const char*)u + 80, (size_t)shown) & LetterMask(phrase.c_str(), phrase.size());

    if (words == f->reportedWords)
        return true; // the same word again (a round-end or a resent update)
    if (words == 1) {
        // A board that started over counts from its first word again.
        f->reportedWords = 0;
        f->reportedPoints = 0;
        f->reportedPhraseLetters = 0;
    }
    bool credit = words == f->reportedWords + 1;
    int64_t gained = points - f->reportedPoints;
    int64_t revealed = phraseLetters - f->reportedPhraseLetters;
    f->reportedWords = words;
    f->reportedPoints = points;
    f->reportedPhraseLetters = phraseLetters;
    if (!credit)
        return false;
    // One word reveals its first letter and one vowel per vowel cell at most.
    int length = (int)strlen(word);
    int cells = length < kMaxCells ? length : kMaxCells;
    if (!PartyWordPointsAllowed(word, cellPoints, gained) || revealed < 0 || revealed > 1 + cells
        || gained > 0x7FFFFFFF - (int64_t)f->points) {
        f->refusedWords++;
        return false;
    }
    f->words++;
    f->points += (int)gained;
    if (gained > f->bestWordPoints)
        f->bestWordPoints = (int)gained;
    f->phraseLetters += (int)revealed;
    return true;
}

bool PartyPhraseShown(const std::string& phrase, uint32_t shownLetters)
{
    uint32_t need = LetterMask(phrase.c_str(), phrase.size());
    return (shownLetters & need) == need;
}

} // namespace lexserver
