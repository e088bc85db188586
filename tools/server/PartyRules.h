// The party game server's own count of a round: which words of a player's updates it credits, and
// when a board may end the round. The server never sees a player's grid, so a word is credited
// only when its points are what its letters and at most one power-up per cell can give, and its
// phrase letters what one word can reveal; everything else an update claims is the player's word.
#pragma once
#include <cstdint>
#include <string>

namespace lexserver {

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
    uint32_t shownLetters = 0; // letters A..Z (bits 0..25) the last update showed on the board
    int refusedWords = 0;
};

// The 200-byte update body (after its 4-byte envelope) for the round's phrase. Takes a new word into
// the figures when the server can vouch for it; false when the update carried a word it refused.
bool PartyTakeUpdate(const std::string& phrase, const unsigned char* update, PartyRoundFigures* f);

// Whether the letters a board showed cover every letter of the phrase.
bool PartyPhraseShown(const std::string& phrase, uint32_t shownLetters);

// Whether a word (as an update carries it, at most 13 characters) can have scored `cellPoints` on its
// own and `total` with the x2, x3 and x4 cells of its chain, at most one power-up per cell.
bool PartyWordPointsAllowed(const char* word, int cellPoints, int64_t total);

} // namespace lexserver
