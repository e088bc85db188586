// The client of the online leaderboards and, at the same time, the container in which the high-score
// tables keep their rows as indexed form items ("name[3]=Ann&"). It posts rows to a board ("addscores")
// and reads the ranks the service answers, fetches a range of a board's rows ("getscores"), and keeps a
// table's rows as one scrambled preference value, the local cache. Network work goes through a
// server-post queue; one request at a time, polled by the owner once per frame. Main thread only.
#pragma once
#include <cstdint>

#include "game/online/Service.h"

class CQorServerPost;
class CQorServerPostTracker;

// Transport flags. 0 (what the tables use): the queue scrambles the body as text and unscrambles a
// scrambled reply. 1: body and reply go unchanged (wins over 2). 2: the simple-binary scrambling.
typedef int QorNetScoresFlags;
enum {
    QORNETSCORES_FLAG_RAW = 1,
    QORNETSCORES_FLAG_SIMPLE_BINARY = 2,
};

// Results of the begin, update and cancel calls.
typedef int QorNetScoresCommStatus;
enum {
    QORNETSCORES_WORKING = 1, // queued (begin calls) or still waiting (update)
    QORNETSCORES_COMPLETED = 2, // ranks read, tracker released, output emptied
    QORNETSCORES_CANCELED = 3,
    QORNETSCORES_ERROR_UNKNOWN = 4,
    QORNETSCORES_ERROR_NO_SERVER = 5,
    QORNETSCORES_ERROR_NO_INTERNET = 6,
    QORNETSCORES_ERROR_NOT_INITIALIZED = 7,
    QORNETSCORES_ERROR_BAD_ARGUMENT = 8,
    QORNETSCORES_ERROR_POST_REFUSED = 11,
    QORNETSCORES_ERROR_BUSY = 12,
    QORNETSCORES_ERROR_NOTHING_TO_SEND = 13,
    QORNETSCORES_ERROR_NO_REQUEST = 14,
    QORNETSCORES_ERROR_TOO_BIG = 15,
};

class CQorNetScores {
public:
    enum {
        TEXT_SIZE = 262144,
        ENCRYPT_BUF_SIZE = 786432,
        FIELD_SIZE = 256,
        MAX_NAME_LEN = 256,
        MAX_VALUE_LEN = 98304,
        GET_REQUEST_SIZE = 1024,
    };

    CQorNetScores();
    ~CQorNetScores();
    CQorNetScores(const CQorNetScores&) = delete;
    CQorNetScores& operator=(const CQorNetScores&) = delete;

    // Null language or region: "english", "northamerica"; null partner or channel: empty.
    bool Init(CQorServerPost* pServerPost, const char* sUrl, const char* sFile, const char* sGame,
        const char* sVersion, const char* sLanguage, const char* sRegion, QorNetScoresFlags nFlags,
        const char* sPartnerID, const char* sChannelID);
    bool Init(CQorServerPost* pServerPost, const char* sUrl, const char* sFile, const char* sGame,
        int nVersion, const char* sLanguage, const char* sRegion, QorNetScoresFlags nFlags,
        const char* sPartnerID, const char* sChannelID);
    void Term();
    bool IsInitialized() const { return m_bInitialized; }

    // Appends "type[entry]=escaped value&" to the output. Rows count from 1; 0 is refused.
    bool AddEntryItem(int nEntry, const char* sType, const char* sValue);
    bool AddEntryItem(int nEntry, const char* sType, int nValue);
    bool AddEntryItem(int nEntry, const char* sType, long long nValue);
    bool AddEntryItem(int nEntry, const char* sType, bool bValue);
    // A block sent after the text of the next put, with an optional text before it.
    bool AppendBinaryData(const char* sPrefix, const void* pData, int nSize);

    void RemoveOutputEntries();
    void RemoveInputEntries();
    int GetOutputLength() const { return m_nOutputLength; }
    const char* GetOutput() const { return m_sOutput; }
    const char* GetInput() const { return m_sInput; }

    // nIndexForRank: the row whose "rank[n]" to store in *pnRank (negative: the plain "rank"; 0: none).
    QorNetScoresCommStatus BeginPutToServer(const char* sLeaderboard, char* sResponse,
        unsigned long nResponseSize, int nIndexForRank, int* pnRank, int nIndexForDailyRank,
        int* pnDailyRank);
    QorNetScoresCommStatus BeginGetFromServer(const char* sLeaderboard, int nFirstEntry, int nLastEntry,
        char* sResponse, unsigned long nResponseSize, int* pnRank, int nIndexForRank,
        const void* pUserOverrideRequest, unsigned int nUserOverrideRequestSize, int* pnDailyRank,
        int nIndexForDailyRank);
    QorNetScoresCommStatus UpdateServerComm();
    QorNetScoresCommStatus CancelServerComm();
    bool IsRequestInFlight() const { return m_pTracker != nullptr; }

    // Row items of the input text (a fetched board or the cache just read).
    bool GetEntryItem(int nEntry, const char* sType, char* sValue, int nBufSize);
    int GetEntryItemInt(int nEntry, const char* sType, int nDefaultValue);
    long long GetEntryItemInt64(int nEntry, const char* sType, long long nDefaultValue);
    bool GetEntryItemBool(int nEntry, const char* sType, bool bDefaultValue);
    bool GetInputItem(const char* sType, char* sItem, int nBufSize);
    // The unescaped value of the first "type=" in the buffer. The search is plain, so the key may
    // also be met at the end of a longer key.
    static bool GetItemFromBuffer(const char* sBuffer, const char* sType, char* sItem, int nBufSize);

    // The local cache: section sSection, key sLeaderboard, scrambled with key index 0.
    bool WriteEntriesToIni(const char* sLeaderboard, const char* sIniFile, const char* sSection);
    bool GetEntriesFromIni(const char* sLeaderboard, const char* sIniFile, const char* sSection);

private:
    void Clear();
    // Appends text to the output, cut at the output's size; keeps m_nOutputLength in step.
    void AppendOutput(const char* text);
    unsigned QueueFlags() const;
    // The board's own queue, host and path, with the flags its form asks for.
    ServiceRoute Route() const;
    void ReadRank(const char* reply, const char* key, int index, int* target);

    int m_nIndexForRank;
    int m_nIndexForDailyRank;
    int* m_pnRank;
    int* m_pnDailyRank;
    char m_sInput[TEXT_SIZE];
    char m_sOutput[TEXT_SIZE + 1]; // one byte more than the text may use: a binary block can fill TEXT_SIZE
    int m_nOutputLength;
    char m_sEncryptBuf[ENCRYPT_BUF_SIZE];
    char m_sPutResponse[TEXT_SIZE];
    char m_sUrl[FIELD_SIZE];
    char m_sFile[FIELD_SIZE];
    char m_sGame[FIELD_SIZE];
    char m_sVersion[FIELD_SIZE];
    char m_sLanguage[FIELD_SIZE];
    char m_sRegion[FIELD_SIZE];
    char m_sChannelID[FIELD_SIZE];
    char m_sPartnerID[FIELD_SIZE];
    CQorServerPost* m_pServerPost;
    CQorServerPostTracker* m_pTracker;
    bool m_bGetRequest;
    char* m_sBinaryPrefix;
    unsigned char* m_pBinaryData;
    int m_nBinaryDataSize;
    QorNetScoresFlags m_nFlags;
    bool m_bInitialized;
};
