// The party wire the game's client and the party server share: the record framing, the message
// types of both ends, and the readers and writers of the structured payloads. Every number on the
// wire is little-endian; texts end in a NUL. No sockets and no display: the server's core library
// holds it.
#pragma once
#include <cstdint>

enum QorMultiClientSendMesgTypes {
    QORMULTICLIENT_SEND_JOIN = 8191,
    QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER = 8192,
    QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL = 8193,
    QORMULTICLIENT_SEND_EXIT_GAME = 8194,
    QORMULTICLIENT_SEND_END_ROUND = 8195,
    QORMULTICLIENT_SEND_UPDATE_STATS = 8196,
    QORMULTICLIENT_SEND_ADD_FRIEND = 8197,
    QORMULTICLIENT_SEND_REMOVE_FRIEND = 8198,
    QORMULTICLIENT_SEND_ADD_ENEMY = 8199,
    QORMULTICLIENT_SEND_REMOVE_ENEMY = 8200,
    QORMULTICLIENT_SEND_ROUND_END_STATS = 8203,
    QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK = 8204,
    QORMULTICLIENT_SEND_GET_STATE = 8205,
    QORMULTICLIENT_SEND_KEEP_ALIVE = 8206,
    QORMULTICLIENT_SEND_HELLO = 8207,
};

// The server's message types as the client knows them.
enum QorMultiClientServerMesgTypes {
    QORMULTICLIENT_SERVER_JOIN_ANSWER = 1,
    QORMULTICLIENT_SERVER_GAME_MESSAGE = 2,
    QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL = 3,
    // The server's answer to a keep-alive, which tells a link that it is still there; a type every
    // game takes and ignores, so a game that does not look for it is none the wiser.
    QORMULTICLIENT_SERVER_KEEP_ALIVE_ANSWER = 4,
    QORMULTICLIENT_SERVER_NEXT_ROUND = 5,
    QORMULTICLIENT_SERVER_PLAYER_JOINED = 6,
    QORMULTICLIENT_SERVER_PLAYER_LEFT = 7,
    QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT = 8,
    QORMULTICLIENT_SERVER_NEED_STATS = 10,
    QORMULTICLIENT_SERVER_DISPLAY_STATS = 11,
    QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING = 12,
    QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END = 13,
    QORMULTICLIENT_SERVER_REQUEST_UPDATE = 14,
    QORMULTICLIENT_SERVER_JOIN_REFUSED = 15,
};

enum {
    QORMULTICLIENT_RECORD_HEADER = 8, // length, type, word 2, word 3
    QORMULTICLIENT_MAX_RECORD_LENGTH = 2062, // the largest length field the TCP reader holds
    QORMULTICLIENT_HELLO_SIZE = 24,
    QORMULTICLIENT_KEEPALIVE_SIZE = 8,
};

// Little-endian field readers over [cursor, end). A read past the end sets the error flag, leaves the
// cursor and yields 0 (or a new empty text).
int QorMultiClientReadIntFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
short QorMultiClientReadShortFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
int64_t QorMultiClientReadInt64FromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error);
// A new copy (delete[]) of the text up to the next NUL before the end.
char* QorMultiClientReadNullTerminatedStringFromBuffer(
    const unsigned char*& cursor, const unsigned char* end, bool& error);

// Little-endian writers; each returns the pointer after what it wrote.
unsigned char* QorMultiClientPutShort(unsigned char* p, int value);
unsigned char* QorMultiClientPutInt(unsigned char* p, int value);
unsigned char* QorMultiClientPutInt64(unsigned char* p, int64_t value);

// Writes one record (header and payload) into out, which holds at least payloadLength + 8 bytes;
// returns the record's size.
int QorMultiClientWriteRecord(
    unsigned char* out, int type, int word2, int word3, const void* payload, int payloadLength);

// The join request's payload: player ID, name, avatar.
struct QorMultiClient_Player_Join_Data {
    const char* m_sPlayerID = nullptr;
    const char* m_sName = nullptr;
    int m_nAvatarIndex = 0;
    // Bytes written, or 0 when the size is too small.
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length, char* idOut, int idSize, char* nameOut, int nameSize);
};

// A player's session score and medal counts, as the statistics update carries them.
struct QorMultiClient_Player_Update_Stats_Data {
    enum { SIZE = 24, NUM_MEDALS = 4 };
    int m_nScore = 0;
    int m_nBestWords = 0;
    int m_nMostPoints = 0;
    int m_nPhraseLetters = 0;
    int m_nMostWords = 0;
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length);
};

// The game-state request: three seats' unique ids and server indices.
struct QorMultiClient_Player_Get_State_Data {
    enum { SIZE = 30 };
    int64_t m_nUnique[3] = { 0, 0, 0 };
    short m_nIndex[3] = { 0, 0, 0 };
    int Put(unsigned char* buffer, int size) const;
    bool Get(const unsigned char* data, int length);
};

// The next round's phrase. Owns its texts.
// The join answer: the game's number, the seat's two join values (its 128-bit token), the game
// server's address and TCP port, two numbers the game keeps for nothing, the keep-alive period and
// the session's id. Owns its texts.
struct QorMultiClient_Server_Join_Answer_Data {
    QorMultiClient_Server_Join_Answer_Data() { }
    ~QorMultiClient_Server_Join_Answer_Data() { Clear(); }
    QorMultiClient_Server_Join_Answer_Data(const QorMultiClient_Server_Join_Answer_Data&) = delete;
    QorMultiClient_Server_Join_Answer_Data& operator=(const QorMultiClient_Server_Join_Answer_Data&) = delete;
    void Clear();
    // False when the answer is cut short (the fields read so far are kept).
    bool Get(const unsigned char* data, int length);
    // Bytes written, or 0 when the size is too small (the server's side).
    static int Put(unsigned char* buffer, int size, int gameId, int64_t join1, int64_t join2, const char* address,
        int port, int keepAliveMs, const char* session);

    int m_nGameID = 0;
    int64_t m_nJoin1 = 0, m_nJoin2 = 0;
    char* m_sAddress = nullptr;
    int m_nPort = 0, m_nX = 0, m_nY = 0, m_nKeepAliveMs = 0;
    char* m_sSession = nullptr;
};

struct QorMultiClient_Server_Next_Round_Data {
    QorMultiClient_Server_Next_Round_Data() { }
    ~QorMultiClient_Server_Next_Round_Data() { Clear(); }
    QorMultiClient_Server_Next_Round_Data(const QorMultiClient_Server_Next_Round_Data&) = delete;
    QorMultiClient_Server_Next_Round_Data& operator=(const QorMultiClient_Server_Next_Round_Data&) = delete;
    void Clear();
    bool Get(const unsigned char* data, int length);
    // Bytes written, or 0 when the size is too small (the server's side). The round's own number
    // follows the credit when it is not 0: a round is told from the one before by it, not by its
    // phrase, which may be the same; a reader that knows nothing of it stops at the credit.
    static int Put(unsigned char* buffer, int size, int phraseId, const char* phrase, const char* category,
        const char* credit, int round = 0, uint64_t deal = 0);

    int m_nPhraseID = 0;
    char* m_sPhrase = nullptr;
    char* m_sCategory = nullptr;
    char* m_sCredit = nullptr;
    int m_nRound = 0; // 0: the server numbers no rounds
    // The seed of the seat's grid for the round, after the round's number (0 from a server that
    // deals none).
    uint64_t m_nDeal = 0;
};

// A player record: the payload of "player joined" and the body of the statistics reply. Owns its texts
// and its medal list.
struct QorMultiClient_Server_Joined_Data {
    enum { NUM_MEDALS = 4 };
    QorMultiClient_Server_Joined_Data() { }
    ~QorMultiClient_Server_Joined_Data() { Clear(); }
    QorMultiClient_Server_Joined_Data(const QorMultiClient_Server_Joined_Data&) = delete;
    QorMultiClient_Server_Joined_Data& operator=(const QorMultiClient_Server_Joined_Data&) = delete;
    void Clear();
    bool Get(const unsigned char* data, int length);
    // The medal at index i, 0 when the list does not hold it.
    int GetMedal(int i) const { return i >= 0 && i < m_nNumMedals && m_pMedals ? m_pMedals[i] : 0; }
    // Bytes written, or 0 when the size is too small (the server's side).
    int Put(unsigned char* buffer, int size) const;

    int m_nLead = 0;
    char* m_sName = nullptr;
    int m_nAvatarIndex = 0;
    int m_nRoundsPlayed = 0;
    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nNumMedals = 0;
    int* m_pMedals = nullptr;
    int64_t m_nScore = 0;
    int m_nWelcome = 0;
    int64_t m_nUnique = 0;
};
