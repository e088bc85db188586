// The game's library of hidden phrases: 10,000 phrase slots from which every Classic or Strategy level
// draws its phrase, preferring the least played phrases and a category other than the last one. It
// also collects the player's ratings for the high-score upload and is kept on disk in the phrase
// database file (the player's "Lexitrope2.dat" and the phrase packs).
#pragma once
#include "core/puzzle/Phrase.h"
#include "platform/win/WinTypes.h"

#define PHRASE_MAX_SLOTS 10000
#define PHRASE_FILE_HEADER_SIZE 32
#define PHRASE_FILE_VERSION 1501

// One slot of the plain in-memory image of a library.
#pragma pack(push, 1)
struct PhraseFileData_struct {
    DWORD dwID; // PHRASE_NO_ID marks an empty slot
    WORD wUses;
    WORD wFlags;
    BYTE aryUnused[2];
    char sPhrase[60]; // NUL-padded, not always terminated
    char sCategory[40];
    char sCredit[50];
};
#pragma pack(pop)
static_assert(sizeof(PhraseFileData_struct) == 160, "an in-memory image record is 160 bytes");

class CPhraseMgr {
public:
    // Empty, as Clear leaves it. Constant, so the program's libraries (10,000 slots each) start as
    // zeroed memory that costs nothing until phrases are put in it.
    constexpr CPhraseMgr() {}
    ~CPhraseMgr();

    void Clear();
    bool Init();
    bool Init(const char* path);
    bool Init(unsigned char* image, unsigned long length);
    void Term();
    bool IsValid() const { return m_bValid; }

    CPhrase* AddPhrase(DWORD id, const char* category, const char* phrase, const char* credit, int flags);
    CPhrase* AddPhrase(DWORD id, PhraseFileData_struct* record);
    bool RemoveOldestPhrase();
    bool RemovePhraseAt(int index);
    int RemovePhraseFromID(DWORD id);
    void RemoveAllPhrases();

    CPhrase* GetPhraseAt(int index);
    CPhrase* GetPhraseFromID(DWORD id);
    int GetIndexFromID(DWORD id) const;
    DWORD GetNextID(DWORD id) const;
    DWORD GetPrevID(DWORD id) const;
    int GetCountForID(DWORD id) const;
    int GetNumValidPhrases() const;
    int GetNumPlayedPhrases() const;
    DWORD GetHighestID() const;
    int GetAvailableIndex() const;
    DWORD GetAvailableID() const;
    int GetLowestUseCount() const;
    int GetHighestUseCount() const;
    int GetMaxValidPhraseIndex() const;
    int GetMaxPhraseIndex() const { return PHRASE_MAX_SLOTS - 1; }
    // What downloads have brought (game/online/PhraseServer.h fills them): the largest phrase id the
    // phrase service has sent, kept in the file, and the phrases the last reply added.
    int GetLargestIDReceivedFromServer() const { return m_nLargestServerID; }
    void SetLargestIDReceivedFromServer(int id) { m_nLargestServerID = id; }
    int GetNumNewPhrases() const { return m_nNewPhrases; }
    void SetNumNewPhrases(int n) { m_nNewPhrases = n; }
    // Changes with every Clear (and so every load), so work begun on the old contents can tell.
    unsigned GetGeneration() const { return m_nGeneration; }

    void ResetUseCounts();
    void SetUseCountsToMax1();
    void ResetPhraseRatings();
    void ForceUniqueIDs();
    // Pairs of (id, rating), two 32-bit integers each in host order, for every rated phrase.
    int DumpPhraseRatings(unsigned char* out, int size);
    int DumpPhraseRatingsAndReset(unsigned char* out, int size, int max);

    CPhrase* GetRandomPhrase();

    // The phrase database file: adds the file's phrases and returns how many were added.
    int LoadPhrasesFromFile(const char* path);
    // Writes the whole library to a temporary file that then replaces the old one, so a failed save
    // leaves the old file as it was. The first flag is not used; custom marks the player's database.
    bool SavePhrasesToFile(const char* path, bool unused, bool custom);
    int LoadPhrasesFromMem(unsigned char* image, unsigned long length);


private:
    // Accepts slot r for a pick when it holds a phrase of at most the given use count, other than the
    // last one picked, and (when asked) of another category than the last one.
    bool IsPickable(int r, int lowestUses, bool testCategory);
    CPhrase* TakePick(int r);
    int DumpRatings(unsigned char* out, int size, int max, bool reset);

    bool m_bValid = false;
    CPhrase m_aryPhrases[PHRASE_MAX_SLOTS];
    int m_nNewPhrases = 0; // phrases added by the last parsed server reply
    int m_nLastPicked = 0; // slot of the phrase picked last
    char m_sLastCategory[44] = {}; // category of the last phrase picked with the category rule
    int m_nLargestServerID = 0; // largest phrase id the phrase server has sent
    unsigned m_nGeneration = 0; // counts the Clears
    // No slot below this one is empty (the lowest empty slot is at or above it). Lowered when the
    // manager empties a slot, and to 0 when it hands out a slot a caller may empty (GetPhraseAt,
    // GetPhraseFromID); the slot AddPhrase returns is for filling in.
    mutable int m_nFreeFrom = 0;
    void Freed(int index)
    {
        if (index < m_nFreeFrom)
            m_nFreeFrom = index;
    }
};

extern CPhraseMgr g_PhraseMgr; // the player's phrase database
extern CPhraseMgr g_PhrasePackMgr; // the phrase pack being played, if any
