// The older score-board client: entries collected as form items, posted scrambled over the blocking
// web calls, and read back from the reply; or kept scrambled in the preferences. The game's own
// leaderboards use the queued client (QorNetScores.h); this one stays for tools and older boards.
#pragma once
#include <cstdint>

#include "game/online/QorServerURLMgr.h"

class CQorScores {
public:
    enum { IO_SIZE = 16384, ENCRYPT_SIZE = 49152, TEXT_SIZE = 256 };

    CQorScores();
    ~CQorScores();
    CQorScores(const CQorScores&) = delete;
    CQorScores& operator=(const CQorScores&) = delete;

    bool Init(const char* url, const char* file, const char* game, const char* version, bool useGenerator);
    bool Init(const char* url, const char* file, const char* game, int version, bool useGenerator);
    void Term();
    void Clear();

    bool AddEntryItem(int index, const char* key, const char* value);
    bool AddEntryItem(int index, const char* key, int value);
    bool AddEntryItem(int index, const char* key, long long value);
    bool AddEntryItem(int index, const char* key, bool value);

    // Reads the value of a whole key ("name=" at the start of the text or after "&").
    static bool GetItemFromBuffer(const char* buffer, const char* name, char* out, int size);
    bool GetEntryItem(int index, const char* key, char* out, int size);
    bool GetEntryItemBool(int index, const char* key, bool def);
    int GetEntryItemInt(int index, const char* key, int def);
    long long GetEntryItemInt64(int index, const char* key, long long def);
    bool GetInputItem(const char* name, char* out, int size);

    bool GetEntriesFromServer(const char* board, int first, int last, char* out, int size);
    bool PostEntriesToServer(const char* board, char* out, int size, int entryIndex, int* rankOut);
    bool GetEntriesFromIni(const char* key, const char* file, const char* section);
    bool WriteEntriesToIni(const char* board, const char* file, const char* section);

    void RemoveInputEntries() { m_sInput[0] = 0; }
    void RemoveOutputEntries() { m_sOutput[0] = 0; }
    int GetOutputLength() const;

    // The shared host-name generator; the game manager ends it at shut-down.
    static QorServerURLMgr m_hsum;
    static char m_sServer[TEXT_SIZE];

private:
    // Posts a text scrambled to the current host, then once more to the next name; the reply,
    // unscrambled, lands in the input text.
    bool Exchange(const char* text);

    char m_sInput[IO_SIZE];
    char m_sOutput[IO_SIZE];
    char m_sUrl[TEXT_SIZE];
    char m_sFile[TEXT_SIZE];
    char m_sGame[TEXT_SIZE];
    char m_sVersion[TEXT_SIZE];
    int32_t m_nVersion;
    bool m_bUseQorServerUrlMgr;
};
