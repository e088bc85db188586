// Backslash escapes for the values of the web services' form texts. Request bodies and replies are
// items of the shape key[index]=value&, so a value holding "&", "=", "[" or "]" would break the
// shape; those, the backslash and every byte above "~" travel as a backslash and three octal digits.
// The legacy pair serves the old score client and leaves bytes above "~" as they are.
#pragma once

// 1 on success, 0 when the output (outSize bytes, terminator included) would overflow; the output
// is then not a finished text.
int QorEncodeSpecialHTTPChars(const char* text, char* out, int outSize);
int QorDecodeSpecialHTTPChars(const char* text, char* out, int outSize);
// New texts of 4 x length + 1 bytes, freed by the caller with delete[]; null on failure.
char* QorEncodeSpecialHTTPChars(const char* text);
char* QorDecodeSpecialHTTPChars(const char* text);

int encodeSpecialHTTPChars(const char* text, char* out, int outSize);
int decodeSpecialHTTPChars(const char* text, char* out, int outSize);
char* encodeSpecialHTTPChars(const char* text);
char* decodeSpecialHTTPChars(const char* text);
