// String utilities of the library: trimming and comparing names while ignoring blanks at both ends
// (how the information files match their type, element and key names), and the wildcard match of
// the archive's name lookups.
#pragma once
#include <cstddef>

// Copies the first srcLen bytes of src without leading and trailing blanks into dst, at most
// dstSize - 1 bytes, always terminated. A blank is any byte from 1 to 32 or from 128 to 255.
void QorCopyStringIgnoreLeadingAndTrailingBlanks(const char* src, int srcLen, char* dst, int dstSize);
// Compares a and b trimmed as above, ignoring ASCII case when asked: 0 when equal, else the sign
// orders them. Either string null gives 0.
int QorCompareStringIgnoreLeadingAndTrailingBlanks(const char* a, const char* b, bool ignoreCase);

// 1 when text fits pattern, else 0: '*' any run of characters (none included), '?' exactly one,
// anything else itself, case-sensitive.
int Qor_WildCompare(const char* pattern, const char* text);

// format with its first "%s" replaced by arg and "%%" by "%", cut to size. The formats come from the
// information files, so no other conversion is ever run: it stays in the text as it stands.
void FormatWithOneString(char* out, size_t size, const char* format, const char* arg);
