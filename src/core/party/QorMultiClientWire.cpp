// The party wire's readers and writers: the little-endian fields, the framed record, and the
// structured payloads of the join, the statistics update, the game-state request, the next round and
// the player record. The game's client and the party server both build and read records with these.
#include "core/party/QorMultiClientWire.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/kit/LittleEndian.h"

// Each reader takes its field through the core's bounded reader: a field that does not fit before end
// reads as 0 (a text as ""), sets error and leaves the cursor where it was.
int QorMultiClientReadIntFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error)
{
    // The reader works on its own copy of the position, so the caller's cursor moves on only after
    // a whole field was read.
    CLittleEndianReader r(cursor, end);
    int v = r.GetInt32();
    // The flag is set here but not cleared, so a caller starts it false, chains its reads and
    // tests it once at the end. A failure does not stop the reads after it: with 2 bytes left an
    // int fails, yet a short read next takes those 2 bytes. Values read after an error therefore
    // mean nothing.
    if (r.Failed())
        error = true;
    else
        cursor = r.Cursor();
    return v;
}

short QorMultiClientReadShortFromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error)
{
    CLittleEndianReader r(cursor, end);
    short v = r.GetInt16();
    if (r.Failed())
        error = true;
    else
        cursor = r.Cursor();
    return v;
}

int64_t QorMultiClientReadInt64FromBuffer(const unsigned char*& cursor, const unsigned char* end, bool& error)
{
    CLittleEndianReader r(cursor, end);
    int64_t v = r.GetInt64();
    if (r.Failed())
        error = true;
    else
        cursor = r.Cursor();
    return v;
}

char* QorMultiClientReadNullTerminatedStringFromBuffer(
    const unsigned char*& cursor, const unsigned char* end, bool& error)
{
    CLittleEndianReader r(cursor, end);
    const char* text = r.GetText();
    if (r.Failed())
        error = true;
    else
        cursor = r.Cursor();
    size_t n = strlen(text);
    // The array is made even when the read failed, with just the NUL in it, so the caller has to
    // delete[] the result in both cases and need not test it for null.
    char* out = new char[n + 1];
    memcpy(out, text, n + 1);
    return out;
}

unsigned char* QorMultiClientPutShort(unsigned char* p, int value)
{
    return PutInt16(p, value);
}

unsigned char* QorMultiClientPutInt(unsigned char* p, int value)
{
    return PutInt32(p, value);
}

unsigned char* QorMultiClientPutInt64(unsigned char* p, int64_t value)
{
    return PutInt64(p, value);
}

int QorMultiClientWriteRecord(
    unsigned char* out, int type, int word2, int word3, const void* payload, int payloadLength)
{
    // A null payload counts as empty whatever length came with it, so the length field, the copy
    // and the returned size agree.
    if (payloadLength < 0 || !payload)
        payloadLength = 0;
    // The length field counts the type, the two words and the payload, but not its own 2 bytes. A
    // 24-byte payload gives a field of 30 and a record of 32 bytes.
    unsigned char* p = QorMultiClientPutShort(out, payloadLength + 6);
    p = QorMultiClientPutShort(p, type);
    p = QorMultiClientPutShort(p, word2);
    p = QorMultiClientPutShort(p, word3);
    if (payloadLength > 0)
        memcpy(p, payload, (size_t)payloadLength);
    return payloadLength + QORMULTICLIENT_RECORD_HEADER;
}

// ---- payload records ----

int QorMultiClient_Player_Join_Data::Put(unsigned char* buffer, int size) const
{
    const char* id = m_sPlayerID ? m_sPlayerID : "";
    const char* name = m_sName ? m_sName : "";
    size_t idLen = strlen(id), nameLen = strlen(name);
    // The 6 is the two NULs and the 32-bit avatar index: an id of 2 letters and a name of 3 need
    // 11 bytes.
    size_t need = 6 + idLen + nameLen;
    // The whole size is checked before the first write, so a refused buffer is left untouched. A
    // negative size is tested first because the cast would turn it into a huge one.
    if (!buffer || size < 0 || need > (size_t)size)
        return 0;
    unsigned char* p = buffer;
    memcpy(p, id, idLen + 1);
    p += idLen + 1;
    memcpy(p, name, nameLen + 1);
    p += nameLen + 1;
    QorMultiClientPutInt(p, m_nAvatarIndex);
    return (int)need;
}

// Takes both texts as heap copies, cuts them to fit the caller's buffers, then frees the copies. A
// cut text is not reported: the result tells only whether the payload held all three fields.
bool QorMultiClient_Player_Join_Data::Get(
    const unsigned char* data, int length, char* idOut, int idSize, char* nameOut, int nameSize)
{
    bool error = false;
    const unsigned char* c = data;
    // Null data gives a null cursor and a null end, an empty span in which the first read fails; a
    // negative length counts as 0. The other Get methods here set up their span the same way.
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    char* id = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    char* name = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    m_nAvatarIndex = QorMultiClientReadIntFromBuffer(c, end, error);
    if (idOut && idSize > 0)
        snprintf(idOut, (size_t)idSize, "%s", id);
    if (nameOut && nameSize > 0)
        snprintf(nameOut, (size_t)nameSize, "%s", name);
    delete[] id;
    delete[] name;
    // The record keeps the caller's own buffers and owns nothing, so these pointers are good only
    // as long as those buffers are.
    m_sPlayerID = idOut;
    m_sName = nameOut;
    return !error;
}

int QorMultiClient_Player_Update_Stats_Data::Put(unsigned char* buffer, int size) const
{
    if (!buffer || size < SIZE)
        return 0;
    unsigned char* p = QorMultiClientPutInt(buffer, m_nScore);
    // The number of medals goes ahead of them, since Get reads that count to learn how many
    // follow. Score, count and four medals make the 24 bytes of SIZE.
    p = QorMultiClientPutInt(p, NUM_MEDALS);
    p = QorMultiClientPutInt(p, m_nBestWords);
    p = QorMultiClientPutInt(p, m_nMostPoints);
    p = QorMultiClientPutInt(p, m_nPhraseLetters);
    QorMultiClientPutInt(p, m_nMostWords);
    return SIZE;
}

bool QorMultiClient_Player_Update_Stats_Data::Get(const unsigned char* data, int length)
{
    bool error = false;
    const unsigned char* c = data;
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    m_nScore = QorMultiClientReadIntFromBuffer(c, end, error);
    int n = QorMultiClientReadIntFromBuffer(c, end, error);
    int values[NUM_MEDALS] = { 0, 0, 0, 0 };
    // A count of 2 fills the first two medals and leaves the others 0; a count of 6 takes four and
    // leaves the rest unread, without an error. A negative count reads none.
    for (int i = 0; i < n && i < NUM_MEDALS; ++i)
        values[i] = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nBestWords = values[0];
    m_nMostPoints = values[1];
    m_nPhraseLetters = values[2];
    m_nMostWords = values[3];
    return !error;
}

int QorMultiClient_Player_Get_State_Data::Put(unsigned char* buffer, int size) const
{
    if (!buffer || size < SIZE)
        return 0;
    unsigned char* p = buffer;
    // Each seat's id is followed at once by its index, 8 + 2 bytes, so three seats fill the 30
    // bytes with no padding. Get has to walk them in the same order.
    for (int i = 0; i < 3; ++i) {
        p = QorMultiClientPutInt64(p, m_nUnique[i]);
        p = QorMultiClientPutShort(p, m_nIndex[i]);
    }
    return SIZE;
}

bool QorMultiClient_Player_Get_State_Data::Get(const unsigned char* data, int length)
{
    bool error = false;
    const unsigned char* c = data;
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    for (int i = 0; i < 3; ++i) {
        m_nUnique[i] = QorMultiClientReadInt64FromBuffer(c, end, error);
        m_nIndex[i] = QorMultiClientReadShortFromBuffer(c, end, error);
    }
    return !error;
}

void QorMultiClient_Server_Join_Answer_Data::Clear()
{
    delete[] m_sAddress;
    delete[] m_sSession;
    // The pointers are nulled because Clear runs again at the next Get and in the destructor, and
    // must not free the same text twice.
    m_sAddress = m_sSession = nullptr;
    m_nGameID = m_nPort = m_nX = m_nY = m_nKeepAliveMs = 0;
    m_nJoin1 = m_nJoin2 = 0;
}

bool QorMultiClient_Server_Join_Answer_Data::Get(const unsigned char* data, int length)
{
    // Frees the texts of an earlier Get, so one object can take several answers in turn.
    Clear();
    bool error = false;
    const unsigned char* c = data;
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    // The number travels as 16 bits and is read back unsigned: 40000 would otherwise come out as
    // -25536.
    m_nGameID = (unsigned short)QorMultiClientReadShortFromBuffer(c, end, error);
    m_nJoin1 = QorMultiClientReadInt64FromBuffer(c, end, error);
    m_nJoin2 = QorMultiClientReadInt64FromBuffer(c, end, error);
    m_sAddress = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    m_nPort = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nX = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nY = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nKeepAliveMs = QorMultiClientReadIntFromBuffer(c, end, error);
    m_sSession = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    return !error;
}

int QorMultiClient_Server_Join_Answer_Data::Put(unsigned char* buffer, int size, int gameId, int64_t join1,
    int64_t join2, const char* address, int port, int keepAliveMs, const char* session)
{
    address = address ? address : "";
    session = session ? session : "";
    // An address of 9 characters and a session of 4 need 18 + 10 + 16 + 5 = 49 bytes.
    size_t need = 2 + 8 + 8 + strlen(address) + 1 + 4 * 4 + strlen(session) + 1;
    if (!buffer || size < 0 || need > (size_t)size)
        return 0;
    unsigned char* p = QorMultiClientPutShort(buffer, gameId);
    p = QorMultiClientPutInt64(p, join1);
    p = QorMultiClientPutInt64(p, join2);
    memcpy(p, address, strlen(address) + 1);
    p += strlen(address) + 1;
    p = QorMultiClientPutInt(p, port);
    // These two zeros hold the places of m_nX and m_nY, which Get reads between the port and the
    // keep-alive period; without them the fields behind would shift.
    p = QorMultiClientPutInt(p, 0);
    p = QorMultiClientPutInt(p, 0);
    p = QorMultiClientPutInt(p, keepAliveMs);
    memcpy(p, session, strlen(session) + 1);
    return (int)need;
}

void QorMultiClient_Server_Next_Round_Data::Clear()
{
    delete[] m_sPhrase;
    delete[] m_sCategory;
    delete[] m_sCredit;
    m_sPhrase = m_sCategory = m_sCredit = nullptr;
    // Zero has to be set here because Get leaves the round and the deal alone when the payload
    // ends before them.
    m_nPhraseID = m_nRound = 0;
    m_nDeal = 0;
}

bool QorMultiClient_Server_Next_Round_Data::Get(const unsigned char* data, int length)
{
    Clear();
    bool error = false;
    const unsigned char* c = data;
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    m_nPhraseID = QorMultiClientReadIntFromBuffer(c, end, error);
    m_sPhrase = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    m_sCategory = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    m_sCredit = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    // The round and the deal are optional, so a payload that ends at the credit is still a good
    // one. After an error the cursor stands at the field that failed, and the bytes there must not
    // be taken for a round.
    if (!error && end - c >= 4)
        m_nRound = QorMultiClientReadIntFromBuffer(c, end, error);
    if (!error && end - c >= 8)
        m_nDeal = (uint64_t)QorMultiClientReadInt64FromBuffer(c, end, error);
    return !error;
}

int QorMultiClient_Server_Next_Round_Data::Put(unsigned char* buffer, int size, int phraseId, const char* phrase,
    const char* category, const char* credit, int round, uint64_t deal)
{
    const char* texts[3] = { phrase ? phrase : "", category ? category : "", credit ? credit : "" };
    // A deal brings the round with it even when that is 0, because Get takes the first 4 bytes
    // after the credit as the round. With texts of 2, 1 and 0 letters the size is 10 bytes bare,
    // 14 with a round and 22 with a deal.
    size_t need = 4 + (round != 0 || deal != 0 ? 4 : 0) + (deal != 0 ? 8 : 0);
    for (const char* t : texts)
        need += strlen(t) + 1;
    if (!buffer || size < 0 || need > (size_t)size)
        return 0;
    unsigned char* p = QorMultiClientPutInt(buffer, phraseId);
    for (const char* t : texts) {
        size_t n = strlen(t) + 1;
        memcpy(p, t, n);
        p += n;
    }
    if (round != 0 || deal != 0)
        p = QorMultiClientPutInt(p, round);
    if (deal != 0)
        QorMultiClientPutInt64(p, (int64_t)deal);
    return (int)need;
}

void QorMultiClient_Server_Joined_Data::Clear()
{
    delete[] m_sName;
    delete[] m_pMedals;
    m_sName = nullptr;
    m_pMedals = nullptr;
    m_nLead = m_nAvatarIndex = m_nRoundsPlayed = m_nValue1 = m_nValue2 = m_nNumMedals = m_nWelcome = 0;
    m_nScore = m_nUnique = 0;
}

bool QorMultiClient_Server_Joined_Data::Get(const unsigned char* data, int length)
{
    Clear();
    bool error = false;
    const unsigned char* c = data;
    const unsigned char* end = data ? data + (length > 0 ? length : 0) : nullptr;
    m_nLead = QorMultiClientReadIntFromBuffer(c, end, error);
    m_sName = QorMultiClientReadNullTerminatedStringFromBuffer(c, end, error);
    m_nAvatarIndex = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nRoundsPlayed = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nValue1 = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nValue2 = QorMultiClientReadIntFromBuffer(c, end, error);
    int n = QorMultiClientReadIntFromBuffer(c, end, error);
    // The count comes from the peer: never more values than the bytes hold.
    long available = c && end > c ? (long)(end - c) / 4 : 0;
    // A negative count is read as an empty list and sets no error.
    if (n < 0)
        n = 0;
    // A claimed 1000 with 20 bytes left becomes 5 values and an error. The medals then use up the
    // bytes, so the score, welcome and unique id behind them read as 0.
    if (n > available) {
        n = (int)available;
        error = true;
    }
    if (n > 0) {
        m_pMedals = new int[n];
        for (int i = 0; i < n; ++i)
            m_pMedals[i] = QorMultiClientReadIntFromBuffer(c, end, error);
    }
    // Stores the count after the cut, which is the length of the array, so GetMedal's bound holds.
    m_nNumMedals = n;
    m_nScore = QorMultiClientReadInt64FromBuffer(c, end, error);
    m_nWelcome = QorMultiClientReadIntFromBuffer(c, end, error);
    m_nUnique = QorMultiClientReadInt64FromBuffer(c, end, error);
    return !error;
}

int QorMultiClient_Server_Joined_Data::Put(unsigned char* buffer, int size) const
{
    const char* name = m_sName ? m_sName : "";
    // A count without a list goes out as 0, so the reader does not look for medals that were not
    // written.
    int n = m_nNumMedals > 0 && m_pMedals ? m_nNumMedals : 0;
    // The 4 * 5 covers the avatar, the rounds, the two values and the medal count. A name of 3
    // letters with 4 medals needs 8 + 20 + 16 + 20 = 64 bytes.
    size_t need = 4 + strlen(name) + 1 + 4 * 5 + 4 * (size_t)n + 8 + 4 + 8;
    if (!buffer || size < 0 || need > (size_t)size)
        return 0;
    unsigned char* p = QorMultiClientPutInt(buffer, m_nLead);
    memcpy(p, name, strlen(name) + 1);
    p += strlen(name) + 1;
    p = QorMultiClientPutInt(p, m_nAvatarIndex);
    p = QorMultiClientPutInt(p, m_nRoundsPlayed);
    p = QorMultiClientPutInt(p, m_nValue1);
    p = QorMultiClientPutInt(p, m_nValue2);
    p = QorMultiClientPutInt(p, n);
    for (int i = 0; i < n; ++i)
        p = QorMultiClientPutInt(p, m_pMedals[i]);
    p = QorMultiClientPutInt64(p, m_nScore);
    p = QorMultiClientPutInt(p, m_nWelcome);
    QorMultiClientPutInt64(p, m_nUnique);
    return (int)need;
}
