// Trimmed comparison and the wildcard match.
#include "std/QorStrings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c)
{
    // The signed cast makes bytes 128 to 255 negative on every platform, so they pass the test:
    // 0xA0 becomes -96.
    return c != 0 && (signed char)c <= 32;
}

int FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

int CompareBytes(const char* a, const char* b, bool ignoreCase)
{
    for (;; a++, b++) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (ignoreCase) {
            x = FoldAscii((unsigned char)x);
            y = FoldAscii((unsigned char)y);
        }
        // A string that is the start of another sorts first: "ab" against "abc" gives 0 - 99 =
        // -99.
        if (x != y || !x)
            return x - y;
    }
}

// Trims s into a buffer of its own length: the fixed one for short strings, a heap one otherwise.
const char* Trimmed(const char* s, char* fixed, int fixedSize, std::vector<char>& heap)
{
    int len = (int)strlen(s);
    char* out = fixed;
    int size = fixedSize;
    // The end mark needs a byte too: with 1024 bytes, a length of 1023 still fits and 1024 goes to
    // the heap.
    if (len >= fixedSize) {
        heap.resize((size_t)len + 1);
        out = heap.data();
        size = len + 1;
    }
    QorCopyStringIgnoreLeadingAndTrailingBlanks(s, len, out, size);
    return out;
}

} // namespace

void QorCopyStringIgnoreLeadingAndTrailingBlanks(const char* src, int srcLen, char* dst, int dstSize)
{
    if (!dst || dstSize <= 0)
        return;
    int copied = 0;
    if (src && srcLen > 0) {
        int last = srcLen - 1;
        // For an all-blank source last ends at -1, the next two loops do not run and dst becomes
        // empty.
        while (last >= 0 && IsBlank(src[last]))
            last--;
        int first = 0;
        while (first <= last && IsBlank(src[first]))
            first++;
        for (int i = first; i <= last && copied < dstSize - 1; i++)
            dst[copied++] = src[i];
    }
    dst[copied] = 0;
}

int QorCompareStringIgnoreLeadingAndTrailingBlanks(const char* a, const char* b, bool ignoreCase)
{
    if (!a || !b)
        return 0;
    // The trimmed pointers lead into these buffers, so they must live until the comparison is
    // done.
    char fixedA[1024], fixedB[1024];
    std::vector<char> heapA, heapB;
    const char* ta = Trimmed(a, fixedA, sizeof(fixedA), heapA);
    const char* tb = Trimmed(b, fixedB, sizeof(fixedB), heapB);
    return CompareBytes(ta, tb, ignoreCase);
}

int Qor_WildCompare(const char* pattern, const char* text)
{
    const char* p = pattern ? pattern : "";
    const char* t = text ? text : "";
    // Up to the first '*' there is nothing to retry, so a mismatch is final. If text remains, the
    // next loop starts on a '*' and sets the retry point before it can be used.
    while (*t && *p != '*') {
        if (*p != *t && *p != '?')
            return 0;
        p++;
        t++;
    }
    // One back-tracking point: the pattern after the latest '*' and the text position to retry.
    const char* retryPattern = nullptr;
    const char* retryText = nullptr;
    while (*t) {
        if (*p == '*') {
            if (!*++p)
                return 1;
            retryPattern = p;
            retryText = t + 1;
        } else if (*p == *t || *p == '?') {
            p++;
            t++;
        } else {
            // Lets the latest '*' take one more character. For "a*bc" and "abbc", "bc" fails at
            // the first b, is retried at the second and matches.
            p = retryPattern;
            t = retryText++;
        }
    }
    // The text is used up, and a '*' left over can still match nothing.
    while (*p == '*')
        p++;
    return *p == 0;
}

void FormatWithOneString(char* out, size_t size, const char* format, const char* arg)
{
    std::string text;
    bool used = false;
    for (const char* p = format; *p; p++) {
        // Tested before "%s", so "%%s" comes out as a plain "%s" and takes no argument.
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            p++;
        } else if (p[0] == '%' && p[1] == 's' && !used) {
            text += arg;
            used = true;
            p++;
        } else
            text += *p;
    }
    // The text goes in as an argument, not as the format, so a conversion left in it is not run.
    snprintf(out, size, "%s", text.c_str());
}
