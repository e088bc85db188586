// The phrase board.
#include "game/puzzle/PhraseDisplay.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/kit/LittleEndian.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/LetterUtils.h"
#include "core/puzzle/Phrase.h"
#include "game/kit/Sounds.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "lib/font/QorText.h"
#include "std/QorRandom.h"

// Lays a phrase out as a row of cells, hands those cells the times at which to show or fly, paints
// the text and bars around them and packs the whole state into a fixed block. Init wraps the text
// through GetSubLine and appends one cell for each character that is not a blank. From then on
// m_nNumLetters marks how much of the cell array is live, and the reveal, hint, guess and flight
// methods do nothing while m_pPhrase is null. Draw repaints the area in a fixed order: background,
// bars, then the category and credit text.
CPhraseDisplay g_PhraseDisplay;
char g_sCategory[64] = "";
char g_sCredit[64] = "";

namespace {

const tagRECT kEraseRect = { 186, 0, 844, 145 };
// The band's wood runs from row 1 to 36 under a light edge at row 0. The category's capitals stand
// a row or so above their rectangle's top, and their round tops a little higher still: from row 3
// they clear the edge. A credit's accents rise some five rows above its capitals (a ring over a
// capital): from row 24 they stay clear of the category's capitals and shadow, and its descenders
// still end inside the band.
const tagRECT kCategoryRect = { 248, 3, 775, 18 };
const tagRECT kCreditRect = { 248, 24, 775, 37 };
const int kGuessMax = 127;

// Returns the position after the written word, so that Save can chain its fields; Get32 steps the
// same four bytes on the way back.
unsigned char* Put32(unsigned char* p, uint32_t u)
{
    return PutInt32(p, (int32_t)u);
}

unsigned char* Get32(unsigned char* p, uint32_t* u)
{
    *u = GetUInt32(p);
    return p + 4;
}

int TopLineY(int lines)
{
    // Each extra line lifts the block by 17, half the row pitch of 34, so it stays centred on row
    // 91: one line stands at 91, two at 74 and 108, three at 57, 91 and 125.
    return lines >= 3 ? 57 : (lines == 2 ? 74 : 91);
}

int BarY(int lines, int line)
{
    // The bars sit one pixel below their row of cells, so the second bar of a two-line phrase is
    // at 74 + 1 + 34 = 109.
    return TopLineY(lines) + 1 + line * PHRASEDISPLAY_PITCH_Y;
}

// Upper case without the phrase punctuation; blanks stay.
void Normalise(const char* in, char* out)
{
    // Out must hold kGuessMax + 1 bytes; longer text is cut at 127 characters, the same way for
    // the phrase and the guess.
    snprintf(out, kGuessMax + 1, "%s", in);
    for (char* p = out; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    LU_RemoveNonAlphaFromString(out);
}

// One line of the category and credit text, on the work and back pages.
void DrawLine(const char* text, const tagRECT& rect, const QorFontInfo_struct& font)
{
    // The painter takes both by non-const pointer, so it gets copies and the shared constant
    // rectangles stay untouched.
    tagRECT r = rect;
    QorFontInfo_struct f = font;
    Utils_DrawQorTextToPages(text, &r, &f, 75);
}

// Cuts text to whole characters so that it fits width pixels on one line in the font, ending it with
// "..." when anything was cut: a long credit stays on its band, clear of the category above it.
void FitOneLine(char* text, int size, const char* fontName, int sizeY, int width)
{
    // Measures by drawing to a null surface: only the width counts, as the bottom of 1000 leaves
    // ample height. The answer is the state of the last draw, so it has to be read before anything
    // else draws text.
    auto fits = [&](const char* t) {
        int left = 0, top = 0, right = width, bottom = 1000;
        g_QorText.Draw((CDirectSurf*)nullptr, t, left, top, right, bottom, fontName, 0, sizeY, 0, 255, 0, 0, 0, 0,
            0, QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP, 0);
        return !g_QorText.DidLastDrawExceedMaxX();
    };
    if (fits(text))
        return;
    std::string cut = text;
    // Each try is measured with the dots attached, since they take width too. If nothing fits, the
    // loop ends with an empty string and the text becomes just the dots.
    while (!cut.empty()) {
        Utils_DropLastChar(&cut);
        if (fits((cut + "...").c_str()))
            break;
    }
    snprintf(text, (size_t)size, "%s...", cut.c_str());
}

} // namespace

CPhraseDisplay::CPhraseDisplay()
{
    Clear();
}

CPhraseDisplay::~CPhraseDisplay()
{
    Term();
}

void CPhraseDisplay::Clear()
{
    for (CPhraseLetter& cell : m_Letters)
        cell.Clear();
    m_pPhrase = nullptr;
    m_nNumLetters = 0;
    m_bFull = false;
    m_bReserved = false;
}

void CPhraseDisplay::Term()
{
    // The cells must go first: Clear makes them forget their sprites, after which Term could no
    // longer remove them.
    for (CPhraseLetter& cell : m_Letters)
        cell.Term();
    Clear();
}

void CPhraseDisplay::RemoveLettersButNotSprites()
{
    Clear();
}

CPhraseLetter* CPhraseDisplay::GetLetter(int index)
{
    return index >= 0 && index < m_nNumLetters ? &m_Letters[index] : nullptr;
}

// Out needs width + 1 bytes. With a width of 20, "THE QUICK BROWN FOX JUMPS" has J at index 20, so
// the scan walks back to the blank at 19, gives "THE QUICK BROWN FOX" and returns 20, where JUMPS
// begins. A null pointer or a start outside the text also returns 0, and then out is not written.
int CPhraseDisplay::GetSubLine(const char* text, int start, int width, char* out) const
{
    if (!text || !out || start < 0 || start >= (int)strlen(text))
        return 0;
    const char* r = text + start;
    int n = (int)strlen(r);
    int take, next;
    if (n <= width) {
        take = n;
        next = 0;
    } else if (r[width] == ' ') {
        // The line is exactly full and the break falls on the blank after it, which is skipped so
        // that the next line does not begin with it.
        take = width;
        next = start + width + 1;
    } else {
        int i = width - 1;
        // A blank at index 0 does not count as a break, since breaking there would give an empty
        // line.
        while (i >= 1 && r[i] != ' ')
            i--;
        if (i >= 1) {
            take = i;
            next = start + i + 1;
        } else {
            // A word longer than a line is cut.
            memcpy(out, r, (size_t)width);
            out[width] = 0;
            return start + width;
        }
    }
    // At most one blank is trimmed at each end, so that centring by length is not thrown off by
    // it.
    int from = (take > 0 && r[0] == ' ') ? 1 : 0;
    int len = take - from;
    memcpy(out, r + from, (size_t)len);
    out[len] = 0;
    if (len > 1 && out[len - 1] == ' ')
        out[len - 1] = 0;
    return next;
}

bool CPhraseDisplay::FitsBoard(const char* text) const
{
    if (!text)
        return false;
    // No word may be longer than a line (it would be split inside).
    int run = 0;
    // This has to be checked apart from the wrap below, because GetSubLine cuts a long word
    // without reporting it.
    for (const char* p = text; *p; p++) {
        run = *p == ' ' ? 0 : run + 1;
        if (run > PHRASEDISPLAY_COLUMNS)
            return false;
    }
    char line[PHRASEDISPLAY_COLUMNS + 1];
    int next = GetSubLine(text, 0, PHRASEDISPLAY_COLUMNS, line);
    for (int lines = 1; next > 0; lines++) {
        // A further line is still waiting although three are taken. Empty text never gets here and
        // counts as fitting.
        if (lines >= PHRASEDISPLAY_MAX_LINES)
            return false;
        next = GetSubLine(text, next, PHRASEDISPLAY_COLUMNS, line);
    }
    return true;
}

// Repeats the wrap that Init used, so the bars match the rows of cells. An empty phrase counts as
// one line, and text beyond the third line is not counted.
int CPhraseDisplay::GetNumLinesInPhrase() const
{
    if (!m_pPhrase)
        return 0;
    char line[PHRASEDISPLAY_COLUMNS + 1];
    const char* text = m_pPhrase->GetPhrase();
    int next = GetSubLine(text, 0, PHRASEDISPLAY_COLUMNS, line);
    if (next <= 0)
        return 1;
    next = GetSubLine(text, next, PHRASEDISPLAY_COLUMNS, line);
    return next <= 0 ? 2 : 3;
}

CPhraseLetter* CPhraseDisplay::AddPhraseLetter(int x, int y, char ch)
{
    if (m_nNumLetters >= PHRASEDISPLAY_MAX_CELLS)
        return nullptr;
    CPhraseLetter* cell = &m_Letters[m_nNumLetters];
    // The count moves on only after the cell accepts its letter, so a failed cell leaves its slot
    // free for the next one.
    if (!cell->Init(x, y, LU_CharToLetter(ch)))
        return nullptr;
    m_nNumLetters++;
    return cell;
}

bool CPhraseDisplay::Init(CPhrase* phrase)
{
    if (!phrase)
        return false;
    m_pPhrase = phrase;
    m_bFull = false;
    m_bReserved = false;

    const char* text = phrase->GetPhrase();
    char lines[PHRASEDISPLAY_MAX_LINES][PHRASEDISPLAY_COLUMNS + 1] = {};
    int count = 1;
    int next = GetSubLine(text, 0, PHRASEDISPLAY_COLUMNS, lines[0]);
    // Text left over after the third line is dropped; FitsBoard tells beforehand whether that
    // would happen.
    while (next > 0 && count < PHRASEDISPLAY_MAX_LINES)
        next = GetSubLine(text, next, PHRASEDISPLAY_COLUMNS, lines[count++]);

    int y = TopLineY(count);
    for (int l = 0; l < count; l++) {
        int n = (int)strlen(lines[l]);
        // Centres the line within the twenty columns: five characters leave 15 * 32 = 480 pixels,
        // half of which puts the first cell at 211 + 240 = 451.
        int x = PHRASEDISPLAY_LEFT + ((PHRASEDISPLAY_COLUMNS - n) * PHRASEDISPLAY_PITCH_X) / 2;
        for (int i = 0; i < n; i++) {
            if (lines[l][i] != ' ')
                AddPhraseLetter(x, y, lines[l][i]);
            // A blank takes up a column but no cell, so the counts and percentages below cover
            // visible characters only.
            x += PHRASEDISPLAY_PITCH_X;
        }
        y += PHRASEDISPLAY_PITCH_Y;
    }
    // Full means that the last column of the last row is taken.
    if (count == 3 && strlen(lines[2]) == PHRASEDISPLAY_COLUMNS)
        m_bFull = true;
    return true;
}

// Only matching cells use up a step: three matches with start 1000 and step 500 are timed at 1000,
// 1500 and 2000. The result counts all matches, including cells that were already displayed.
int CPhraseDisplay::RevealLetter(int code, DWORD start, DWORD step)
{
    if (!m_pPhrase || code == 0)
        return 0;
    int matches = 0;
    DWORD t = start;
    for (int i = 0; i < m_nNumLetters; i++)
        if (m_Letters[i].GetLetter() == code) {
            m_Letters[i].SetDisplayed(t);
            t += step;
            matches++;
        }
    return matches;
}

bool CPhraseDisplay::IsLetterAlreadyRevealed(int code) const
{
    if (!m_pPhrase || code == 0)
        return false;
    for (int i = 0; i < m_nNumLetters; i++)
        if (m_Letters[i].GetLetter() == code && m_Letters[i].IsDisplayed())
            return true;
    return false;
}

// The time moves on before each use, so the first cell starts one step after the current game
// time, not at once as in RevealLetter. Pick is a plain function pointer, so the lambdas passed in
// cannot capture anything.
int CPhraseDisplay::RevealWhere(bool (*pick)(const CPhraseLetter&), DWORD step)
{
    if (!m_pPhrase)
        return 0;
    int started = 0;
    DWORD t = g_dwGameTime;
    for (int i = 0; i < m_nNumLetters; i++)
        if (!m_Letters[i].IsDisplayed() && pick(m_Letters[i])) {
            t += step;
            m_Letters[i].SetDisplayed(t);
            started++;
        }
    return started;
}

int CPhraseDisplay::RevealAllLetters(DWORD step)
{
    return RevealWhere([](const CPhraseLetter&) { return true; }, step);
}

int CPhraseDisplay::RevealNonAlphaLetters(DWORD step)
{
    return RevealWhere([](const CPhraseLetter& cell) { return cell.IsNonAlpha(); }, step);
}

int CPhraseDisplay::GetRandomHiddenLetter() const
{
    if (!m_pPhrase || m_nNumLetters == 0 || GetNumHiddenLetters() == 0)
        return 0;
    // Starts at a random cell and walks round the array at most once, so a hidden letter is found
    // if there is one. The result is 0 when only non-alphabetic cells are still hidden.
    int i = Qor_GetRandom(0, m_nNumLetters - 1);
    for (int k = 0; k < m_nNumLetters; k++, i = (i + 1) % m_nNumLetters)
        if (!m_Letters[i].IsDisplayed() && !m_Letters[i].IsNonAlpha())
            return m_Letters[i].GetLetter();
    return 0;
}

CPhraseLetter* CPhraseDisplay::GetFirstPhraseLetter(char ch)
{
    if (!m_pPhrase)
        return nullptr;
    int code = LU_CharToLetter(ch);
    for (int i = 0; i < m_nNumLetters; i++)
        if (m_Letters[i].GetLetter() == code)
            return &m_Letters[i];
    return nullptr;
}

int CPhraseDisplay::GetNumHiddenLetters() const
{
    int n = 0;
    for (int i = 0; i < m_nNumLetters; i++)
        n += m_Letters[i].IsDisplayed() ? 0 : 1;
    return n;
}

int CPhraseDisplay::GetNumRevealingLetters() const
{
    int n = 0;
    for (int i = 0; i < m_nNumLetters; i++)
        n += m_Letters[i].IsRevealing() ? 1 : 0;
    return n;
}

int CPhraseDisplay::GetNumFlyingLetters() const
{
    int n = 0;
    for (int i = 0; i < m_nNumLetters; i++)
        n += m_Letters[i].IsFlying() ? 1 : 0;
    return n;
}

int CPhraseDisplay::GetPercentRevealed() const
{
    int shown = m_nNumLetters - GetNumHiddenLetters();
    if (m_nNumLetters == 0 || shown == 0)
        return 0;
    if (shown == m_nNumLetters)
        return 100;
    // The fraction is cut off, not rounded: 1 of 3 gives 33 and 59 of 60 gives 98, so 100 means
    // that every cell is shown.
    return (int)((double)shown / (double)m_nNumLetters * 100.0);
}

bool CPhraseDisplay::GiveHint()
{
    if (!m_pPhrase)
        return false;
    int candidates[PHRASEDISPLAY_MAX_CELLS];
    int n = 0;
    // Cells already on their way to being shown are left out, so that a second hint does not spend
    // itself on the same letter.
    for (int i = 0; i < m_nNumLetters; i++)
        if (!m_Letters[i].IsDisplayed() && !m_Letters[i].IsRevealing())
            candidates[n++] = i;
    if (n == 0)
        return false;
    // Consonants first, in random order; a vowel only when nothing else is hidden.
    int winner = -1;
    CQorRandom order;
    order.Init(0, n - 1);
    for (int k = 0; k < n && winner < 0; k++) {
        int c = order.GetUniqueValue(-1, false);
        if (c >= 0 && !LU_IsVowel(m_Letters[candidates[c]].GetLetter()))
            winner = candidates[c];
    }
    // Every draw was a vowel, so any candidate will do.
    if (winner < 0)
        winner = candidates[Qor_GetRandom(0, n - 1)];
    Sounds_GivePhraseHint();
    // Works by letter and not by cell, so every cell holding the chosen letter is revealed, the
    // first 1500 after the current game time and the others 500 apart.
    RevealLetter(m_Letters[winner].GetLetter(), g_dwGameTime + 1500, 500);
    return true;
}

bool CPhraseDisplay::GuessPhrase(const char* text) const
{
    if (!m_pPhrase || !text || !text[0])
        return false;
    char phrase[kGuessMax + 1], guess[kGuessMax + 1];
    Normalise(m_pPhrase->GetPhrase(), phrase);
    Normalise(text, guess);
    if (strcasecmp(phrase, guess) == 0)
        return true;
    // One typo is forgiven on long phrases.
    if ((int)strlen(phrase) > PHRASEDISPLAY_COLUMNS) {
        int distance = Utils_LevenshteinDistance(guess, phrase);
        // One inserted, missing or wrong character passes. Testing for the two values, not for "at
        // most 1", keeps a negative result from counting as a match.
        return distance == 0 || distance == 1;
    }
    return false;
}

void CPhraseDisplay::RatePhrase(int rating)
{
    if (m_pPhrase)
        m_pPhrase->SetRating(rating);
}

int CPhraseDisplay::FlyInPhraseLetters(DWORD start, DWORD step)
{
    if (!m_pPhrase || m_nNumLetters == 0)
        return 0;
    CQorRandom order;
    order.Init(0, m_nNumLetters - 1);
    for (int k = 0; k < m_nNumLetters; k++) {
        int i = order.GetUniqueValue(k, false);
        // The launch time follows k while the cell is drawn at random, so the starts are evenly
        // spaced in shuffled order. With ten cells and a step of 50 the last flight starts 450
        // after the first and ends at start + 1450.
        DWORD t = start + (DWORD)k * step;
        m_Letters[i].SetFlyIn(t, t + 1000);
    }
    return m_nNumLetters;
}

int CPhraseDisplay::FlyOutPhraseLetters(DWORD start, DWORD step)
{
    if (!m_pPhrase || m_nNumLetters == 0)
        return 0;
    // Kept aside because emptying the board resets m_nNumLetters before the return.
    int count = m_nNumLetters;
    CQorRandom order;
    order.Init(0, count - 1);
    for (int k = 0; k < count; k++) {
        int i = order.GetUniqueValue(k, false);
        DWORD t = start + (DWORD)k * step;
        m_Letters[i].SetFlyOut(t, t + 1000);
    }
    // The board is empty at once; the old sprites fly away and remove themselves.
    RemoveLettersButNotSprites();
    return count;
}

void CPhraseDisplay::Erase()
{
    CImage* background = CSkinItem::GetDestScreenImage();
    tagRECT rect = kEraseRect;
    if (background)
        Utils_ScreenImageToPagesBlit(background, &rect);
}

void CPhraseDisplay::Draw()
{
    int lines = 0;
    if (m_pPhrase) {
        lines = GetNumLinesInPhrase();
        lines = lines < 1 ? 1 : (lines > 3 ? 3 : lines);
    }
    Erase();
    // While any cell is flying the area stays bare, without bars or text, so Draw has to be called
    // again once the flights are over.
    if (GetNumFlyingLetters() > 0)
        return;
    if (g_Kez.GetFixedMgr())
        for (int l = 0; l < lines; l++)
            g_Kez.GetFixedMgr()->AddTile(PHRASEDISPLAY_BARS_X, BarY(lines, l), "GAME_PHRASEBOX_BARS", 1, 0);
    DrawCategoryAndCredit();
}

void CPhraseDisplay::DrawCategoryAndCredit()
{
    // The bar tiles that Draw added go out before the text is painted.
    if (g_Kez.GetFixedMgr())
        g_Kez.DrawFixedObjects();
    char categoryLabel[81], submitLabel[81];
    QorInfoLoadString("QIS_CATEGORY_LABEL", categoryLabel, sizeof(categoryLabel), "");
    QorInfoLoadString("QIS_SUBMIT_LABEL", submitLabel, sizeof(submitLabel), "");
    bool creating = Shell_GetCurStateID() == STATEID_CREATEPHRASE;

    char line[256] = "";
    // A phrase on the board takes precedence over the category being typed. With neither, the line
    // stays empty and nothing is drawn for it.
    if (m_pPhrase)
        snprintf(line, sizeof(line), "%s %s", categoryLabel, m_pPhrase->GetCategory());
    else if (creating)
        snprintf(line, sizeof(line), "%s %s", categoryLabel, g_sCategory);
    for (char* p = line; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    // The capitals stand from the top of the band: the font's line box is taller than the band, and
    // centring the line box put the tops of the letters above the window.
    QorFontInfo_struct font = { "Primary", 0, 1400, 0x0FFFFFFF, 255, 1, 1, 0x222222, 128, QORTEXT_TOP };
    if (line[0])
        DrawLine(line, kCategoryRect, font);

    font.m_nSizeY = 1000;
    font.m_uFlags = QORTEXT_LINE_BOXES | QORTEXT_NO_WRAP;
    const int creditWidth = (int)(kCreditRect.right - kCreditRect.left);
    // Unlike the category, the typed credit is also used when there is a phrase on the board that
    // has no credit of its own.
    if (m_pPhrase && m_pPhrase->ExistCredit()) {
        snprintf(line, sizeof(line), "%s %s", submitLabel, m_pPhrase->GetCredit());
        // Fitted with the same font and height that DrawLine uses next; a change to one without
        // the other would make the measured width wrong.
        FitOneLine(line, sizeof(line), font.m_szName, font.m_nSizeY, creditWidth);
        DrawLine(line, kCreditRect, font);
    } else if (creating && g_sCredit[0]) {
        snprintf(line, sizeof(line), "%s %s", submitLabel, g_sCredit);
        FitOneLine(line, sizeof(line), font.m_szName, font.m_nSizeY, creditWidth);
        // The typed credit gets a lighter and fainter shadow than a phrase's own.
        font.m_dwShadowColour = 0x777777;
        font.m_nShadowAlpha = 100;
        DrawLine(line, kCreditRect, font);
    }
}

unsigned char* CPhraseDisplay::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    // Without a phrase the id can never be found again, so such a block never loads.
    unsigned char* p = Put32(out, m_pPhrase ? m_pPhrase->GetID() : PHRASE_NO_ID);
    p = Put32(p, (uint32_t)m_nNumLetters);
    p = Put32(p, m_bFull ? 1 : 0);
    p = Put32(p, m_bReserved ? 1 : 0);
    // All 60 cells are written, used or not, so the block has the same size for any phrase and
    // Load can read it without knowing the count.
    for (const CPhraseLetter& cell : m_Letters)
        p = cell.Save(p);
    return p;
}

// Reads the fields in the order Save writes them and returns the position after the block, or null
// when it is refused. The board's own fields are set only after every cell has loaded. A bad count
// or unknown phrase leaves the board as it was, while a failing cell empties it.
unsigned char* CPhraseDisplay::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    uint32_t id, count, full, reserved;
    unsigned char* p = Get32(in, &id);
    p = Get32(p, &count);
    p = Get32(p, &full);
    p = Get32(p, &reserved);
    // The count is unsigned here, so a negative number in the block reads as a huge one and is
    // refused too.
    if (count > PHRASEDISPLAY_MAX_CELLS) {
        fprintf(stderr, "phrase board: saved cell count %u is above %d\n", count, PHRASEDISPLAY_MAX_CELLS);
        return nullptr;
    }
    // The phrase is looked up before any cell makes its sprite, so a refused block leaves none.
    CPhrase* phrase = (g_bPhrasePack ? g_PhrasePackMgr : g_PhraseMgr).GetPhraseFromID(id);
    if (!phrase) {
        fprintf(stderr, "phrase board: the saved phrase %u is not in the library\n", id);
        return nullptr;
    }
    for (CPhraseLetter& cell : m_Letters) {
        p = cell.Load(p);
        if (!p) {
            // Removes the sprites of the cells loaded before the one that failed.
            Term();
            return nullptr;
        }
    }
    m_nNumLetters = (int)count;
    m_bFull = full != 0;
    m_bReserved = reserved != 0;
    m_pPhrase = phrase;
    return p;
}
// Four words of 4 bytes and 60 cells of 20 make 1216. A change to the cell's block or to the
// number of cells stops the build here, before it can shift the layout of saved games.
static_assert(PHRASEDISPLAY_SAVE_SIZE == 1216, "the phrase board's saved block");
