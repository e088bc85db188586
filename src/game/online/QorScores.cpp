// Replies are judged by their "retval" item; a reply or an item that would not fit its buffer is a
// failure, never a cut text.
#include "game/online/QorScores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "game/online/HttpPostData.h"
#include "core/web/QorEncrypt.h"
#include "core/web/QorHTTPChars.h"
#include "core/web/WebWire.h"
#include "platform/win/Profile.h"

// Collects score entries as form text in an output buffer, sends them scrambled to a web host or
// writes them to an ini file, and reads items back out of an input buffer. The AddEntryItem calls
// fill the output; a fetch, a post or an ini read replaces the input, which the GetEntryItem
// family then searches. Init must come first, since it sets the host, game and version that go
// into each request. The host-name generator and the current host name are static, so a switch of
// host made by one object is seen by the others that use the generator.
QorServerURLMgr CQorScores::m_hsum;
char CQorScores::m_sServer[CQorScores::TEXT_SIZE] = "";

namespace {

const int kMaxKey = 128;
const int kMaxValue = 128;

// A null source gives an empty text, and snprintf always ends the copy within size.
void CopyText(char* dst, const char* src, size_t size)
{
    snprintf(dst, size, "%s", src ? src : "");
}

} // namespace

CQorScores::CQorScores()
{
    Clear();
}

CQorScores::~CQorScores()
{
    Term();
}

// Empties the collected entries as well as the settings, but leaves the static generator and host
// name alone, since other objects share them.
void CQorScores::Clear()
{
    m_sInput[0] = m_sOutput[0] = 0;
    m_sUrl[0] = m_sFile[0] = m_sGame[0] = m_sVersion[0] = 0;
    m_nVersion = 0;
    m_bUseQorServerUrlMgr = false;
}

void CQorScores::Term()
{
    Clear();
}

bool CQorScores::Init(const char* url, const char* file, const char* game, const char* version, bool useGenerator)
{
    // The arguments are checked before Clear, so a refused call leaves the former settings and
    // entries in place.
    if (!url || !*url || !file || !game || !version)
        return false;
    Clear();
    CopyText(m_sUrl, url, sizeof(m_sUrl));
    CopyText(m_sFile, file, sizeof(m_sFile));
    CopyText(m_sGame, game, sizeof(m_sGame));
    CopyText(m_sVersion, version, sizeof(m_sVersion));
    m_bUseQorServerUrlMgr = useGenerator;
    // The first Init that finds the generator down sets it up from its own url; later ones keep
    // using it as it is, whatever url they bring.
    if (!m_hsum.IsInitialized() && m_hsum.Init(url, 2, 1, 12, 4))
        CopyText(m_sServer, m_hsum.getNextURL(), sizeof(m_sServer));
    return true;
}

bool CQorScores::Init(const char* url, const char* file, const char* game, int version, bool useGenerator)
{
    char text[32];
    snprintf(text, sizeof(text), "%i", version);
    if (!Init(url, file, game, text, useGenerator))
        return false;
    // Set after the text overload has run, because its Clear resets the number to 0.
    m_nVersion = version;
    return true;
}

// Appends one item in the form key[index]=value&, so index 3, key "name" and value "Bob" add
// "name[3]=Bob&". Either the whole item goes in or the output stays as it was. The other overloads
// turn their value into text and end up here.
bool CQorScores::AddEntryItem(int index, const char* key, const char* value)
{
    if (!key || !*key || strlen(key) > kMaxKey || !value || strlen(value) > kMaxValue || index == 0)
        return false;
    // Room for four characters for each byte of the longest value, plus the closing zero.
    char escaped[4 * kMaxValue + 1];
    if (encodeSpecialHTTPChars(value, escaped, sizeof(escaped)) != 1)
        return false;
    char item[kMaxKey + sizeof(escaped) + 16];
    snprintf(item, sizeof(item), "%s[%i]=%s&", key, index, escaped);
    size_t have = strlen(m_sOutput), add = strlen(item);
    // With >= one byte stays free for the closing zero, which the copy below brings along by
    // taking add + 1 bytes.
    if (have + add >= sizeof(m_sOutput))
        return false;
    memcpy(m_sOutput + have, item, add + 1);
    return true;
}

bool CQorScores::AddEntryItem(int index, const char* key, int value)
{
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    return AddEntryItem(index, key, text);
}

bool CQorScores::AddEntryItem(int index, const char* key, long long value)
{
    char text[24];
    snprintf(text, sizeof(text), "%lld", value);
    return AddEntryItem(index, key, text);
}

bool CQorScores::AddEntryItem(int index, const char* key, bool value)
{
    return AddEntryItem(index, key, value ? WIRE_TRUE : WIRE_FALSE);
}

// Finds the whole key, then decodes the text up to the next "&", control character or end of
// buffer. The result is false when the key is missing or the buffer ends right after its "=". Once
// the arguments pass, out is emptied first, so a missing key leaves an empty text.
bool CQorScores::GetItemFromBuffer(const char* buffer, const char* name, char* out, int size)
{
    if (!buffer || !name || !*name || !out || size <= 0)
        return false;
    out[0] = 0;
    std::string key = std::string(name) + "=";
    const char* at = buffer;
    for (;;) {
        at = strstr(at, key.c_str());
        if (!at)
            return false;
        // A hit inside a longer key does not count: looking for "rank" in "xrank=1&rank=2", the
        // hit at 1 follows an "x" and is passed over, the one at 8 follows "&" and is taken. A
        // control character such as a line feed also separates items.
        if (at == buffer || at[-1] == '&' || (unsigned char)at[-1] < 0x20)
            break;
        ++at;
    }
    const char* start = at + key.size();
    if (!*start)
        return false;
    const char* end = start;
    while (*end && *end != '&' && (unsigned char)*end >= 0x20 && end - start < size - 1)
        ++end;
    std::string raw(start, end - start);
    return decodeSpecialHTTPChars(raw.c_str(), out, size) == 1;
}

bool CQorScores::GetEntryItem(int index, const char* key, char* out, int size)
{
    if (index <= 0 || !key || strlen(key) > kMaxKey)
        return false;
    char name[kMaxKey + 16];
    snprintf(name, sizeof(name), "%s[%i]", key, index);
    return GetItemFromBuffer(m_sInput, name, out, size);
}

// The default stands for a missing item only; a present item that is not the true word reads as
// false.
bool CQorScores::GetEntryItemBool(int index, const char* key, bool def)
{
    char v[64];
    return GetEntryItem(index, key, v, sizeof(v)) ? strcasecmp(v, WIRE_TRUE) == 0 : def;
}

int CQorScores::GetEntryItemInt(int index, const char* key, int def)
{
    char v[64];
    return GetEntryItem(index, key, v, sizeof(v)) ? atoi(v) : def;
}

long long CQorScores::GetEntryItemInt64(int index, const char* key, long long def)
{
    char v[64];
    return GetEntryItem(index, key, v, sizeof(v)) ? atoll(v) : def;
}

bool CQorScores::GetInputItem(const char* name, char* out, int size)
{
    return GetItemFromBuffer(m_sInput, name, out, size);
}

int CQorScores::GetOutputLength() const
{
    return (int)strlen(m_sOutput);
}

// Makes up to two tries and leaves the reply in m_sInput. Without the generator both go to m_sUrl;
// with it the second goes to the next host name. A reply that arrives but fails to unscramble ends
// the exchange at once, with the input emptied and no second try.
bool CQorScores::Exchange(const char* text)
{
    std::vector<char> scrambled(ENCRYPT_SIZE);
    if (qorEncryptToHTTPString(text, scrambled.data(), (int)scrambled.size(), 0) != 1)
        return false;
    std::vector<char> reply(ENCRYPT_SIZE);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const char* host = m_bUseQorServerUrlMgr ? m_sServer : m_sUrl;
        std::string url = std::string(host) + "/" + m_sFile;
        if (*host && HttpPostDataTimed(url.c_str(), scrambled.data(), reply.data(), IO_SIZE, attempt ? 10 : 20)) {
            // A plain reply is copied as it stands; a scrambled one must unscramble whole.
            if (qorDecryptFromHTTPString(reply.data(), m_sInput, sizeof(m_sInput), 0) != 1
                && strncmp(reply.data(), WIRE_FIELD_ACTION "=" WIRE_ACTION_DECRYPT,
                       WIRE_HEAD_LEN(WIRE_FIELD_ACTION "=" WIRE_ACTION_DECRYPT))
                    == 0) {
                m_sInput[0] = 0;
                return false;
            }
            return true;
        }
        // Also runs after the second failure, so the next exchange starts on a fresh name.
        if (m_bUseQorServerUrlMgr && m_hsum.IsInitialized())
            CopyText(m_sServer, m_hsum.getNextURL(), sizeof(m_sServer));
    }
    return false;
}

bool CQorScores::GetEntriesFromServer(const char* board, int first, int last, char* out, int size)
{
    // A range such as 1 to 10 passes; a start of 0 or an end before the start is refused without
    // any traffic.
    if (!board || !*board || first == 0 || last < first)
        return false;
    m_sInput[0] = 0;
    char text[1024];
    snprintf(text, sizeof(text),
        WIRE_FIELD_ACTION "=" WIRE_ACTION_GETSCORES "&" WIRE_FIELD_BOARD "=%s&" WIRE_FIELD_GAME
                          "=%s&" WIRE_FIELD_VERSION "=%s&" WIRE_FIELD_START "=%i&" WIRE_FIELD_END "=%i",
        board, m_sGame, m_sVersion, first, last);
    if (!Exchange(text))
        return false;
    // The reply is handed over before its verdict is read, so the caller can see the text of a
    // refused request too.
    if (out && size > 0 && (int)strlen(m_sInput) < size)
        memcpy(out, m_sInput, strlen(m_sInput) + 1);
    char retval[16];
    return GetItemFromBuffer(m_sInput, WIRE_FIELD_RETVAL, retval, sizeof(retval))
        && strcmp(retval, WIRE_RETVAL_OK) == 0;
}

// Sends the collected entries with the request fields after them. They are kept when the post
// fails, so the same call can be repeated, and dropped only once the server has accepted them.
bool CQorScores::PostEntriesToServer(const char* board, char* out, int size, int entryIndex, int* rankOut)
{
    if (!board || !*board || !m_sOutput[0])
        return false;
    char header[1024];
    snprintf(header, sizeof(header),
        WIRE_FIELD_ACTION "=%s&" WIRE_FIELD_GAME "=%s&" WIRE_FIELD_BOARD "=%s&" WIRE_FIELD_VERSION "=%s",
        WIRE_ACTION_ADDSCORES, m_sGame, board, m_sVersion);
    // Each collected item already ends in "&", so the header can follow directly.
    std::string text = std::string(m_sOutput) + header;
    if (text.size() >= sizeof(m_sOutput))
        return false;
    m_sInput[0] = 0;
    if (!Exchange(text.c_str()))
        return false;
    if (out && size > 0 && (int)strlen(m_sInput) < size)
        memcpy(out, m_sInput, strlen(m_sInput) + 1);
    char retval[16];
    if (!GetItemFromBuffer(m_sInput, WIRE_FIELD_RETVAL, retval, sizeof(retval))
        || strcmp(retval, WIRE_RETVAL_OK) != 0)
        return false;
    // The rank is an extra: when the reply has none for this entry, rankOut keeps its value and
    // the post still succeeds.
    if (entryIndex > 0 && rankOut) {
        char key[32], rank[32];
        snprintf(key, sizeof(key), WIRE_ROW_RANK "[%i]", entryIndex);
        if (GetItemFromBuffer(m_sInput, key, rank, sizeof(rank)))
            *rankOut = atoi(rank);
    }
    m_sOutput[0] = 0;
    return true;
}

// Stores the entries under the board's name as the ini key, so a second write for the same board
// replaces the first. The output buffer is kept.
bool CQorScores::WriteEntriesToIni(const char* board, const char* file, const char* section)
{
    if (!board || !section)
        return false;
    char header[1024];
    snprintf(header, sizeof(header), WIRE_FIELD_GAME "=%s&" WIRE_FIELD_BOARD "=%s&" WIRE_FIELD_VERSION "=%s",
        m_sGame, board, m_sVersion);
    std::string text = std::string(m_sOutput) + header;
    std::vector<char> scrambled(2 * text.size() + 64);
    if (qorEncryptToHTTPString(text.c_str(), scrambled.data(), (int)scrambled.size(), 0) != 1)
        return false;
    return WritePrivateProfileString(section, board, scrambled.data(), file) != 0;
}

// Loads one stored text into the input buffer, where the GetEntryItem calls can read it. After a
// failed read or unscramble the input is empty, so entries from an earlier load cannot be mistaken
// for these.
bool CQorScores::GetEntriesFromIni(const char* key, const char* file, const char* section)
{
    if (!key || !section)
        return false;
    m_sInput[0] = 0;
    std::vector<char> stored(ENCRYPT_SIZE);
    if (GetPrivateProfileString(section, key, "", stored.data(), (DWORD)stored.size(), file) == 0 || !stored[0])
        return false;
    if (qorDecryptFromHTTPString(stored.data(), m_sInput, sizeof(m_sInput), 0) != 1) {
        m_sInput[0] = 0;
        return false;
    }
    return true;
}
