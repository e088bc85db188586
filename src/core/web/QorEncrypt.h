// The game's in-house data scrambler. It keeps saved games, the phrase database's texts, the local
// leaderboard caches and the bodies of web requests unreadable to a casual eye. Bytes become a chain
// of table look-ups written either as lowercase letters (two per byte, plus a check byte) or as raw
// bytes (the simple-binary form). The tables, the chain start and the alphabets are not in the code:
// they are read once at start-up from the key file in the resources folder, which the game's test
// servers read too. Until a key file is loaded, key index 0 does not exist and every routine fails.
#pragma once

// The key file's place in the resources folder.
#define QOR_ENCRYPT_KEY_FILE "Data/scrambler.key"

// Reads key index 0 from a key file. On failure the keys loaded before stay as they were and the
// reason goes to standard error. Start-up loads it once, before any worker thread scrambles; the
// tables are only read after that.
bool QorEncryptLoadKeyFile(const char* path);
// Forgets the loaded keys: every routine fails again until the next load.
void QorEncryptUnloadKeys();
bool QorEncryptHasKeys();

// Letter form. Every routine returns 1 on success and 0 on failure; the key index comes last.
// n bytes become 2n + 2 letters (the last pair is the check byte); the output needs 2n + 4 bytes.
int qorEncrypt(const char* text, char* out, int outSize, int key);
int qorEncryptFromBuf(const unsigned char* bytes, int length, char* out, int outSize, int key);
// L letters (trailing characters other than "a" to "z" ignored) become L / 2 - 1 bytes.
int qorDecrypt(const char* letters, char* out, int outSize, int key);
int qorDecryptToBuf(const char* letters, unsigned char* buf, int bufSize, int* lengthOut, int key);

// The letter form behind the prefix WIRE_SCRAMBLED_LETTERS (core/web/WebWire.h).
int qorEncryptToHTTPString(const char* text, char* out, int outSize, int key);
int qorEncryptFromBufToHTTPString(const unsigned char* bytes, int length, char* out, int outSize, int key);
// A text in that form is unscrambled (1); any other text, a plain server reply for one, is copied
// into the output as it stands and the result is 0.
int qorDecryptFromHTTPString(const char* text, char* out, int outSize, int key);
int qorDecryptFromHTTPStringToBuf(const char* text, unsigned char* buf, int bufSize, int* lengthOut, int key);

// Simple-binary form: n bytes in, n scrambled bytes out, no check byte.
int qorEncryptSimpleBinary(const unsigned char* in, unsigned char* out, int length, int key);
int qorDecryptSimpleBinary(const unsigned char* in, unsigned char* out, int length, int key);
// Bytes first..last (inclusive) into the output from the offset.
int qorEncryptSimpleBinary(
    const unsigned char* in, int first, int last, unsigned char* out, int offset, int outSize, int key);
int qorDecryptSimpleBinary(
    const unsigned char* in, int first, int last, unsigned char* out, int offset, int outSize, int key);
// Writes the prefix WIRE_SCRAMBLED_BINARY and the n scrambled bytes; returns the number of
// bytes written (prefix and data), 0 on failure. The output needs room for the prefix and n bytes.
int qorEncryptSimpleBinaryToHTTPString(const unsigned char* in, char* out, int length, int key);
// Unscrambles the bytes after the prefix's fourth "="; the output needs room for textLength bytes.
int qorDecryptSimpleBinaryFromHTTPString(const char* text, unsigned char* out, int textLength, int key);

// The letter alphabets without the chain: two letters per byte and a terminating zero.
int QorEncryptRawBytesToHexString(const unsigned char* bytes, int length, char* out);
int QorEncryptHexStringToRawBytes(const char* letters, int length, unsigned char* out);
// The letter of the high or low alphabet for 0..15, a blank otherwise.
char decimalToHexCharSecret(int value, bool high);
// The position of a letter in the high or low alphabet, 32 when it is not there.
int hexCharToDecimalSecret(char letter, bool high);
// The first position in a 256-byte table that holds the value, 0 when none.
int QorEncryptFindIndexFromValueInKey(const unsigned char* table, unsigned char value);
