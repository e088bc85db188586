// The party game server's referee: it deals each seat's grid, replays the seat's words on its own
// copy of that grid (GridModel.h, the game's own grid rules) and credits a word only when the seat's
// path spells it there, the dictionary holds it, it came at a person's pace, and the update's counts
// agree with the server's own score of it. The round's shown letters are the ones the credited words
// revealed, never what a board says it shows; what the other seats are sent of a word is the
// server's own count.
#pragma once
#include <cstdint>
#include <string>

#include "core/party/PartyWire.h"
#include "core/puzzle/GridModel.h"
#include "core/word/QorWordMgr.h"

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

// The fresh grids one seat may be offered in a round to start over on, past its first deal: a board
// that lost its round (its link dropped, its window was away) starts over at most this often.
const int kPartyMaxRedeals = 3;

// The statistics a seat's mates are sent with each of its credited words, the server's own and never
// the ones the seat's board sent: its session in its game before the round in play (the credited
// points of its rounds, the medals the standings named it for, its rounds) and its lifetime record
// as the seat joined, which the boards add the session to.
struct PartySeatStats {
    CNetPlayerStats session;
    CNetPlayerStats life;
};

// What the server holds of one seat in the round in play: the grid the seat plays on, as the
// seat's own words have changed it, and what it credits the seat with.
struct PartyRoundFigures {
    CGridModel grid; // dealt from the seed the seat was sent, then each word and shuffle replayed
    uint64_t offeredDeal = 0; // the last seed sent: a board that starts over plays a grid of it
    int redeals = 0; // fresh deals offered in the round past the first
    // The board has asked for the state since it last started over: a first word on the deal it
    // was offered is then a start over, even when the offer is the deal of the grid in play.
    bool offerOut = false;
    int64_t lastWordMs = INT64_MIN / 2; // when the seat's last word came
    int bestWordPoints = 0;
    char bestWord[PartyMsg_Update_struct::WORD_BYTES] = {};
    int points = 0;
    int phraseLetters = 0;
    int words = 0;
    // The counts of the seat's last update (its own numbering of its words, and its own total), to
    // tell a new word from a repeated update.
    int reportedWords = 0;
    int reportedPoints = 0;
    PartyWordPath reportedPath; // and the path of its last word
    int refusedWords = 0;
};

// The seed a seat is sent. `fresh`: the round's first deal for the seat, drawn afresh, which its grid
// is dealt from. Else the deal a board that starts the round over may play: the one offered before
// while the board has not started on it, however often it is asked for; the seat's own grid's while
// it has made no word there, or once it has had kPartyMaxRedeals fresh ones; otherwise one drawn
// afresh. A board that starts over starts the seat's round figures over too (PartyTakeUpdate), as
// its own count does, so a new grid earns nothing the kept board would not have; and one that
// starts over on the very deal it plays (past the bound) gains nothing at all, so that is never
// bounded.
uint64_t PartyDeal(PartyRoundFigures* f, const std::string& phrase, bool fresh);

enum PartyUpdateVerdict {
    PARTY_UPDATE_CREDITED, // a new word the server checked: *checked holds what the others are sent
    PARTY_UPDATE_REPEATED, // the seat's last update again: nothing new
    PARTY_UPDATE_REFUSED, // nothing of it counts, and nothing of it goes to anyone
};

// One update from a seat for the round's phrase: the 200-byte update and the path after it
// (`length` bytes in all, PartyMsg_Update_struct of PartyWire.h). The word is the one the path
// spells on the seat's grid, which must be the word the update names and a word of the dictionary; its points are the score
// rules' for those letters and the power-ups that grid holds on them, and what it reveals are its
// first letter and the vowels of the vowel power-ups it used; the update's own counts of any of these
// only have to agree. The first word of a board that started over on the deal it was offered (a
// word numbered 1 on that deal after the board asked for the state, whether or not the offer was the
// deal in play) is taken on a fresh grid of that deal, and the seat's figures for the round are then
// that board's alone. A forged update changes nothing; a true word that came sooner than minWordMs
// after the last one counts for nothing but changes the grid as it changed the board. The phrase letters the word newly revealed go into
// *revealed (A..Z as bits 0..25). Without a dictionary no word is credited. The statistics of
// *checked are `stats` (none when it is null), the session's score with the round's points so far.
int PartyTakeUpdate(const CPartyWords* words, const std::string& phrase, const unsigned char* update, int length,
    int64_t nowMs, int minWordMs, PartyRoundFigures* f, uint32_t* revealed, std::string* checked,
    const PartySeatStats* stats = nullptr);

// The update a seat's mates are sent of it as the round now stands, for a board that comes into the
// round (a join, a state request) or is sent the seat's last update again: the word of `lastUpdate`
// (the game message of the seat's last credited word; empty: none yet), the seat's figures in `f`,
// the phrase's letters in `revealed` (every seat's credited words') and `stats`; the game message,
// envelope included.
std::string PartyStateUpdate(const std::string& lastUpdate, int phraseId, int round, const std::string& phrase,
    uint32_t revealed, const PartyRoundFigures& f, const PartySeatStats* stats);

// Whether the revealed letters cover every letter of the phrase.
bool PartyPhraseShown(const std::string& phrase, uint32_t revealed);

} // namespace lexserver
