// The per-frame behaviours of the letter grid's sprites: tiles that spin and flip to new letters,
// the chain's connectors, the hover highlight, the power-up badges, the finder that selects a found
// best word, and the big-word awards with their bonus points. The shell registers each under its
// name; every one returns 1.
#pragma once

class CDynamic;

// Sprite ids of the logics' own sprites.
enum { SPRITEID_HIGHLIGHT = 305, SPRITEID_FINDER = 307, SPRITEID_BIGWORDAWARD = 5101 };

// The award logics' words in the logic record: the word length and the player's display slot are
// set by whoever creates the award.
enum {
    AWARDLOGIC_USER_LENGTH = 0,
    AWARDLOGIC_USER_SLOT = 1,
    AWARDLOGIC_USER_FIRSTFRAME = 2,
    AWARDLOGIC_USER_LASTFRAME = 3,
    AWARDLOGIC_USER_START = 4,
    AWARDLOGIC_USER_END = 5,
    AWARDLOGIC_USER_STARTX = 6,
    AWARDLOGIC_USER_STARTY = 7,
    AWARDLOGIC_USER_SOUNDPLAYED = 8,
};

// "LetterGridItemLogic": a grid tile at rest, selected, spinning at the start of a level, or
// flipping to a new letter after a word.
int LetterGridItemLogic(CDynamic* object);
// "LetterConnectorLogic": a chain connector or the first-letter marker, animated.
int LetterConnectorLogic(CDynamic* object);
// "LetterHighlightLogic": shows the highlighted picture of the tile under the pointer.
int LetterHighlightLogic(CDynamic* object);
// "LetterPowerupLogic": a power-up badge that waits for its tile to land, blinks in, and leaves
// with its tile when the tile moves.
int LetterPowerupLogic(CDynamic* object);
// "LetterFinderLogic": presses the tiles of the found best word one by one.
int LetterFinderLogic(CDynamic* object);
// "LetterAwardLogic": the big-word award, which flies to the score and adds its bonus.
int LetterAwardLogic(CDynamic* object);
// "LetterPartyAwardLogic": the party's big-word award beside a player's panel; no points.
int LetterPartyAwardLogic(CDynamic* object);
