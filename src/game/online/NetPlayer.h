// One seat of a party game: the player's identity, that player's figures in the round being played,
// and two sets of statistics, one for this session and one for the player's life. Also the update
// message every client broadcasts after each word (what its player found), which the other clients
// replay on their own boards: letter reveals, a star from the player's avatar, the word on its panel.
#pragma once
#include <cstdint>

#include "core/party/PartyWire.h"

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

// The update message (game message 1001): 200 bytes on the wire.
struct PartyMsg_Update_struct {
    enum {
        WIRE_SIZE = PartyWire::UPDATE_SIZE,
        MAX_LETTERS = PartyWire::UPDATE_MAX_LETTERS,
        MAX_SHOWN = PartyWire::UPDATE_MAX_SHOWN
    };
    int nPhraseID;
    char sCurWord[PartyWire::UPDATE_WORD_BYTES]; // at most 13 characters go out
    int nCurWordPoints;
    char sRevealedLetters[PartyWire::UPDATE_LETTERS_BYTES];
    int nNumRevealedLetters;
    char sTriedLetters[PartyWire::UPDATE_LETTERS_BYTES];
    int nNumTriedLetters;
    char sBestWord[PartyWire::UPDATE_WORD_BYTES];
    int nBestWordPoints;
    int nPhraseLetters;
    int nWords;
    int nPoints;
    char sShownLetters[PartyWire::UPDATE_SHOWN_BYTES];
    int nNumShownLetters;
    int nRound; // the round's own number, as its deal gave it; 0 from a game or server that keeps none
    CNetPlayerStats GameStats;
    CNetPlayerStats LifeStats;

    void Clear();
    // The 200 wire bytes, laid out as PartyWire.h says; every byte no field holds is zero.
    void Pack(unsigned char out[WIRE_SIZE]) const;
    // The counts a peer sent are kept within their fields and the texts end inside theirs.
    void Unpack(const unsigned char in[WIRE_SIZE]);
};

// Whether the mute button of a display slot exists on the play screen and is on.
bool Party_IsMuteButtonOn(int slot);

class CNetPlayer {
public:
    CNetPlayer() { Clear(); }
    ~CNetPlayer() { Term(); }

    bool Init(const char* name, int avatar, int slot, int serverIndex, int64_t uniqueId, const CNetPlayerStats* lifeStats);
    void Term() { Clear(); }
    void Clear();
    void Copy(const CNetPlayer& other);

    bool IsValid() const { return m_bValid; }
    bool IsLocalPlayer() const { return m_bValid && m_nGoIndex == 0; }
    bool IsRemotePlayer() const { return m_bValid && m_nGoIndex != 0; }
    bool IsDirty() const { return m_bValid && m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }
    bool IsMuted() const;

    const char* GetName() const { return m_sName; }
    void SetName(const char* name);
    const char* GetCurWord() const { return m_sCurWord; }
    int GetCurWordPoints() const { return m_nCurWordPoints; }
    void SetCurWord(const char* word, int points);
    const char* GetBestWord() const { return m_sBestWord; }
    int GetBestWordPoints() const { return m_nBestWordPoints; }
    int GetNumPhraseLetters() const { return m_nPhraseLetters; }
    int GetNumWords() const { return m_nWords; }
    int GetPoints() const { return m_nPoints; }
    int GetAvatarIndex() const { return m_nAvatarIndex; }
    bool SetAvatarIndex(int avatar);
    void IncAvatarIndex() { m_nAvatarIndex = m_nAvatarIndex >= 39 ? 0 : m_nAvatarIndex + 1; }
    void DecAvatarIndex() { m_nAvatarIndex = m_nAvatarIndex <= 0 ? 39 : m_nAvatarIndex - 1; }
    int GetGoIndex() const { return m_nGoIndex; }
    void SetGoIndex(int slot) { m_nGoIndex = slot; }
    int GetBoIndex() const { return m_nBoIndex; }
    int64_t GetUnique() const { return m_nUnique; }
    CNetPlayerStats& GetGameStats() { return m_GameStats; }
    CNetPlayerStats& GetLifeStats() { return m_LifeStats; }
    int GetNumRevealLetters() const { return m_nNumRevealLetters; }
    int GetNumTriedLetters() const { return m_nNumTriedLetters; }
    bool HasPendingUpdate() const { return m_bPendingUpdate; }
    uint32_t GetHoverTime() const { return m_dwHoverTime; }

    void ResetLevelStats();
    void ResetRevealLetters() { m_nNumRevealLetters = 0; }
    void ResetTriedLetters() { m_nNumTriedLetters = 0; }
    void AddRevealLetter(char ch);
    void AddTriedLetter(char ch);
    void UpdateStatsWithNewWord(const char* word, int points, int phraseLetters);

    bool FillUpdateStructure(PartyMsg_Update_struct* message) const;
    bool SendGameMessage_Update();
    bool SendServerMessage_FinalStats();
    bool SendGameMessage_FastChat(int id);
    bool SendGameMessage_Chat(const char* text, int flag);
    void SetNewUpdate(const PartyMsg_Update_struct& message);
    bool TakeUpdateStructureFromServer(const PartyMsg_Update_struct& message);

    // The panel's per-frame work: the local score, the pending update once the board is idle, and
    // the hover or click that opens the life-statistics pop-up.
    void Update();
    // The seat's panel on the left of the play screen, and its parts.
    void Draw();
    void DrawLocalScore();
    bool DisplayLifeStats();
    bool DrawLifeStats();
    void RemoveLifeStats();
    bool ExistLifeStats() const;

private:
    bool SendUpdate(bool roundEnd);
    void UpdateHover();

    bool m_bValid;
    bool m_bDirty;
    char m_sName[32];
    char m_sCurWord[16];
    int m_nCurWordPoints;
    int m_nAvatarIndex;
    int m_nGoIndex;
    int m_nBoIndex;
    int64_t m_nUnique;
    CNetPlayerStats m_GameStats;
    CNetPlayerStats m_LifeStats;
    char m_sBestWord[16];
    int m_nBestWordPoints;
    int m_nPhraseLetters;
    int m_nWords;
    int m_nPoints;
    char m_sRevealLetters[8];
    int m_nNumRevealLetters;
    char m_sTriedLetters[8];
    int m_nNumTriedLetters;
    bool m_bPendingUpdate;
    PartyMsg_Update_struct m_PendingUpdate;
    uint32_t m_dwHoverTime;
};
