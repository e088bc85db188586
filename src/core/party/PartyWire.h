// The party game's messages between the seats, read and written here once for both ends: the game
// (NetPlayer, NetPlayerMgr) and the party game server (its referee and its relay). A game message is
// a 4-byte envelope (its type, then the length of its data, 16 bits each) and that data, which the
// server relays inside its records. The word update is 200 bytes of little-endian fields; after
// them a seat's own update carries the word's path on its grid (the deal the grid was made from, the
// shuffles since, and the word's cells), which the server checks and never relays. A reader takes
// the first 200 bytes of any longer update, so a record that grows at its end still reads as before.
//
// Nothing of the game is included: the server compiles this too.
#pragma once
#include <cstdint>

class CGridModel;

// The game messages' types.
enum PartyGameMessageTypes {
    PARTYGAMEMSG_UPDATE = 1001, // PartyMsg_Update_struct: a seat's word and its figures
    PARTYGAMEMSG_CHAT = 1005, // a flag byte, a 128-byte text field and 2 spare bytes
    PARTYGAMEMSG_FASTCHAT = 1006, // the 32-bit id of a fast-chat line
};

enum {
    PARTY_GAME_ENVELOPE_SIZE = 4,
    PARTY_MAX_GAME_MESSAGE = 1000, // the most data one game message carries
};

// One game message as it lies in a record: its type and its data (inside the record's bytes).
struct PartyGameMessage {
    int nType = 0;
    int nLength = 0;
    const unsigned char* pData = nullptr;
};

// Reads the envelope at the start of `size` bytes. False when they are fewer than the envelope, or
// its length is above PARTY_MAX_GAME_MESSAGE or runs past them.
bool PartyWire_ReadGameMessage(const unsigned char* in, int size, PartyGameMessage* out);
// Writes the envelope and `length` bytes of data (none when data is null); out holds
// PARTY_GAME_ENVELOPE_SIZE + length bytes. The bytes written, or 0 for a length out of range.
int PartyWire_WriteGameMessage(unsigned char* out, int type, const void* data, int length);

// A set of party statistics; 36 bytes on the wire (64-bit score, then seven 32-bit counts).
class CNetPlayerStats {
public:
    enum { WIRE_SIZE = 36 };
    CNetPlayerStats() { Clear(); }
    void Clear();
    void Init() { Clear(); }
    void Term() { Clear(); }
    void Copy(const CNetPlayerStats& other) { *this = other; }
    void Add(const CNetPlayerStats& other);
    // Little-endian, field by field.
    unsigned char* Put(unsigned char* out) const;
    const unsigned char* Get(const unsigned char* in);

    int64_t GetScore() const { return m_nScore; }
    void SetScore(int64_t v) { m_nScore = v; }
    int GetBestWords() const { return m_nBestWords; }
    void SetBestWords(int v) { m_nBestWords = v; }
    int GetMostPoints() const { return m_nMostPoints; }
    void SetMostPoints(int v) { m_nMostPoints = v; }
    int GetPhraseLetters() const { return m_nPhraseLetters; }
    void SetPhraseLetters(int v) { m_nPhraseLetters = v; }
    int GetMostWords() const { return m_nMostWords; }
    void SetMostWords(int v) { m_nMostWords = v; }
    int GetGamesPlayed() const { return m_nGamesPlayed; }
    void SetGamesPlayed(int v) { m_nGamesPlayed = v; }
    int GetRoundsPlayed() const { return m_nRoundsPlayed; }
    void SetRoundsPlayed(int v) { m_nRoundsPlayed = v; }
    int GetMinutesPlayed() const { return m_nMinutesPlayed; }
    void SetMinutesPlayed(int v) { m_nMinutesPlayed = v; }
    // The counts of another player come from that player's client, so every sum stops at the ends
    // of its type instead of wrapping round.
    void AddBestWords(int n) { m_nBestWords = Sum(m_nBestWords, n); }
    void AddMostPoints(int n) { m_nMostPoints = Sum(m_nMostPoints, n); }
    void AddPhraseLetters(int n) { m_nPhraseLetters = Sum(m_nPhraseLetters, n); }
    void AddMostWords(int n) { m_nMostWords = Sum(m_nMostWords, n); }
    void AddRoundsPlayed(int n) { m_nRoundsPlayed = Sum(m_nRoundsPlayed, n); }
    static int Sum(int a, int b)
    {
        int64_t s = (int64_t)a + b;
        return s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : (int)s);
    }
    static int64_t Sum(int64_t a, int64_t b)
    {
        int64_t s;
        return __builtin_add_overflow(a, b, &s) ? (b > 0 ? INT64_MAX : INT64_MIN) : s;
    }

private:
    int64_t m_nScore;
    int m_nBestWords;
    int m_nMostPoints;
    int m_nPhraseLetters;
    int m_nMostWords;
    int m_nGamesPlayed;
    int m_nRoundsPlayed;
    int m_nMinutesPlayed;
};

// A word's path on the grid it was made on, which a seat's own update carries after its 200 bytes.
struct PartyWordPath {
    enum { MAX_CELLS = 12 };
    uint64_t deal = 0; // the deal (seed) the server gave the grid
    int shuffles = 0; // the grid's shuffles since that deal
    int count = 0; // the word's cells, in the chain's order
    unsigned char col[MAX_CELLS] = {};
    unsigned char row[MAX_CELLS] = {};
};

// The path of the last word the grid took, on the deal and shuffles it was taken on: what a seat's
// own update carries.
PartyWordPath PartyWire_LastWordPath(const CGridModel& grid);

// The update message (PARTYGAMEMSG_UPDATE): 200 bytes on the wire, or 237 with the path.
struct PartyMsg_Update_struct {
    enum {
        WIRE_SIZE = 200,
        WIRE_WITH_PATH_SIZE = 237,
        WORD_BYTES = 16,
        WORD_CHARS = 13, // of a word, at most this many go out
        LETTERS_BYTES = 8,
        MAX_LETTERS = 8,
        SHOWN_BYTES = 32,
        MAX_SHOWN = 26,
    };
    int nPhraseID;
    char sCurWord[WORD_BYTES]; // the word just made
    int nCurWordPoints; // its letters' points
    char sRevealedLetters[LETTERS_BYTES]; // the phrase letters it revealed
    int nNumRevealedLetters;
    char sTriedLetters[LETTERS_BYTES]; // the letters it tried that the phrase lacks or already showed
    int nNumTriedLetters;
    char sBestWord[WORD_BYTES];
    int nBestWordPoints;
    int nPhraseLetters; // the round's totals so far
    int nWords;
    int nPoints;
    char sShownLetters[SHOWN_BYTES]; // the letters the sender's board shows
    int nNumShownLetters;
    int nRound; // the round's own number, as its deal gave it; 0 from a game or server that keeps none
    CNetPlayerStats GameStats;
    CNetPlayerStats LifeStats;

    void Clear();
    // The 200 wire bytes; every byte no field holds is zero. The texts go out as the record holds
    // them (their whole fields).
    void Pack(unsigned char out[WIRE_SIZE]) const;
    // The 200 bytes and the path after them (a count out of range goes as the nearest end of it).
    void Pack(unsigned char out[WIRE_WITH_PATH_SIZE], const PartyWordPath& path) const;
    // Reads the first 200 bytes. The counts a peer sent are kept within their fields and the texts
    // end inside theirs.
    void Unpack(const unsigned char in[WIRE_SIZE]);
    // Reads the path of an update of `length` bytes; false when it has none or its count is out of
    // range.
    static bool UnpackPath(const unsigned char* in, int length, PartyWordPath* path);
};
