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
