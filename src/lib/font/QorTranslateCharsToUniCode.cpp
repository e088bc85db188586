// The translation table and its file reader. The reader matches a fixed 13-character pattern,
// "0x" four hex digits "," "0x" four hex digits, skipping whatever does not fit the next position,
// so a table written with stray blanks, upper case or comments between the fields still reads.
#include "lib/font/QorTranslateCharsToUniCode.h"

#include "core/rez/QorRez.h"

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

int HexVal(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Whether c may fill pattern position pos (0-based).
bool Fits(int pos, char c)
{
    switch (pos) {
    case 0:
    case 7:
        return c == '0';
    case 1:
    case 8:
        return c == 'x';
    case 6:
        return c == ',';
    default:
        return IsHex(c);
    }
}

} // namespace

CQorTranslateCharsToUniCode::CQorTranslateCharsToUniCode()
{
    for (unsigned long c = 0; c < 65536; c++)
        m_wTable[c] = (unsigned short)c;
}

unsigned short CQorTranslateCharsToUniCode::CalcVal(char a, char b, char c, char d)
{
    return (unsigned short)(HexVal(a) << 12 | HexVal(b) << 8 | HexVal(c) << 4 | HexVal(d));
}

unsigned short CQorTranslateCharsToUniCode::FromUniCode(unsigned short value) const
{
    for (unsigned long c = 0; c < 65536; c++)
        if (m_wTable[c] == value)
            return (unsigned short)c;
    return 0xFFFF;
}

bool CQorTranslateCharsToUniCode::LoadTable(CQorRez* rez, const char* path)
{
    if (!rez || !path)
        return false;
    void* data = nullptr;
    long size = -1;
    if (!rez->Get(path, &data, &size, nullptr, nullptr))
        return false;
    if (!data || size <= 0) {
        delete[](char*) data;
        return false;
    }
    ApplyText((const char*)data, size);
    delete[](char*) data;
    return true;
}

void CQorTranslateCharsToUniCode::ApplyText(const char* text, long length)
{
    char held[13];
    int pos = 0;
    bool skipLine = false;
    for (long i = 0; i < length; i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            pos = 0;
            skipLine = false;
            continue;
        }
        if (skipLine || c == ' ' || c == '\t')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (!Fits(pos, c))
            continue;
        held[pos++] = c;
        if (pos == 13) {
            unsigned short code = CalcVal(held[2], held[3], held[4], held[5]);
            m_wTable[code] = CalcVal(held[9], held[10], held[11], held[12]);
            pos = 0;
            skipLine = true;
        }
    }
}
