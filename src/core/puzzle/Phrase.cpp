// One hidden phrase of the game and the checks that decide whether a text fits the phrase board.
#include "core/puzzle/Phrase.h"

#include <cstring>

namespace {

const int kBoardWidth = 20; // cells in one line of the phrase board
const int kWorkingSize = 255; // the longest text Init looks at, and its terminator

// Copies at most max characters and terminates.
void CopyBounded(char* dst, const char* src, int max)
{
    int i = 0;
    for (; i < max && src[i] != 0; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}
char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// One line of the board: the piece without a leading blank, and without one trailing blank when more
// than one character is left.
void CopyLine(char* out, const char* piece, int length)
{
    if (length > 0 && piece[0] == ' ') {
        ++piece;
        --length;
    }
    if (length > 1 && piece[length - 1] == ' ')
        --length;
    memcpy(out, piece, length);
    out[length] = 0;
}

bool LineCharsValid(const char* line)
{
    for (const char* p = line; *p != 0; ++p)
        if (*p != ' ' && !VP_IsCharValid((signed char)*p))
            return false;
    return true;
}

} // namespace

CPhrase::~CPhrase()
{
    Term();
}

void CPhrase::Clear()
{
    // An empty record is not written again: reading it costs no memory, writing it would.
    if (m_dwIDPlusOne == 0 && m_dwFlags == 0 && m_nUses == 0 && m_nRating == 0 && m_sCategory[0] == 0
        && m_sPhrase[0] == 0 && m_sCredit[0] == 0)
        return;
    m_dwIDPlusOne = 0;
    m_dwFlags = 0;
    m_nUses = 0;
    m_nRating = 0;
    m_sCategory[0] = 0;
    m_sPhrase[0] = 0;
    m_sCredit[0] = 0;
}

void CPhrase::Term()
{
    Clear();
}

bool CPhrase::Init(DWORD id, const char* category, const char* phrase, const char* credit, DWORD flags)
{
    if (id == PHRASE_NO_ID || category == nullptr || category[0] == 0 || phrase == nullptr || phrase[0] == 0)
        return false;

    // Up to three trailing blanks go (a one-character text is kept as it is).
    char working[kWorkingSize + 1];
    CopyBounded(working, phrase, kWorkingSize);
    int length = (int)strlen(working);
    for (int i = 0; i < 3; ++i) {
        if (length > 1 && working[length - 1] == ' ')
            working[--length] = 0;
    }
    // A text that fits the board but not the record would be played cut mid-word, so it is refused;
    // the record still takes what it can, for the phrase-creation screen's preview.
    bool result = VP_VerifyPhrase(working) && length <= PHRASE_MAX_PHRASE;

    Clear();
    SetID(id);
    m_dwFlags = flags;
    CopyBounded(m_sCategory, category, PHRASE_MAX_CATEGORY);
    CopyBounded(m_sPhrase, working, PHRASE_MAX_PHRASE);
    if (credit != nullptr)
        CopyBounded(m_sCredit, credit, PHRASE_MAX_CREDIT);
    for (char* p = m_sCategory; *p != 0; ++p)
        *p = ToUpper(*p);
    for (char* p = m_sPhrase; *p != 0; ++p)
        *p = ToLower(*p);
    return result;
}

void CPhrase::Copy(CPhrase& other)
{
    m_dwIDPlusOne = other.m_dwIDPlusOne;
    m_dwFlags = other.m_dwFlags;
    m_nUses = other.m_nUses;
    m_nRating = other.m_nRating;
    CopyBounded(m_sCategory, other.m_sCategory, PHRASE_MAX_CATEGORY);
    CopyBounded(m_sPhrase, other.m_sPhrase, PHRASE_MAX_PHRASE);
    CopyBounded(m_sCredit, other.m_sCredit, PHRASE_MAX_CREDIT);
}

int CPhrase::GetPhraseLength() const
{
    return (int)strlen(m_sPhrase);
}

bool CPhrase::IsSameCategory(const char* name) const
{
    if (name == nullptr)
        return false;
    const char* a = m_sCategory;
    const char* b = name;
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (ToUpper(*a) != ToUpper(*b))
            return false;
    return *a == *b;
}

int VP_GetSubLine(const char* text, int start, int width, char* out, int line)
{
    if (text == nullptr || out == nullptr || start < 0 || width < 1)
        return 0;
    int length = (int)strlen(text);
    if (start >= length)
        return 0;
    const char* rest = text + start;
    int restLength = length - start;
    // The last line is judged against the board's width, whatever width the caller asked for.
    if (line == 3 && restLength > kBoardWidth)
        return -1;
    if (restLength <= width) {
        CopyLine(out, rest, restLength);
        return 0;
    }
    if (rest[width] == ' ') {
        CopyLine(out, rest, width);
        return start + width + 1;
    }
    for (int i = width - 1; i >= 1; --i) {
        if (rest[i] == ' ') {
            CopyLine(out, rest, i);
            return start + i + 1;
        }
    }
    // One word longer than the line: it is split hard and goes on on the next line.
    memcpy(out, rest, width);
    out[width] = 0;
    return start + width;
}

bool VP_VerifyPhrase(const char* text)
{
    if (text == nullptr)
        return false;
    // A word longer than a line would be split inside, cut on the board; such a phrase is never played.
    int run = 0;
    for (const char* p = text; *p != 0; ++p) {
        run = *p == ' ' ? 0 : run + 1;
        if (run > kBoardWidth)
            return false;
    }
    char line1[kBoardWidth + 1] = {};
    char line2[kBoardWidth + 1] = {};
    char line3[kBoardWidth + 1] = {};
    int next = VP_GetSubLine(text, 0, kBoardWidth, line1, 1);
    if (next > 0) {
        next = VP_GetSubLine(text, next, kBoardWidth, line2, 2);
        if (next > 0 && VP_GetSubLine(text, next, kBoardWidth, line3, 3) == -1)
            return false;
    }
    return LineCharsValid(line1) && LineCharsValid(line2) && LineCharsValid(line3);
}

bool VP_IsCharValid(int ch)
{
    if (ch == ' ' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    return ch > 0 && ch < 128 && strchr("!\"',-.:?&", ch) != nullptr;
}
