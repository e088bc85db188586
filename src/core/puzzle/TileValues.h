// What a tile is, as plain figures that need nothing else: the letter code every part of the game
// uses, the points of each letter and the ids of the power-ups a tile may carry. The scoring rules
// and the grid's rules count from these alone, so the game and the party game server, which share
// those rules, read the same figures.
#pragma once

// The letter code: 0 blank, 1..26 for A..Z, 32..41 the punctuation a phrase may show.
enum {
    LETTER_NONE = 0,
    LETTER_A = 1,
    LETTER_Q = 17, // its tile spells "QU"
    LETTER_Z = 26,
    LETTER_FIRST_NONALPHA = 32,
    LETTER_LAST_NONALPHA = 41,
};

constexpr bool LU_IsLetter(int code)
{
    return code >= LETTER_A && code <= LETTER_Z;
}

// A letter's code from its character in either case; LETTER_NONE for anything else.
constexpr int LU_AlphaToLetter(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + LETTER_A : ch >= 'a' && ch <= 'z' ? ch - 'a' + LETTER_A : LETTER_NONE;
}

enum {
    POWERUP_NONE = 0,
    POWERUP_VOWEL_A = 1, // the vowel power-ups run from A to Y: A E I O U Y
    POWERUP_VOWEL_Y = 6,
    POWERUP_MULTI2 = 7,
    POWERUP_MULTI3 = 8,
    POWERUP_MULTI4 = 9,
    POWERUP_TURNS1 = 10,
    POWERUP_TURNS2 = 11,
    POWERUP_TURNS3 = 12,
    POWERUP_TOKEN = 13,
    POWERUP_COUNT = 16,
};

// Points in word scoring, by letter code (1..26 for A..Z; entry 0 unused).
inline constexpr int kLetterPoints[27] = { 0, 1, 3, 3, 2, 1, 4, 2, 4, 1, 7, 5, 1, 2, 1, 1, 3, 8, 1, 1, 1, 2, 4,
    4, 9, 5, 9 };

// A character's points: A..Z in either case, 0 for anything else.
constexpr int TileValues_CharPoints(char ch)
{
    return kLetterPoints[LU_AlphaToLetter(ch)];
}

constexpr bool TileValues_IsVowelPowerup(int id)
{
    return id >= POWERUP_VOWEL_A && id <= POWERUP_VOWEL_Y;
}
