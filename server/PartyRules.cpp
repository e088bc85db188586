// The party game server's referee; see PartyRules.h.
#include "PartyRules.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "ServerRandom.h"
#include "core/puzzle/ScoreRules.h"

namespace lexserver {

namespace {

// A seat's own numbering of its words in a round, and its total points, stay within these: a person
// makes a few hundred words a round at most.
const int kMaxWords = 100000;
// Shuffles between two words: each spins the grid for seconds.
const int kMaxShufflesPerWord = 64;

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

const int kWordChars = PartyMsg_Update_struct::WORD_CHARS;
const int kMaxLetters = PartyMsg_Update_struct::MAX_LETTERS;

// The update's word, as the seat's game names it: at most 13 characters, capitals.
void UpdateWord(const PartyMsg_Update_struct& u, char out[kWordChars + 1])
{
    int n = 0;
    for (; n < kWordChars && u.sCurWord[n]; ++n)
        out[n] = (char)toupper((unsigned char)u.sCurWord[n]);
    out[n] = 0;
}

// The seat's round as the server counts it, into an update: its best word and figures, every letter
// of the phrase the credited words have revealed, and its statistics (the session's score with the
// round's points so far).
void PutRoundFigures(PartyMsg_Update_struct* out, const std::string& phrase, uint32_t revealed,
    const PartyRoundFigures& f, const PartySeatStats* stats)
{
    memset(out->sBestWord, 0, sizeof(out->sBestWord));
    memcpy(out->sBestWord, f.bestWord, strnlen(f.bestWord, kWordChars));
    out->nBestWordPoints = f.bestWordPoints;
    out->nPhraseLetters = f.phraseLetters;
    out->nWords = f.words;
    out->nPoints = f.points;
    uint32_t phraseMask = LetterMask(phrase.c_str(), phrase.size());
    memset(out->sShownLetters, 0, sizeof(out->sShownLetters));
    out->nNumShownLetters = 0;
    for (int l = 0; l < 26; ++l)
        if (revealed & phraseMask & (1u << l))
            out->sShownLetters[out->nNumShownLetters++] = (char)('A' + l);
    if (stats) {
        out->GameStats = stats->session;
        out->GameStats.SetScore(CNetPlayerStats::Sum(stats->session.GetScore(), (int64_t)f.points));
        out->LifeStats = stats->life;
    }
}

// The update the other seats are sent of a credited word: the seat's phrase and word, and otherwise
// the server's own figures and statistics: nothing the seat's board claims of them is copied.
std::string CheckedUpdate(const PartyMsg_Update_struct& u, const std::string& phrase, const char* word, int wordPoints,
    const char* reveals, int numReveals, uint32_t revealed, const PartyRoundFigures& f, const PartySeatStats* stats)
{
    PartyMsg_Update_struct out;
    out.Clear();
    out.nPhraseID = u.nPhraseID;
    // Words go in lower case, as the boards keep them.
    for (int i = 0; i < kWordChars && word[i]; ++i)
        out.sCurWord[i] = (char)tolower((unsigned char)word[i]);
    out.nCurWordPoints = wordPoints;
    uint32_t phraseMask = LetterMask(phrase.c_str(), phrase.size());
    for (int i = 0; i < numReveals; ++i) {
        bool inPhrase = (LetterMask(reveals + i, 1) & phraseMask) != 0;
        if (inPhrase && out.nNumRevealedLetters < kMaxLetters)
            out.sRevealedLetters[out.nNumRevealedLetters++] = (char)tolower((unsigned char)reveals[i]);
        // The first letter is tried whether or not the phrase holds it; a vowel only when it does not.
        if ((i == 0 || !inPhrase) && out.nNumTriedLetters < kMaxLetters)
            out.sTriedLetters[out.nNumTriedLetters++] = (char)tolower((unsigned char)reveals[i]);
    }
    out.nRound = u.nRound;
    PutRoundFigures(&out, phrase, revealed, f, stats);
    unsigned char wire[PartyMsg_Update_struct::WIRE_SIZE];
    out.Pack(wire);
    return std::string((const char*)wire, sizeof(wire));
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

uint64_t PartyDeal(PartyRoundFigures* f, const std::string& phrase, bool fresh)
{
    if (!fresh) {
        f->offerOut = true;
        // An offer stays until the board plays it: a board that asks again (its link dropped twice)
        // still plays the grid it started over on, and no number of asks shows another grid.
        if (f->offeredDeal != f->grid.GetDeal())
            return f->offeredDeal;
        // A board with no word on its grid starts over on that very grid; a fresh one more only
        // within the bound.
        if (f->reportedWords == 0 || f->redeals >= kPartyMaxRedeals)
            return f->offeredDeal;
        f->redeals++;
    }
    uint64_t seed = 0;
    if (!ServerRandom64(&seed))
        seed = (uint64_t)f->offeredDeal * 0x9E3779B97F4A7C15ull + 1; // the kernel failed: still a new deal
    f->offeredDeal = seed;
    if (fresh)
        f->grid.Deal(seed, phrase.c_str());
    return seed;
}

namespace {

// Where an update's word stands among the seat's words: PARTY_UPDATE_REPEATED for its last update
// sent again, PARTY_UPDATE_REFUSED for a word out of order, else 0 with *restart telling whether it is
// the first word of a board that started over. A board offered the deal it plays (no word yet, or past
// the bound on fresh grids) starts over on that same deal: its first word there is numbered 1 again.
// The board's last update sent again (the game resends it for a mate who joins) is none.
int PlaceWord(const PartyRoundFigures& f, int count, int claimedTotal, const PartyWordPath& path, bool* restart)
{
    const PartyWordPath& was = f.reportedPath;
    bool again = count == f.reportedWords && claimedTotal == f.reportedPoints && path.deal == was.deal
        && path.shuffles == was.shuffles && path.count == was.count && memcmp(path.col, was.col, sizeof(path.col)) == 0
        && memcmp(path.row, was.row, sizeof(path.row)) == 0;
    *restart = path.deal != f.grid.GetDeal()
        || (f.offerOut && count == 1 && f.reportedWords > 0 && !again && path.deal == f.offeredDeal);
    if (*restart && (path.deal != f.offeredDeal || count != 1))
        return PARTY_UPDATE_REFUSED;
    if (!*restart && count == f.reportedWords)
        return PARTY_UPDATE_REPEATED;
    int shuffles = *restart ? 0 : f.grid.GetShuffles();
    if (count != (*restart ? 1 : f.reportedWords + 1) || path.shuffles < shuffles
        || path.shuffles - shuffles > kMaxShufflesPerWord)
        return PARTY_UPDATE_REFUSED;
    return 0;
}

// A word as the seat's grid holds it: the path played on the grid the seat plays (a fresh one of the
// deal for a board that started over, shuffled as the path says) into *grid, its letters, its score
// and what it reveals. False when the path spells no word there.
struct PlayedWord {
    CGridModel grid;
    char text[CGridModel::MAX_WORD_TEXT];
    WordScore_struct score;
    char reveals[1 + CGridModel::MAX_WORD_CELLS];
    int numReveals = 0;
};
bool PlayWord(const PartyRoundFigures& f, const std::string& phrase, const PartyWordPath& path, bool restart,
    PlayedWord* w)
{
    int cols[PartyWordPath::MAX_CELLS], rows[PartyWordPath::MAX_CELLS];
    for (int i = 0; i < path.count; ++i) {
        cols[i] = path.col[i];
        rows[i] = path.row[i];
    }
    w->grid = f.grid;
    if (restart)
        w->grid.Deal(path.deal, phrase.c_str());
    while (w->grid.GetShuffles() < path.shuffles)
        w->grid.Shuffle();
    if (!w->grid.WordOf(cols, rows, path.count, w->text))
        return false;
    w->grid.TakeWord(cols, rows, path.count, &w->score, w->reveals, &w->numReveals);
    return true;
}

// A credited word's figures added to the seat's round, and the phrase letters it newly revealed to
// *revealed (when given); what it revealed that is new.
uint32_t CreditWord(PartyRoundFigures* f, const PlayedWord& w, const std::string& phrase, uint32_t* revealed)
{
    f->words++;
    f->points += w.score.nTotal;
    if (w.score.nTotal >= f->bestWordPoints) {
        f->bestWordPoints = w.score.nTotal;
        memset(f->bestWord, 0, sizeof(f->bestWord));
        for (int i = 0; i < kWordChars && w.text[i]; ++i)
            f->bestWord[i] = (char)tolower((unsigned char)w.text[i]);
    }
    uint32_t phraseMask = LetterMask(phrase.c_str(), phrase.size());
    uint32_t fresh = LetterMask(w.reveals, (size_t)w.numReveals) & phraseMask & ~(revealed ? *revealed : 0);
    for (int l = 0; l < 26; ++l)
        f->phraseLetters += (fresh >> l) & 1;
    if (revealed)
        *revealed |= fresh;
    return fresh;
}

} // namespace

int PartyTakeUpdate(const CPartyWords* words, const std::string& phrase, const unsigned char* in, int length,
    int64_t nowMs, int minWordMs, PartyRoundFigures* f, uint32_t* revealed, std::string* checked,
    const PartySeatStats* stats)
{
    if (!in || length < PartyMsg_Update_struct::WIRE_SIZE)
        return PARTY_UPDATE_REFUSED;
    // Every refusal after the update's size is counted against the seat.
    auto refuse = [f]() {
        f->refusedWords++;
        return PARTY_UPDATE_REFUSED;
    };
    PartyMsg_Update_struct u;
    u.Unpack(in);
    // Every number the seat sends is held to its range before any sum is made of it.
    int count = u.nWords;
    int claimedTotal = u.nPoints;
    int claimedPoints = u.nCurWordPoints;
    PartyWordPath path;
    if (count < 0 || count > kMaxWords || claimedTotal < 0 || claimedPoints < 0
        || !PartyMsg_Update_struct::UnpackPath(in, length, &path))
        return refuse();
    bool restart = false;
    int place = PlaceWord(*f, count, claimedTotal, path, &restart);
    if (place == PARTY_UPDATE_REPEATED)
        return place;
    PlayedWord w;
    if (place == PARTY_UPDATE_REFUSED || !PlayWord(*f, phrase, path, restart, &w))
        return refuse();
    int gained = claimedTotal - (restart ? 0 : f->reportedPoints);
    char named[kWordChars + 1];
    UpdateWord(u, named);
    int node = words && words->Index() ? words->Find(w.text) : -1;
    bool honest = node >= 0 && words->Index()->IsWord(node) && strncmp(named, w.text, kWordChars) == 0
        && claimedPoints == w.score.nPoints && gained == w.score.nTotal
        && w.score.nTotal <= INT_MAX - (restart ? 0 : f->points);
    // A forged update changes nothing the server holds.
    if (!honest)
        return refuse();
    // A true word changed the seat's grid as it did the board, counted or not. A board that started
    // over counts its round from nothing again, and so does the server: what the grid it left earned
    // goes with it.
    bool paced = nowMs - f->lastWordMs >= minWordMs;
    if (restart) {
        f->points = f->words = f->phraseLetters = f->bestWordPoints = 0;
        memset(f->bestWord, 0, sizeof(f->bestWord));
        f->offerOut = false;
    }
    f->grid = w.grid;
    f->lastWordMs = nowMs;
    f->reportedWords = count;
    f->reportedPoints = claimedTotal;
    f->reportedPath = path;
    if (!paced)
        return refuse();
    uint32_t fresh = CreditWord(f, w, phrase, revealed);
    if (checked)
        *checked = CheckedUpdate(u, phrase, w.text, w.score.nPoints, w.reveals, w.numReveals,
            revealed ? *revealed : fresh, *f, stats);
    return PARTY_UPDATE_CREDITED;
}

std::string PartyStateUpdate(const std::string& lastUpdate, int phraseId, int round, const std::string& phrase,
    uint32_t revealed, const PartyRoundFigures& f, const PartySeatStats* stats)
{
    PartyMsg_Update_struct out;
    out.Clear();
    PartyGameMessage last;
    if (!lastUpdate.empty()
        && PartyWire_ReadGameMessage((const unsigned char*)lastUpdate.data(), (int)lastUpdate.size(), &last)
        && last.nType == PARTYGAMEMSG_UPDATE && last.nLength >= PartyMsg_Update_struct::WIRE_SIZE)
        out.Unpack(last.pData);
    out.nPhraseID = phraseId;
    out.nRound = round;
    PutRoundFigures(&out, phrase, revealed, f, stats);
    unsigned char wire[PartyMsg_Update_struct::WIRE_SIZE];
    out.Pack(wire);
    unsigned char message[PARTY_GAME_ENVELOPE_SIZE + PartyMsg_Update_struct::WIRE_SIZE];
    int n = PartyWire_WriteGameMessage(message, PARTYGAMEMSG_UPDATE, wire, (int)sizeof(wire));
    return std::string((const char*)message, (size_t)n);
}

bool PartyPhraseShown(const std::string& phrase, uint32_t revealed)
{
    uint32_t need = LetterMask(phrase.c_str(), phrase.size());
    return (revealed & need) == need;
}

} // namespace lexserver
