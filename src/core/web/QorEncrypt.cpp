// The game's in-house data scrambler: the key file reader, the chain of table look-ups and the letter,
// simple-binary and web-request forms built on it.
#include "core/web/QorEncrypt.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/web/WebWire.h"

namespace {

// Turns bytes into scrambled bytes or letters and back, using one key set read from a text file
// and held in s_Key. The key file has to be loaded first; until then the conversions refuse and
// return 0. A plain byte is looked up in table A's inverse, XORed with the position of the byte
// before it and written through table B's inverse, and decryption undoes these steps in reverse.
// The letter forms add a check byte and spell each byte as two letters, while the simple-binary
// forms keep the length and carry no check. The web forms put a prefix in front and find the data
// again by its "=" signs.
const char kHttpLetterPrefix[] = WIRE_SCRAMBLED_LETTERS;
const char kHttpBinaryPrefix[] = WIRE_SCRAMBLED_BINARY;
const char kHttpMarker[] = WIRE_SCRAMBLED;
const int kHttpMarkerLength = (int)WIRE_HEAD_LEN(WIRE_SCRAMBLED);

struct QorKey {
    bool bLoaded;
    unsigned char aryA[256]; // table A: a byte's position here is what the chain carries
    unsigned char aryB[256]; // table B: the chain's value is written as its position here
    unsigned char aryPosA[256]; // inverse of table A
    unsigned char aryPosB[256]; // inverse of table B
    unsigned char nChainStart;
    char aryHigh[16];
    char aryLow[16];
};

QorKey s_Key;

bool IsKeyUsable(int key)
{
    // Key number 0 is the one set there is. The loaded flag matters because an empty s_Key is all
    // zeros, and look-ups in it would give output that cannot be turned back.
    return key == 0 && s_Key.bLoaded;
}

void ScrambleBytes(const unsigned char* in, int length, unsigned char* out)
{
    // The chain carries the position p, not the output byte, and in[i] is read before out[i] is
    // written, so in and out may be the same buffer.
    unsigned char prev = s_Key.nChainStart;
    for (int i = 0; i < length; ++i) {
        unsigned char p = s_Key.aryPosA[in[i]];
        out[i] = s_Key.aryPosB[p ^ prev];
        prev = p;
    }
}

void UnscrambleBytes(const unsigned char* in, int length, unsigned char* out)
{
    // run holds the complement of the current position. With start 0x10 and a first position of
    // 0x35, the table B look-up gives 0x25; run goes from 0xEF to 0xCA, whose complement is 0x35
    // again. The next step cancels that position in the same way, so no separate previous value is
    // needed.
    unsigned char run = (unsigned char)~s_Key.nChainStart;
    for (int i = 0; i < length; ++i) {
        run ^= s_Key.aryB[in[i]];
        out[i] = s_Key.aryA[(unsigned char)~run];
    }
}

int AlphabetPosition(const char* alphabet, char letter)
{
    for (int i = 0; i < 16; ++i)
        if (alphabet[i] == letter)
            return i;
    // 32 lies outside the 0 to 15 of a real position, so callers can tell a letter that is not in
    // the alphabet.
    return 32;
}

// One letter pair as a byte; letters outside the alphabets are not refused here, the check byte
// catches them.
unsigned char PairToByte(const char* pair)
{
    int high = AlphabetPosition(s_Key.aryHigh, pair[0]);
    int low = AlphabetPosition(s_Key.aryLow, pair[1]);
    // Positions 10 and 5 give 165. An unknown first letter gives 32 << 4 = 512, which the cast
    // reduces to 0; an unknown second letter adds 32 to the high half.
    return (unsigned char)((high << 4) + low);
}

void ByteToPair(unsigned char value, char* pair)
{
    pair[0] = s_Key.aryHigh[value >> 4];
    pair[1] = s_Key.aryLow[value & 15];
}

// Scrambles the bytes and their check byte into letters; the caller has checked the sizes.
void EncryptLetters(const unsigned char* bytes, int length, char* out)
{
    unsigned char check = 0;
    unsigned char prev = s_Key.nChainStart;
    // Runs once past the data: the extra pass sends the XOR of all plain bytes through the same
    // chain. Three bytes therefore become eight letters and a terminator, nine characters in all.
    for (int i = 0; i <= length; ++i) {
        unsigned char b;
        if (i < length) {
            b = bytes[i];
            check ^= b;
        } else {
            b = check;
        }
        unsigned char p = s_Key.aryPosA[b];
        ByteToPair(s_Key.aryPosB[p ^ prev], out + 2 * i);
        prev = p;
    }
    out[2 * (length + 1)] = 0;
}

// Letters without their trailing non-letters (a line end after the data, for one).
int LetterLength(const char* letters)
{
    int length = (int)strlen(letters);
    // Trimming cannot eat data, since ParseAlphabet admits only a to z into both alphabets.
    // Characters before the last letter are not looked at.
    while (length > 0 && !(letters[length - 1] >= 'a' && letters[length - 1] <= 'z'))
        --length;
    return length;
}

// Unscrambles L / 2 letter pairs, writes the first L / 2 - 1 plain bytes and tests the last against
// their XOR.
bool DecryptLetters(const char* letters, int pairs, unsigned char* out)
{
    unsigned char run = (unsigned char)~s_Key.nChainStart;
    unsigned char check = 0;
    for (int i = 0; i < pairs; ++i) {
        run ^= s_Key.aryB[PairToByte(letters + 2 * i)];
        unsigned char plain = s_Key.aryA[(unsigned char)~run];
        if (i + 1 < pairs) {
            // Bytes are written before the check byte is reached, so out has already been
            // overwritten when the result is false.
            out[i] = plain;
            check ^= plain;
        } else {
            return plain == check;
        }
    }
    return false;
}

bool StartsWithMarker(const char* text, int length)
{
    // The length is tested first, so a text that is not longer than the marker is never compared.
    // Case is ignored.
    return length > kHttpMarkerLength && strncasecmp(text, kHttpMarker, kHttpMarkerLength) == 0;
}

// Key file reading.

bool ParseHexByte(const char* token, unsigned char* value)
{
    // Both digits are tested because strtoul alone would also take a sign or a bare "0x".
    if (strlen(token) != 2 || !isxdigit((unsigned char)token[0]) || !isxdigit((unsigned char)token[1]))
        return false;
    *value = (unsigned char)strtoul(token, nullptr, 16);
    return true;
}

bool ParseAlphabet(const char* token, char* alphabet)
{
    if (strlen(token) != 16)
        return false;
    for (int i = 0; i < 16; ++i) {
        // memchr searches only the letters before this one, so a repeat is refused.
        // AlphabetPosition can undo a letter only if it stands at one place. The result is 16
        // characters with no terminator.
        if (token[i] < 'a' || token[i] > 'z' || memchr(token, token[i], i) != nullptr)
            return false;
        alphabet[i] = token[i];
    }
    return true;
}

bool IsPermutation(const unsigned char* table, unsigned char* inverse)
{
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        // With 256 entries and no repeat, each byte value must occur once, so the inverse is
        // filled completely. On a repeat it is left half written.
        if (seen[table[i]])
            return false;
        seen[table[i]] = true;
        inverse[table[i]] = (unsigned char)i;
    }
    return true;
}

} // namespace

bool QorEncryptLoadKeyFile(const char* path)
{
    if (path == nullptr) {
        fprintf(stderr, "QorEncryptLoadKeyFile: no path\n");
        return false;
    }
    FILE* file = fopen(path, "r");
    if (file == nullptr) {
        fprintf(stderr, "QorEncryptLoadKeyFile: cannot open %s\n", path);
        return false;
    }
    // The file is parsed into a local key and copied to s_Key only after every test has passed, so
    // a failed load leaves the keys already in use as they were.
    QorKey key;
    memset(&key, 0, sizeof(key));
    int countA = 0, countB = 0;
    bool haveChain = false, haveHigh = false, haveLow = false;
    char line[256];
    int lineNumber = 0;
    bool ok = true;
    while (ok && fgets(line, sizeof(line), file) != nullptr) {
        ++lineNumber;
        // A full buffer without a line end means the rest of the line is still unread and would be
        // taken for a new line.
        if (strchr(line, '\n') == nullptr && !feof(file)) {
            fprintf(stderr, "QorEncryptLoadKeyFile: %s line %d is too long\n", path, lineNumber);
            ok = false;
            break;
        }
        char* save = nullptr;
        char* name = strtok_r(line, " \t\r\n", &save);
        if (name == nullptr || name[0] == '#')
            continue;
        char* token = strtok_r(nullptr, " \t\r\n", &save);
        if (strcmp(name, "a") == 0 || strcmp(name, "b") == 0) {
            unsigned char* table = name[0] == 'a' ? key.aryA : key.aryB;
            // The count carries over from line to line, because 256 hex pairs do not fit in one
            // line buffer: a table may be given as sixteen "a" lines of sixteen bytes.
            int& count = name[0] == 'a' ? countA : countB;
            for (; token != nullptr; token = strtok_r(nullptr, " \t\r\n", &save)) {
                // The count is tested first, so a 257th byte is refused before it could be stored
                // past the table.
                if (count >= 256 || !ParseHexByte(token, &table[count])) {
                    ok = false;
                    break;
                }
                ++count;
            }
        } else if (strcmp(name, "chain") == 0) {
            // Only the first token after the name is read; what follows on a chain, high or low
            // line is ignored.
            ok = token != nullptr && ParseHexByte(token, &key.nChainStart);
            haveChain = ok;
        } else if (strcmp(name, "high") == 0) {
            ok = token != nullptr && ParseAlphabet(token, key.aryHigh);
            haveHigh = ok;
        } else if (strcmp(name, "low") == 0) {
            ok = token != nullptr && ParseAlphabet(token, key.aryLow);
            haveLow = ok;
        } else {
            ok = false;
        }
        if (!ok)
            fprintf(stderr, "QorEncryptLoadKeyFile: %s line %d is not a valid '%s' line\n", path, lineNumber,
                name);
    }
    fclose(file);
    if (!ok)
        return false;
    // The counts have to be tested apart from the values, since the unread end of a short table is
    // just zeros.
    if (!haveChain || !haveHigh || !haveLow || countA != 256 || countB != 256) {
        fprintf(stderr, "QorEncryptLoadKeyFile: %s is incomplete (chain %d, high %d, low %d, a %d, b %d)\n",
            path, haveChain, haveHigh, haveLow, countA, countB);
        return false;
    }
    if (!IsPermutation(key.aryA, key.aryPosA) || !IsPermutation(key.aryB, key.aryPosB)) {
        fprintf(stderr, "QorEncryptLoadKeyFile: %s: a table is not a permutation of the 256 bytes\n", path);
        return false;
    }
    key.bLoaded = true;
    s_Key = key;
    return true;
}

void QorEncryptUnloadKeys()
{
    memset(&s_Key, 0, sizeof(s_Key));
}

bool QorEncryptHasKeys()
{
    return s_Key.bLoaded;
}

int qorEncryptFromBuf(const unsigned char* bytes, int length, char* out, int outSize, int key)
{
    if (bytes == nullptr || out == nullptr || length < 1 || !IsKeyUsable(key))
        return 0;
    // Asks for 2 * length + 4 characters, one more than the letters, check pair and terminator
    // take: three bytes need an outSize of 10. Dividing the size rather than doubling the length
    // keeps the test from overflowing.
    if (outSize < 4 || (outSize - 4) / 2 < length)
        return 0;
    EncryptLetters(bytes, length, out);
    return 1;
}

int qorEncrypt(const char* text, char* out, int outSize, int key)
{
    if (text == nullptr)
        return 0;
    size_t length = strlen(text);
    // Keeps the cast to int exact. An empty text passes here but is refused by qorEncryptFromBuf,
    // which wants at least one byte.
    if (length > 0x3FFFFFFF)
        return 0;
    return qorEncryptFromBuf((const unsigned char*)text, (int)length, out, outSize, key);
}

int qorDecryptToBuf(const char* letters, unsigned char* buf, int bufSize, int* lengthOut, int key)
{
    if (letters == nullptr || buf == nullptr || letters[0] == 0 || !IsKeyUsable(key))
        return 0;
    int length = LetterLength(letters);
    if (length < 2)
        return 0;
    // An odd last letter is dropped. One pair alone is just a check byte, so it succeeds only if
    // it decodes to 0, with a length of 0.
    int pairs = length / 2;
    // Only the plain bytes are written here, not the check byte, so the buffer needs no room for it.
    if (bufSize < pairs - 1)
        return 0;
    if (!DecryptLetters(letters, pairs, buf))
        return 0;
    if (lengthOut != nullptr)
        *lengthOut = pairs - 1;
    return 1;
}

int qorDecrypt(const char* letters, char* out, int outSize, int key)
{
    if (letters == nullptr || out == nullptr || letters[0] == 0 || !IsKeyUsable(key))
        return 0;
    int length = LetterLength(letters);
    if (length < 2)
        return 0;
    int pairs = length / 2;
    // The check byte's place is reused for the terminator: eight letters are four pairs, three
    // characters and the final zero. Data that may contain zero bytes needs qorDecryptToBuf, which
    // reports a length.
    if (outSize < pairs)
        return 0;
    if (!DecryptLetters(letters, pairs, (unsigned char*)out))
        return 0;
    out[pairs - 1] = 0;
    return 1;
}

int qorEncryptFromBufToHTTPString(const unsigned char* bytes, int length, char* out, int outSize, int key)
{
    if (bytes == nullptr || out == nullptr || length < 1 || outSize < 1 || !IsKeyUsable(key))
        return 0;
    char prefix[64];
    int prefixLength = snprintf(prefix, sizeof(prefix), kHttpLetterPrefix, key);
    // The same room as in qorEncryptFromBuf, counted after the prefix. The prefix is copied
    // without a terminator because EncryptLetters ends the string.
    if (outSize - prefixLength < 4 || (outSize - prefixLength - 4) / 2 < length)
        return 0;
    memcpy(out, prefix, prefixLength);
    EncryptLetters(bytes, length, out + prefixLength);
    return 1;
}

int qorEncryptToHTTPString(const char* text, char* out, int outSize, int key)
{
    if (text == nullptr)
        return 0;
    size_t length = strlen(text);
    if (length > 0x3FFFFFFF)
        return 0;
    return qorEncryptFromBufToHTTPString((const unsigned char*)text, (int)length, out, outSize, key);
}

namespace {

// The data of a letter-form web string: what follows its last "=", when that stands after the marker.
const char* HttpLetterData(const char* text)
{
    int length = (int)strnlen(text, 0x3FFFFFFF);
    if (!StartsWithMarker(text, length))
        return nullptr;
    // The data is letters only, so the last "=" is the one right before it. An "=" within the
    // marker does not count.
    const char* equals = strrchr(text, '=');
    if (equals == nullptr || equals - text < kHttpMarkerLength)
        return nullptr;
    return equals + 1;
}

} // namespace

int qorDecryptFromHTTPString(const char* text, char* out, int outSize, int key)
{
    if (text == nullptr || out == nullptr || outSize < 1 || !IsKeyUsable(key))
        return 0;
    const char* data = HttpLetterData(text);
    if (data != nullptr && qorDecrypt(data, out, outSize, key))
        return 1;
    // Text that is not scrambled, or fails its check, is passed on as it stands, cut to fit. The 0
    // returned then still comes with a filled out, unlike the refusal above. out must not overlap
    // text, which is read again here after decryption may have written to out.
    size_t copy = strnlen(text, outSize - 1);
    memcpy(out, text, copy);
    out[copy] = 0;
    return 0;
}

int qorDecryptFromHTTPStringToBuf(const char* text, unsigned char* buf, int bufSize, int* lengthOut, int key)
{
    if (text == nullptr || buf == nullptr || bufSize < 1 || !IsKeyUsable(key))
        return 0;
    const char* data = HttpLetterData(text);
    if (data != nullptr && qorDecryptToBuf(data, buf, bufSize, lengthOut, key))
        return 1;
    // The plain text as it stands; the length reported is what the buffer took.
    size_t copy = strnlen(text, bufSize);
    // No terminator is added, so the caller has to go by the reported length.
    memcpy(buf, text, copy);
    if (lengthOut != nullptr)
        *lengthOut = (int)copy;
    return 0;
}

int qorEncryptSimpleBinary(const unsigned char* in, unsigned char* out, int length, int key)
{
    if (in == nullptr || out == nullptr || length < 1 || !IsKeyUsable(key))
        return 0;
    ScrambleBytes(in, length, out);
    return 1;
}

int qorDecryptSimpleBinary(const unsigned char* in, unsigned char* out, int length, int key)
{
    if (in == nullptr || out == nullptr || length < 1 || !IsKeyUsable(key))
        return 0;
    // There is no check byte in this form, so 1 means only that the arguments were accepted, not
    // that the data was scrambled with this key.
    UnscrambleBytes(in, length, out);
    return 1;
}

namespace {

bool RangeAccepted(
    const unsigned char* in, int first, int last, const unsigned char* out, int offset, int outSize, int key)
{
    // last is inclusive and must be above first, so a single byte is refused. With first 2, last 5
    // and offset 4, four bytes go to places 4 to 7 and outSize must be at least 8. in must reach
    // as far as last.
    return in != nullptr && out != nullptr && outSize > 0 && IsKeyUsable(key) && first >= 0 && first < last
        && last < outSize && offset >= 0 && offset + (last - first) < outSize;
}

} // namespace

int qorEncryptSimpleBinary(
    const unsigned char* in, int first, int last, unsigned char* out, int offset, int outSize, int key)
{
    if (!RangeAccepted(in, first, last, out, offset, outSize, key))
        return 0;
    ScrambleBytes(in + first, last - first + 1, out + offset);
    return 1;
}

int qorDecryptSimpleBinary(
    const unsigned char* in, int first, int last, unsigned char* out, int offset, int outSize, int key)
{
    if (!RangeAccepted(in, first, last, out, offset, outSize, key))
        return 0;
    UnscrambleBytes(in + first, last - first + 1, out + offset);
    return 1;
}

int qorEncryptSimpleBinaryToHTTPString(const unsigned char* in, char* out, int length, int key)
{
    if (in == nullptr || out == nullptr || length < 1 || !IsKeyUsable(key))
        return 0;
    char prefix[64];
    int prefixLength = snprintf(prefix, sizeof(prefix), kHttpBinaryPrefix, key);
    memcpy(out, prefix, prefixLength);
    ScrambleBytes(in, length, (unsigned char*)out + prefixLength);
    // Returns the total size instead of 1, because the scrambled bytes may include zeros and no
    // terminator is written. out needs room for prefix and data, and must be apart from in, since
    // the prefix is written first.
    return prefixLength + length;
}

int qorDecryptSimpleBinaryFromHTTPString(const char* text, unsigned char* out, int textLength, int key)
{
    if (text == nullptr || out == nullptr || !IsKeyUsable(key) || !StartsWithMarker(text, textLength))
        return 0;
    int equalsSeen = 0;
    // The fourth "=" is counted from the front, since the raw data may itself contain "=" bytes;
    // it must fall within the first 64 characters. In a text of 40 with that sign at index 29, ten
    // data bytes follow. If nothing follows, the call below refuses the zero length.
    int limit = textLength < 64 ? textLength : 64;
    for (int j = 0; j < limit; ++j) {
        if (text[j] == '=' && ++equalsSeen == 4)
            return qorDecryptSimpleBinary((const unsigned char*)text + j + 1, out, textLength - j - 1, key);
    }
    return 0;
}

int QorEncryptRawBytesToHexString(const unsigned char* bytes, int length, char* out)
{
    if (bytes == nullptr || out == nullptr || length < 1 || !s_Key.bLoaded)
        return 0;
    // Only spells bytes as letters, with no chain and no check byte. out must hold 2 * length + 1
    // characters.
    for (int i = 0; i < length; ++i)
        ByteToPair(bytes[i], out + 2 * i);
    out[2 * length] = 0;
    return 1;
}

int QorEncryptHexStringToRawBytes(const char* letters, int length, unsigned char* out)
{
    if (letters == nullptr || out == nullptr || length < 2 || !s_Key.bLoaded)
        return 0;
    // An odd last letter is ignored, and unknown letters still produce a byte, as there is no
    // check to catch them.
    for (int i = 0; i < length / 2; ++i)
        out[i] = PairToByte(letters + 2 * i);
    return 1;
}

char decimalToHexCharSecret(int value, bool high)
{
    // A blank cannot be mistaken for a digit, since the alphabets hold only a to z.
    if (value < 0 || value > 15 || !s_Key.bLoaded)
        return ' ';
    return high ? s_Key.aryHigh[value] : s_Key.aryLow[value];
}

int hexCharToDecimalSecret(char letter, bool high)
{
    // The same answer as for a letter that is not in the alphabet.
    if (!s_Key.bLoaded)
        return 32;
    return AlphabetPosition(high ? s_Key.aryHigh : s_Key.aryLow, letter);
}

int QorEncryptFindIndexFromValueInKey(const unsigned char* table, unsigned char value)
{
    if (table == nullptr)
        return 0;
    for (int i = 0; i < 256; ++i)
        if (table[i] == value)
            return i;
    // 0 is also the answer when the value stands at place 0, so the result is clear only for a
    // table that contains every value.
    return 0;
}
