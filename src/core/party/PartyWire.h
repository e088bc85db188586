// The party game's word update on the wire, laid out once for both ends: the game packs and unpacks
// it (NetPlayer), and the party game server reads what a seat sends and writes the checked update it
// relays. The update (game message 1001) is 200 bytes of little-endian fields; after them a seat's
// own update carries the word's path on its grid (the deal the grid was made from, the shuffles
// since, and the word's cells), which the server checks and never relays. A reader takes the first
// 200 bytes of any longer update, so a record that grows at its end still reads as before.
//
// Nothing of the game is included: the server compiles this too.
#pragma once
#include <cstdint>

namespace PartyWire {

enum {
    // The update's fields: byte offsets, and the sizes of the texts.
    UPDATE_PHRASE_ID = 0,
    UPDATE_WORD = 4, // the word just made, at most 13 characters, zero-filled
    UPDATE_WORD_POINTS = 20, // its letters' points
    UPDATE_REVEALED = 24, // the phrase letters it revealed
    UPDATE_REVEALED_COUNT = 32,
    UPDATE_TRIED = 36, // the letters it tried that the phrase lacks or already showed
    UPDATE_TRIED_COUNT = 44,
    UPDATE_BEST_WORD = 48,
    UPDATE_BEST_POINTS = 64,
    UPDATE_PHRASE_LETTERS = 68, // the round's totals so far
    UPDATE_WORDS = 72,
    UPDATE_POINTS = 76,
    UPDATE_SHOWN = 80, // the letters the sender's board shows
    UPDATE_SHOWN_COUNT = 112,
    UPDATE_ROUND = 116, // the round's own number, as its deal gave it
    UPDATE_GAME_STATS = 120, // the session's statistics, 36 bytes
    UPDATE_LIFE_STATS = 160, // the lifetime statistics, 36 bytes
    UPDATE_SIZE = 200,
    UPDATE_WORD_BYTES = 16,
    UPDATE_WORD_CHARS = 13,
    UPDATE_LETTERS_BYTES = 8,
    UPDATE_MAX_LETTERS = 8,
    UPDATE_SHOWN_BYTES = 32,
    UPDATE_MAX_SHOWN = 26,

    // The path after a seat's own update.
    PATH_DEAL = 200, // 8 bytes: the deal (seed) the server gave the grid
    PATH_SHUFFLES = 208, // the grid's shuffles since that deal
    PATH_COUNT = 212, // one byte: the word's cells
    PATH_CELLS = 213, // two bytes a cell, its column then its row, in the chain's order
    PATH_MAX_CELLS = 12,
    UPDATE_WITH_PATH_SIZE = PATH_CELLS + 2 * PATH_MAX_CELLS,
};

inline void PutInt(unsigned char* p, int v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (unsigned char)u;
    p[1] = (unsigned char)(u >> 8);
    p[2] = (unsigned char)(u >> 16);
    p[3] = (unsigned char)(u >> 24);
}

inline int GetInt(const unsigned char* p)
{
    return (int)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

inline void PutInt64(unsigned char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

inline uint64_t GetInt64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// A word's path on the grid it was made on.
struct Path {
    uint64_t deal = 0;
    int shuffles = 0;
    int count = 0;
    unsigned char col[PATH_MAX_CELLS] = {};
    unsigned char row[PATH_MAX_CELLS] = {};
};

// Writes the path after the update's 200 bytes; out holds UPDATE_WITH_PATH_SIZE bytes.
inline void PutPath(unsigned char* out, const Path& path)
{
    int count = path.count < 0 ? 0 : path.count > PATH_MAX_CELLS ? PATH_MAX_CELLS : path.count;
    PutInt64(out + PATH_DEAL, path.deal);
    PutInt(out + PATH_SHUFFLES, path.shuffles);
    out[PATH_COUNT] = (unsigned char)count;
    for (int i = 0; i < PATH_MAX_CELLS; ++i) {
        out[PATH_CELLS + 2 * i] = i < count ? path.col[i] : 0;
        out[PATH_CELLS + 2 * i + 1] = i < count ? path.row[i] : 0;
    }
}

// Reads the path of an update of `length` bytes; false when it has none or its count is out of range.
inline bool GetPath(const unsigned char* in, int length, Path* path)
{
    if (length < UPDATE_WITH_PATH_SIZE || in[PATH_COUNT] > PATH_MAX_CELLS)
        return false;
    path->deal = GetInt64(in + PATH_DEAL);
    path->shuffles = GetInt(in + PATH_SHUFFLES);
    path->count = in[PATH_COUNT];
    for (int i = 0; i < PATH_MAX_CELLS; ++i) {
        path->col[i] = in[PATH_CELLS + 2 * i];
        path->row[i] = in[PATH_CELLS + 2 * i + 1];
    }
    return true;
}

} // namespace PartyWire
