// The party game server's checks of what an update claims; see PartyRules.h.
#include "PartyRules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/puzzle/ScoreRules.h"

namespace lexserver {

namespace {

const int kWordOnWire = 13; // an update carries at most 13 characters of a word
const int kMaxCells = 12; // a word's chain holds at most this many cells
const int kMinCells = 3; // and at least this many
const int kMaxWordChars = kMaxCells * 2; // a "QU" cell spells two letters
const int kMaxReveals = 8; // the reveal letters an update carries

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

// The cells a grid spells a word with (a Q only as the "QU" cell), or 0 when it cannot.
int Cells(const char* text)
{
    int cells = 0;
    for (const char* p = text; *p; ++p, ++cells)
        if (*p == 'Q') {
            if (p[1] != 'U')
                return 0;
            ++p;
        }
    return cells;
}

bool Scores(const char* text, int cellPoints, int64_t total)
{
    int cells = Cells(text);
    if (cells < kMinCells || cells > kMaxCells || ScoreRules_PointsForWord(text) != cellPoints)
        return false;
    if (cellPoints == 0)
        return total == 0;
    return total % cellPoints == 0 && ScoreRules_MultiplierFits(total / cellPoints, cells);
}

// The dictionary's words below a node that complete a cut word into one a grid can score so.
bool AnyCompletionScores(
    const CQorWordIndex& index, int node, char* text, int length, int cellPoints, int64_t total)
{
    if (index.IsWord(node) && Scores(text, cellPoints, total))
        return true;
    if (length >= kMaxWordChars)
        return false;
    uint32_t letters = index.Letters(node);
    int child = index.FirstChild(node);
    for (int l = 0; l < 26; ++l) {
        if (!(letters & (1u << l)))
            continue;
        int at = child++;
        text[length] = (char)('A' + l);
        text[length + 1] = 0;
        if (AnyCompletionScores(index, at, text, length + 1, cellPoints, total))
            return true;
    }
    text[length] = 0;
    return false;
}

} // namespace

bool CPartyWords::Init(const std::string& treeFile)
{
    m_pIndex = nullptr;
    m_Words.Term();
    if (!m_Words.Init(nullptr, nullptr, true, false, true))
        return false;
    bool found = false;
    if (m_Words.ReadWordTreeFromFile(treeFile.c_str(), &found) <= 0) {
        fprintf(stderr, "lexitrope2-server: %s the word tree %s, which the party game checks words in\n",
            found ? "no words in" : "cannot read", treeFile.c_str());
        return false;
    }
    return true;
}

bool CPartyWords::Seal()
{
    m_pIndex = m_Words.GetIndex();
    return m_pIndex != nullptr;
}

int CPartyWords::Find(const char* upper) const
{
    if (!m_pIndex)
        return -1;
    int node = CQorWordIndex::kRoot;
    for (const char* p = upper; *p && node >= 0; ++p) {
        int letter = m_Words.GetIndexLetter(*p);
        node = letter < 0 ? -1 : m_pIndex->Child(node, letter);
    }
    return node;
}

bool PartyWordAllowed(const CPartyWords* words, const char* word, int cellPoints, int64_t total)
{
    char text[kMaxWordChars + 2];
    int length = 0;
    for (; word[length] && length < kWordOnWire; ++length) {
        int c = toupper((unsigned char)word[length]);
        if (c < 'A' || c > 'Z')
            return false;
        text[length] = (char)c;
    }
    text[length] = 0;
    if (!words || !words->Index() || length < kMinCells || cellPoints < 0 || total < 0)
        return false;
    int node = words->Find(text);
    if (node < 0)
        return false;
    if (length < kWordOnWire)
        return words->Index()->IsWord(node) && Scores(text, cellPoints, total);
    // A word cut to the wire's 13 characters may be longer: some word of the dictionary that begins
    // so must score what the update says.
    return AnyCompletionScores(*words->Index(), node, text, length, cellPoints, total);
}

bool PartyTakeUpdate(const CPartyWords* words, const std::string& phrase, const unsigned char* u,
    PartyRoundFigures* f, uint32_t* revealed)
{
    char word[17];
    memcpy(word, u + 4, 16);
    word[16] = 0;
    word[kWordOnWire] = 0;
    int cellPoints = GetInt(u + 20);
    int reveals = GetInt(u + 32);
    int words_ = GetInt(u + 72);
    int64_t points = GetInt(u + 76);
    int64_t phraseLetters = GetInt(u + 68);
    int shownCount = GetInt(u + 112);
    if (shownCount < 0)
        shownCount = 0;
    if (shownCount > 26)
        shownCount = 26;
    uint32_t phraseMask = LetterMask(phrase.c_str(), phrase.size());
    // The vowels the credited word's cells revealed, as the board shows them, one a cell at most.
    auto takeVowels = [&]() {
        uint32_t fresh = LetterMask((const char*)u + 80, (size_t)shownCount) & LetterMask("AEIOUY", 6) & phraseMask;
        if (revealed)
            fresh &= ~*revealed;
        for (int l = 0; l < 26 && f->vowelsLeft > 0; ++l)
            if (fresh & (1u << l)) {
                if (revealed)
                    *revealed |= 1u << l;
                f->vowelsLeft--;
            }
    };

    if (words_ == f->reportedWords) {
        takeVowels(); // the same word again (a round-end or a resent update)
        return true;
    }
    if (words_ == 1) {
        // A board that started over counts from its first word again.
        f->reportedWords = 0;
        f->reportedPoints = 0;
        f->reportedPhraseLetters = 0;
    }
    bool credit = words_ == f->reportedWords + 1;
    f->vowelsLeft = 0;
    int64_t gained = points - f->reportedPoints;
    int64_t newlyShown = phraseLetters - f->reportedPhraseLetters;
    f->reportedWords = words_;
    f->reportedPoints = points;
    f->reportedPhraseLetters = phraseLetters;
    if (!credit)
        return false;
    // One word reveals its first letter and one vowel per vowel cell at most: letters of the word
    // itself or vowels, never more than it has cells.
    int length = (int)strlen(word);
    int cells = length < kMaxCells ? length : kMaxCells;
    uint32_t wordLetters = LetterMask(word, (size_t)length) | LetterMask("AEIOUY", 6);
    uint32_t shown = 0;
    bool revealsOk = reveals >= 0 && reveals <= kMaxReveals && reveals <= 1 + cells;
    for (int i = 0; revealsOk && i < reveals; ++i) {
        uint32_t bit = LetterMask((const char*)u + 24 + i, 1);
        revealsOk = bit != 0 && (bit & wordLetters) != 0;
        shown |= bit;
    }
    if (!revealsOk || !PartyWordAllowed(words, word, cellPoints, gained) || newlyShown < 0
        || newlyShown > 1 + cells || gained > 0x7FFFFFFF - (int64_t)f->points) {
        f->refusedWords++;
        return false;
    }
    f->words++;
    f->points += (int)gained;
    if (gained > f->bestWordPoints)
        f->bestWordPoints = (int)gained;
    f->phraseLetters += (int)newlyShown;
    if (revealed)
        *revealed |= shown & phraseMask;
    f->vowelsLeft = Cells(word) > 0 ? Cells(word) : cells;
    takeVowels();
    return true;
}

bool PartyPhraseShown(const std::string& phrase, uint32_t revealed)
{
    uint32_t need = LetterMask(phrase.c_str(), phrase.size());
    return (revealed & need) == need;
}

} // namespace lexserver
