// The party game server's own count of a round: which words of a player's updates it credits, and
// when a board may end the round. The server never sees a player's grid, so a word is credited
// only when it is in the game's dictionary, a grid's cells can spell it, its points are what its
// letters and at most one power-up per cell can give, and its phrase letters what one word can
// reveal. The round's shown letters are the ones the credited words revealed, never what a board
// says it shows.
#pragma once
#include <cstdint>
#include <string>

#include "lib/word/QorWordMgr.h"

namespace lexserver {

// The dictionary the server checks words in: the game's word tree with the word-list edits this
// server hands out applied the way the games apply them (the extra words added, then the removed
// ones taken out). Filled before the server starts; only read afterwards.
class CPartyWords {
public:
    // Reads the word tree file; false (with the reason on standard error) when it holds no words.
    bool Init(const std::string& treeFile);
    bool AddWord(const char* word) { return m_Words.AddWord(word); }
    bool RemoveWord(const char* word) { return m_Words.RemoveWord(word); }
    // Makes the lookup index after the edits, so that lookups only read.
    bool Seal();
    int NumWords() { return m_Words.GetTotalWords(nullptr); }
    // The letter node a text of capitals leads to, or -1; and the index below it.
    int Find(const char* upper) const;
    const CQorWordIndex* Index() const { return m_pIndex; }

private:
    CQorWordMgr m_Words;
    const CQorWordIndex* m_pIndex = nullptr;
};

// What the server credits one player with in the round in play.
struct PartyRoundFigures {
    int bestWordPoints = 0;
    int points = 0;
    int phraseLetters = 0;
    int words = 0;
    // The counts of the player's last update, to tell a new word from a repeated update.
    int reportedWords = 0;
    int64_t reportedPoints = 0;
    int64_t reportedPhraseLetters = 0;
    int refusedWords = 0;
    // Vowels the last credited word's cells may still have revealed. A vowel cell's reveal is sent
    // under the cell's own letter, so the vowel itself shows only in the board's shown letters.
    int vowelsLeft = 0;
};

// The 200-byte update body (after its 4-byte envelope) for the round's phrase. Takes a new word into
// the figures when the server can vouch for it, and the phrase letters that word revealed into
// *revealed (letters A..Z as bits 0..25); false when the update carried a word it refused. Without
// a dictionary no word is credited.
bool PartyTakeUpdate(const CPartyWords* words, const std::string& phrase, const unsigned char* update,
    PartyRoundFigures* f, uint32_t* revealed);

// Whether the revealed letters cover every letter of the phrase.
bool PartyPhraseShown(const std::string& phrase, uint32_t revealed);

// Whether a word (as an update carries it, at most 13 characters, longer words cut there) is a word
// of the dictionary that a grid's cells can spell (at most 12 cells, "QU" one cell) and that can have
// scored `cellPoints` on its own and `total` with the multiplier power-ups of its chain, at most one
// power-up per cell (the scoring rules' own multipliers).
bool PartyWordAllowed(const CPartyWords* words, const char* word, int cellPoints, int64_t total);

} // namespace lexserver
