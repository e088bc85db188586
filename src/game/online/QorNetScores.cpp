// The leaderboard client and row container: indexed form items out, replies and cached rows in.
#include "game/online/QorNetScores.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "core/web/QorEncrypt.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "core/web/WebWire.h"
#include "platform/win/Profile.h"
#include "platform/win/WinUtils.h"

namespace {

// Typed readers and rank values read at most this much of a value.
const int kNumberBufSize = 64;

// A decimal integer as C's conversion reads it (leading blanks, sign, digits; 0 when none), held to
// the int range instead of overflowing.
int ToInt(const char* text)
{
    // Text past the long long range comes back from strtoll as that type's own limit, so these two
    // tests catch it as well: "99999999999" gives INT_MAX, and so does a number of forty digits.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

} // namespace

CQorNetScores::CQorNetScores()
{
    // Clear deletes both blocks, so the pointers must be null before its first call; otherwise it
    // would free whatever address they happened to hold.
    m_sBinaryPrefix = nullptr;
    m_pBinaryData = nullptr;
    m_bInitialized = false;
    m_pTracker = nullptr;
    Clear();
}

// A request still held was given this object's own buffer for its reply, so it has to be cancelled
// through Term before the memory goes away.
CQorNetScores::~CQorNetScores()
{
    if (m_bInitialized)
        Term();
}

// Forgets the tracker and the queue without telling the queue, so a running request must be ended
// by Term first. The text buffers are emptied by their terminator alone; the old bytes behind it
// stay.
void CQorNetScores::Clear()
{
    m_nIndexForRank = 0;
    m_nIndexForDailyRank = 0;
    m_pnRank = nullptr;
    m_pnDailyRank = nullptr;
    m_sInput[0] = 0;
    m_sOutput[0] = 0;
    m_nOutputLength = 0;
    m_sEncryptBuf[0] = 0;
    m_sPutResponse[0] = 0;
    m_sUrl[0] = m_sFile[0] = m_sGame[0] = m_sVersion[0] = 0;
    m_sLanguage[0] = m_sRegion[0] = m_sChannelID[0] = m_sPartnerID[0] = 0;
    m_pServerPost = nullptr;
    m_pTracker = nullptr;
    m_bGetRequest = false;
    delete[] m_sBinaryPrefix;
    m_sBinaryPrefix = nullptr;
    delete[] m_pBinaryData;
    m_pBinaryData = nullptr;
    m_nBinaryDataSize = 0;
    m_nFlags = 0;
    m_bInitialized = false;
}

// Returns false on a null required argument before anything is touched, so an earlier set-up keeps
// working. The strings must not point into this object's own text, such as GetOutput(), because
// Clear empties it before they are copied.
bool CQorNetScores::Init(CQorServerPost* pServerPost, const char* sUrl, const char* sFile, const char* sGame,
    const char* sVersion, const char* sLanguage, const char* sRegion, QorNetScoresFlags nFlags,
    const char* sPartnerID, const char* sChannelID)
{
    if (!pServerPost || !sUrl || !sFile || !sGame || !sVersion)
        return false;
    // Term has to run before Clear: it cancels the old request through the old queue pointer, and
    // Clear wipes both that pointer and the tracker.
    if (m_bInitialized)
        Term();
    Clear();
    m_nFlags = nFlags;
    qor_strncpy(m_sUrl, sUrl, FIELD_SIZE);
    qor_strncpy(m_sFile, sFile, FIELD_SIZE);
    qor_strncpy(m_sGame, sGame, FIELD_SIZE);
    qor_strncpy(m_sVersion, sVersion, FIELD_SIZE);
    qor_strncpy(m_sLanguage, sLanguage ? sLanguage : "english", FIELD_SIZE);
    qor_strncpy(m_sRegion, sRegion ? sRegion : "northamerica", FIELD_SIZE);
    qor_strncpy(m_sPartnerID, sPartnerID ? sPartnerID : "", FIELD_SIZE);
    qor_strncpy(m_sChannelID, sChannelID ? sChannelID : "", FIELD_SIZE);
    m_pServerPost = pServerPost;
    m_pTracker = nullptr;
    m_bInitialized = true;
    return true;
}

// Turns the number into text and hands over to the other overload; 32 bytes hold any int with its
// sign.
bool CQorNetScores::Init(CQorServerPost* pServerPost, const char* sUrl, const char* sFile, const char* sGame,
    int nVersion, const char* sLanguage, const char* sRegion, QorNetScoresFlags nFlags,
    const char* sPartnerID, const char* sChannelID)
{
    char version[32];
    snprintf(version, sizeof(version), "%d", nVersion);
    return Init(pServerPost, sUrl, sFile, sGame, version, sLanguage, sRegion, nFlags, sPartnerID, sChannelID);
}

// A repeated call does nothing. The input and output texts stay as they are until the next Init
// clears them.
void CQorNetScores::Term()
{
    if (!m_bInitialized)
        return;
    // CancelServerComm refuses to work on an uninitialised object, so m_bInitialized is lowered
    // only at the end.
    CancelServerComm();
    delete[] m_sBinaryPrefix;
    m_sBinaryPrefix = nullptr;
    delete[] m_pBinaryData;
    m_pBinaryData = nullptr;
    m_nBinaryDataSize = 0;
    m_bInitialized = false;
}

void CQorNetScores::AppendOutput(const char* text)
{
    // The text may use TEXT_SIZE - 1 = 262143 characters, the last byte being kept for the
    // terminator. With 262140 used, room is 3, so a text of ten characters adds its first three.
    if (m_nOutputLength >= TEXT_SIZE - 1)
        return;
    size_t room = TEXT_SIZE - 1 - (size_t)m_nOutputLength;
    size_t n = strlen(text);
    if (n > room)
        n = room;
    memcpy(m_sOutput + m_nOutputLength, text, n);
    m_nOutputLength += (int)n;
    m_sOutput[m_nOutputLength] = 0;
}

bool CQorNetScores::AddEntryItem(int nEntry, const char* sType, const char* sValue)
{
    if (!m_bInitialized || !sType || !sValue || !*sType || nEntry == 0)
        return false;
    size_t typeLen = strlen(sType);
    size_t valueLen = strlen(sValue);
    // The value is measured before escaping, which may lengthen it. The name limit matches the key
    // buffer in GetEntryItem, so a name accepted here can also be read back.
    if (typeLen > MAX_NAME_LEN || valueLen > MAX_VALUE_LEN)
        return false;
    char* escaped = QorEncodeSpecialHTTPChars(sValue);
    if (!escaped)
        return false;
    // The 32 extra bytes cover the two brackets, up to 11 characters of a signed int, "=", "&" and
    // the terminator, 16 in all.
    size_t itemSize = typeLen + strlen(escaped) + 32;
    char* item = new (std::nothrow) char[itemSize];
    if (!item) {
        delete[] escaped;
        return false;
    }
    // Type "score", entry 3 and value "10" give "score[3]=10&". The closing "&" lets the next
    // item, or the header added by BeginPutToServer, follow directly as a new field.
    snprintf(item, itemSize, "%s[%i]=%s&", sType, nEntry, escaped);
    AppendOutput(item);
    delete[] item;
    delete[] escaped;
    return true;
}

bool CQorNetScores::AddEntryItem(int nEntry, const char* sType, int nValue)
{
    char text[32];
    snprintf(text, sizeof(text), "%i", nValue);
    return AddEntryItem(nEntry, sType, text);
}

// The longest long long takes 20 characters with its sign, so 32 bytes are enough.
bool CQorNetScores::AddEntryItem(int nEntry, const char* sType, long long nValue)
{
    char text[32];
    snprintf(text, sizeof(text), "%lld", nValue);
    return AddEntryItem(nEntry, sType, text);
}

// Written as the word that GetEntryItemBool compares with when it reads the row back.
bool CQorNetScores::AddEntryItem(int nEntry, const char* sType, bool bValue)
{
    return AddEntryItem(nEntry, sType, bValue ? WIRE_TRUE : WIRE_FALSE);
}

// Replaces the block held before; it does not add to it. Null data or a size of 0 or less drops
// the old block. Both arguments are copied, so the caller may free its own at once, and the copies
// stay until the next call, Term or Init.
bool CQorNetScores::AppendBinaryData(const char* sPrefix, const void* pData, int nSize)
{
    if (!m_bInitialized)
        return false;
    char* prefix = nullptr;
    if (sPrefix) {
        prefix = new (std::nothrow) char[strlen(sPrefix) + 1];
        if (!prefix)
            return false;
        strcpy(prefix, sPrefix);
    }
    unsigned char* data = nullptr;
    if (pData && nSize > 0) {
        data = new (std::nothrow) unsigned char[nSize];
        if (!data) {
            delete[] prefix;
            return false;
        }
        memcpy(data, pData, nSize);
    }
    // The old prefix and block are freed only after both new copies exist, so a failed allocation
    // leaves the earlier pair whole.
    delete[] m_sBinaryPrefix;
    m_sBinaryPrefix = prefix;
    delete[] m_pBinaryData;
    m_pBinaryData = data;
    // A size of 0 is the mark for "no block"; BeginPutToServer tests it and then leaves out the
    // prefix too.
    m_nBinaryDataSize = data ? nSize : 0;
    return true;
}

void CQorNetScores::RemoveOutputEntries()
{
    m_sOutput[0] = 0;
    m_nOutputLength = 0;
}

void CQorNetScores::RemoveInputEntries()
{
    m_sInput[0] = 0;
}

unsigned CQorNetScores::QueueFlags() const
{
    // Tested first so that it wins when both bits are set: flags of 3 give the raw transport.
    if (m_nFlags & QORNETSCORES_FLAG_RAW)
        return QORSERVERPOST_FLAG_RAW_DATA | QORSERVERPOST_FLAG_PLAIN_REPLY;
    if (m_nFlags & QORNETSCORES_FLAG_SIMPLE_BINARY)
        return QORSERVERPOST_FLAG_SIMPLE_BINARY;
    return 0;
}

ServiceRoute CQorNetScores::Route() const
{
    ServiceRoute route;
    route.pQueue = m_pServerPost;
    route.sHost = m_sUrl;
    route.sPath = m_sFile;
    route.nFlags = QueueFlags();
    return route;
}

// Completes the output behind the rows already gathered there: header, optional partner and
// channel, then prefix and binary block, and posts the whole. The reply goes to m_sPutResponse;
// sResponse is merely emptied. pnRank and pnDailyRank are kept and written later by
// UpdateServerComm, so they must stay valid until the request completes or is cancelled.
QorNetScoresCommStatus CQorNetScores::BeginPutToServer(const char* sLeaderboard, char* sResponse,
    unsigned long nResponseSize, int nIndexForRank, int* pnRank, int nIndexForDailyRank, int* pnDailyRank)
{
    (void)nResponseSize;
    if (!m_bInitialized)
        return QORNETSCORES_ERROR_NOT_INITIALIZED;
    // A request that ended in an error also keeps its tracker, so after a failure CancelServerComm
    // must be called before the next put is accepted.
    if (m_pTracker)
        return QORNETSCORES_ERROR_BUSY;
    if (!sLeaderboard)
        return QORNETSCORES_ERROR_BAD_ARGUMENT;
    if (m_nOutputLength == 0)
        return QORNETSCORES_ERROR_NOTHING_TO_SEND;

    m_nIndexForRank = nIndexForRank;
    m_pnRank = pnRank;
    m_nIndexForDailyRank = nIndexForDailyRank;
    m_pnDailyRank = pnDailyRank;
    if (sResponse)
        sResponse[0] = 0;

    // The board name is the caller's and each field is at most 255 characters, so the header fits.
    char header[2048];
    // The rows end in "&", so the header starts a new field. It has no "&" at its own end because
    // the optional fields below bring theirs in front.
    snprintf(header, sizeof(header),
        WIRE_FIELD_ACTION "=%s&" WIRE_FIELD_GAME "=%s&" WIRE_FIELD_BOARD "=%.255s&" WIRE_FIELD_VERSION
                          "=%s&" WIRE_FIELD_REGION "=%s&" WIRE_FIELD_LANGUAGE "=%s",
        WIRE_ACTION_ADDSCORES, m_sGame, sLeaderboard, m_sVersion, m_sRegion, m_sLanguage);
    AppendOutput(header);
    if (m_sPartnerID[0]) {
        AppendOutput("&" WIRE_FIELD_PARTNERID "=");
        AppendOutput(m_sPartnerID);
    }
    if (m_sChannelID[0]) {
        AppendOutput("&" WIRE_FIELD_CHANNELID "=");
        AppendOutput(m_sChannelID);
    }
    if (m_nBinaryDataSize > 0) {
        if (m_sBinaryPrefix)
            AppendOutput(m_sBinaryPrefix);
        // The sum is taken in long long so that a huge block cannot overflow int. With 262000
        // bytes used, a block of 144 fills TEXT_SIZE exactly and passes; one of 145 is refused.
        if ((long long)m_nOutputLength + m_nBinaryDataSize > TEXT_SIZE)
            return QORNETSCORES_ERROR_TOO_BIG;
        memcpy(m_sOutput + m_nOutputLength, m_pBinaryData, m_nBinaryDataSize);
        // The block may contain zero bytes, so the length is counted here and passed to the post
        // instead of being measured as a string.
        m_nOutputLength += m_nBinaryDataSize;
        // m_sOutput has one byte past TEXT_SIZE, so the text readers always meet an end.
        m_sOutput[m_nOutputLength] = 0;
    }

    CQorServerPostTracker* tracker = nullptr;
    if (!Service_Post(kWireAddScores, m_sOutput, (unsigned long)m_nOutputLength, m_sPutResponse, TEXT_SIZE, &tracker,
            Route()))
        return QORNETSCORES_ERROR_POST_REFUSED;
    m_pTracker = tracker;
    // Tells UpdateServerComm which buffer holds the reply: m_sPutResponse for a put, m_sInput for
    // a get.
    m_bGetRequest = false;
    return QORNETSCORES_WORKING;
}

// Asks for the rows nFirstEntry to nLastEntry, both named in the request; equal numbers ask for a
// single row. Unlike a put, it does not refuse while a tracker is held but cancels the older
// request. The reply goes to m_sInput, where the GetEntryItem family reads it, and sResponse is
// merely emptied. The rank pointers must stay valid until completion or cancellation.
QorNetScoresCommStatus CQorNetScores::BeginGetFromServer(const char* sLeaderboard, int nFirstEntry,
    int nLastEntry, char* sResponse, unsigned long nResponseSize, int* pnRank, int nIndexForRank,
    const void* pUserOverrideRequest, unsigned int nUserOverrideRequestSize, int* pnDailyRank,
    int nIndexForDailyRank)
{
    (void)nResponseSize;
    if (!m_bInitialized)
        return QORNETSCORES_ERROR_NOT_INITIALIZED;
    if (!sLeaderboard || nFirstEntry == 0 || nLastEntry < nFirstEntry)
        return QORNETSCORES_ERROR_BAD_ARGUMENT;

    char request[GET_REQUEST_SIZE];
    // snprintf returns the length the whole text needs even when it had to cut it, so n reaching
    // GET_REQUEST_SIZE is the sign of a cut that the test below relies on.
    int n = snprintf(request, sizeof(request),
        WIRE_FIELD_ACTION "=" WIRE_ACTION_GETSCORES "&" WIRE_FIELD_BOARD "=%s&" WIRE_FIELD_GAME
                          "=%s&" WIRE_FIELD_VERSION "=%s&" WIRE_FIELD_REGION "=%s&" WIRE_FIELD_LANGUAGE
                          "=%s&" WIRE_FIELD_START "=%i&" WIRE_FIELD_END "=%i",
        sLeaderboard, m_sGame, m_sVersion, m_sRegion, m_sLanguage, nFirstEntry, nLastEntry);
    if (n > 0 && m_sPartnerID[0])
        n += snprintf(request + n, n < GET_REQUEST_SIZE ? GET_REQUEST_SIZE - n : 0,
            "&" WIRE_FIELD_PARTNERID "=%s", m_sPartnerID);
    if (n > 0 && n < GET_REQUEST_SIZE && m_sChannelID[0])
        n += snprintf(request + n, GET_REQUEST_SIZE - n, "&" WIRE_FIELD_CHANNELID "=%s", m_sChannelID);
    // A request cut at the buffer's end would ask for another board or range: refuse it instead.
    bool overriding = pUserOverrideRequest && nUserOverrideRequestSize > 0;
    if (!overriding && (n <= 0 || n >= GET_REQUEST_SIZE))
        return QORNETSCORES_ERROR_BAD_ARGUMENT;

    // Changed only after the checks above, so a call with bad arguments leaves the rank targets
    // and input of an earlier request alone.
    m_nIndexForRank = nIndexForRank;
    m_pnRank = pnRank;
    m_nIndexForDailyRank = nIndexForDailyRank;
    m_pnDailyRank = pnDailyRank;
    m_sInput[0] = 0;
    if (sResponse)
        sResponse[0] = 0;

    // A tracker still held from a request that failed is given back before it is replaced, or the
    // queue would keep it for the rest of the run.
    if (m_pTracker) {
        m_pServerPost->Cancel(m_pTracker);
        m_pServerPost->ReleaseTracker(m_pTracker);
        m_pTracker = nullptr;
    }

    CQorServerPostTracker* tracker = nullptr;
    // An override replaces the built text entirely and goes out with its explicit size, so it may
    // hold zero bytes. This is also why the length test above does not apply to it.
    bool ok = overriding
        ? Service_Post(kWireGetScores, pUserOverrideRequest, nUserOverrideRequestSize, m_sInput, TEXT_SIZE, &tracker,
            Route())
        : Service_Post(kWireGetScores, request, m_sInput, TEXT_SIZE, &tracker, Route());
    if (!ok)
        return QORNETSCORES_ERROR_POST_REFUSED;
    m_pTracker = tracker;
    m_bGetRequest = true;
    return QORNETSCORES_WORKING;
}

// Index 5 looks for key "rank[5]" when key is "rank", and a negative index for plain "rank". If
// the reply lacks the item, *target keeps its old value, so the caller should preset it to tell
// the cases apart.
void CQorNetScores::ReadRank(const char* reply, const char* key, int index, int* target)
{
    if (index == 0 || !target)
        return;
    char name[32];
    if (index < 0)
        snprintf(name, sizeof(name), "%s", key);
    else
        snprintf(name, sizeof(name), "%s[%i]", key, index);
    char value[kNumberBufSize];
    if (GetItemFromBuffer(reply, name, value, sizeof(value)))
        *target = ToInt(value);
}

// Polls the queue once without waiting. The failure and cancel results return with the tracker and
// the output untouched, and repeat on later calls as long as the queue reports the same state.
// Completion gives the tracker back, so a further call returns QORNETSCORES_ERROR_NO_REQUEST.
QorNetScoresCommStatus CQorNetScores::UpdateServerComm()
{
    if (!m_bInitialized)
        return QORNETSCORES_ERROR_NOT_INITIALIZED;
    if (!m_pTracker)
        return QORNETSCORES_ERROR_NO_REQUEST;
    switch (m_pServerPost->GetState(m_pTracker)) {
    case QORSERVERPOST_STATE_WAITING:
        return QORNETSCORES_WORKING;
    case QORSERVERPOST_STATE_COMPLETED:
        break;
    case QORSERVERPOST_STATE_CANCELED:
        return QORNETSCORES_CANCELED;
    case QORSERVERPOST_STATE_ERROR_NO_SERVER:
        return QORNETSCORES_ERROR_NO_SERVER;
    case QORSERVERPOST_STATE_ERROR_NO_INTERNET:
        return QORNETSCORES_ERROR_NO_INTERNET;
    default:
        return QORNETSCORES_ERROR_UNKNOWN;
    }
    char* reply = m_bGetRequest ? m_sInput : m_sPutResponse;
    // The reply is searched with string functions, so an end is forced into the last byte whatever
    // was received.
    reply[TEXT_SIZE - 1] = 0;
    ReadRank(reply, WIRE_ROW_RANK, m_nIndexForRank, m_pnRank);
    ReadRank(reply, WIRE_ROW_DAILYRANK, m_nIndexForDailyRank, m_pnDailyRank);
    m_pServerPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    // This happens after a completed get too, so rows gathered in the output while a get was
    // running are dropped with it.
    RemoveOutputEntries();
    return QORNETSCORES_COMPLETED;
}

// Also the way to give back the tracker of a request that has failed. The rank targets are not
// written afterwards, since UpdateServerComm stops when there is no tracker.
QorNetScoresCommStatus CQorNetScores::CancelServerComm()
{
    if (!m_bInitialized)
        return QORNETSCORES_ERROR_NOT_INITIALIZED;
    if (!m_pTracker)
        return QORNETSCORES_ERROR_NO_REQUEST;
    m_pServerPost->Cancel(m_pTracker);
    m_pServerPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    return QORNETSCORES_CANCELED;
}

bool CQorNetScores::GetItemFromBuffer(const char* sBuffer, const char* sType, char* sItem, int nBufSize)
{
    if (!sBuffer || !sType || !*sType || !sItem || nBufSize <= 0)
        return false;
    // Emptied early, so a key that is not found leaves the caller with an empty string.
    sItem[0] = 0;
    char key[MAX_NAME_LEN + 32];
    size_t typeLen = strlen(sType);
    // The two extra bytes are for "=" and the terminator. The longest key from GetEntryItem, 256
    // characters plus "[2147483647]", is 268 long and fits the 288 bytes.
    if (typeLen + 2 > sizeof(key))
        return false;
    memcpy(key, sType, typeLen);
    key[typeLen] = '=';
    key[typeLen + 1] = 0;
    // The key must stand whole: at the start of the text or after a separator, so that "rank[1]="
    // is never found inside "dailyrank[1]=".
    const char* at = sBuffer;
    for (;;) {
        at = strstr(at, key);
        if (!at)
            return false;
        // The start of the text is tested first because at[-1] would lie before the buffer there.
        // Control characters such as a line break separate items just as "&" does.
        if (at == sBuffer || at[-1] == '&' || (unsigned char)at[-1] < 0x20)
            break;
        // Moves on by one character, so that no later match is skipped.
        ++at;
    }
    const char* start = at + typeLen + 1;
    // An item whose "=" is the last character of the text counts as missing, whereas "name=&" goes
    // on with a value of length 0.
    if (!*start)
        return false;
    const char* end = start;
    // The raw value ends at "&", a control character or any byte from 0x80 up, so only ASCII
    // reaches the decoder. In "score[2]=150&name[2]=Ann" the value for "score[2]" is "150".
    while (*end && *end != '&' && (unsigned char)*end >= 0x20 && (unsigned char)*end < 0x80)
        ++end;
    size_t n = (size_t)(end - start);
    char* value = new (std::nothrow) char[n + 1];
    if (!value)
        return false;
    memcpy(value, start, n);
    value[n] = 0;
    bool ok = QorDecodeSpecialHTTPChars(value, sItem, nBufSize) == 1;
    delete[] value;
    return ok;
}

// For fields without a row number; the type is used as the whole key.
bool CQorNetScores::GetInputItem(const char* sType, char* sItem, int nBufSize)
{
    return GetItemFromBuffer(m_sInput, sType, sItem, nBufSize);
}

// Entry 3 of type "name" is looked up as "name[3]", the form AddEntryItem writes. Rows below 1 are
// refused.
bool CQorNetScores::GetEntryItem(int nEntry, const char* sType, char* sValue, int nBufSize)
{
    if (!m_bInitialized || nEntry <= 0 || !sType || !*sType || !sValue || nBufSize <= 0)
        return false;
    if (strlen(sType) > MAX_NAME_LEN)
        return false;
    // The 16 extra bytes hold the brackets around a ten-digit row number and the terminator.
    char key[MAX_NAME_LEN + 16];
    snprintf(key, sizeof(key), "%s[%i]", sType, nEntry);
    return GetItemFromBuffer(m_sInput, key, sValue, nBufSize);
}

// The default stands in only for an item that cannot be read. One that is present but has no
// digits, such as "abc", gives 0.
int CQorNetScores::GetEntryItemInt(int nEntry, const char* sType, int nDefaultValue)
{
    char value[kNumberBufSize];
    return GetEntryItem(nEntry, sType, value, sizeof(value)) ? ToInt(value) : nDefaultValue;
}

long long CQorNetScores::GetEntryItemInt64(int nEntry, const char* sType, long long nDefaultValue)
{
    char value[kNumberBufSize];
    // strtoll stops at a decimal point, so a fraction is dropped; it holds overflow at the ends.
    return GetEntryItem(nEntry, sType, value, sizeof(value)) ? strtoll(value, nullptr, 10) : nDefaultValue;
}

// Case is ignored, and any readable text other than WIRE_TRUE gives false, not the default.
bool CQorNetScores::GetEntryItemBool(int nEntry, const char* sType, bool bDefaultValue)
{
    char value[kNumberBufSize];
    return GetEntryItem(nEntry, sType, value, sizeof(value)) ? strcasecmp(value, WIRE_TRUE) == 0
                                                             : bDefaultValue;
}

// Adds the describing fields to the output itself, behind the rows, and leaves everything there.
// Call RemoveOutputEntries before gathering the next set of rows.
bool CQorNetScores::WriteEntriesToIni(const char* sLeaderboard, const char* sIniFile, const char* sSection)
{
    if (!m_bInitialized || !sLeaderboard || !sIniFile || !sSection)
        return false;
    char header[2048];
    snprintf(header, sizeof(header),
        WIRE_FIELD_GAME "=%s&" WIRE_FIELD_BOARD "=%.255s&" WIRE_FIELD_VERSION "=%s&" WIRE_FIELD_REGION
                        "=%s&" WIRE_FIELD_LANGUAGE "=%s",
        m_sGame, sLeaderboard, m_sVersion, m_sRegion, m_sLanguage);
    AppendOutput(header);
    if (m_sPartnerID[0]) {
        AppendOutput("&" WIRE_FIELD_PARTNERID "=");
        AppendOutput(m_sPartnerID);
    }
    if (m_sChannelID[0]) {
        AppendOutput("&" WIRE_FIELD_CHANNELID "=");
        AppendOutput(m_sChannelID);
    }
    // The buffer is three times TEXT_SIZE because the scrambled text may be longer than its
    // source. The last argument must be the same here and in GetEntriesFromIni, or the cache
    // cannot be read back.
    if (qorEncryptToHTTPString(m_sOutput, m_sEncryptBuf, ENCRYPT_BUF_SIZE, 0) != 1) {
        fprintf(stderr, "CQorNetScores::WriteEntriesToIni: cannot scramble %d bytes for %s\n",
            m_nOutputLength, sLeaderboard);
        return false;
    }
    return WritePrivateProfileString(sSection, sLeaderboard, m_sEncryptBuf, sIniFile) != 0;
}

// Overwrites m_sInput, so a fetched board is lost, and it must not be called while a get is
// running, whose reply goes to the same buffer. After success the rows are read with GetEntryItem
// and its typed forms; after a failed read the input is empty.
bool CQorNetScores::GetEntriesFromIni(const char* sLeaderboard, const char* sIniFile, const char* sSection)
{
    if (!m_bInitialized || !sLeaderboard || !sIniFile || !sSection)
        return false;
    m_sInput[0] = 0;
    m_sEncryptBuf[0] = 0;
    if (GetPrivateProfileString(sSection, sLeaderboard, "", m_sEncryptBuf, ENCRYPT_BUF_SIZE, sIniFile) <= 0)
        return false;
    if (qorDecryptFromHTTPString(m_sEncryptBuf, m_sInput, TEXT_SIZE, 0) != 1) {
        // Whatever a failed unscrambling left behind is dropped, so that the row readers do not
        // take it for rows.
        m_sInput[0] = 0;
        return false;
    }
    return true;
}
