// The character translation table: maps the 16-bit character codes that keyboard input delivers on
// some system versions to Unicode, for the name-entry screen. The game loads one from the table
// file the build's information file names for the running system version.
#pragma once

class CQorRez;

class CQorTranslateCharsToUniCode {
public:
    // Every code maps to itself until a table is loaded.
    CQorTranslateCharsToUniCode();

    // Applies every complete "0xCCCC,0xUUUU" line of the item at path; codes the file does not name
    // keep their value. False, and the table unchanged, when rez or path is null, the item cannot
    // be read, or it is empty.
    bool LoadTable(CQorRez* rez, const char* path);
    unsigned short ToUniCode(unsigned short code) const { return m_wTable[code]; }
    // The lowest code that maps to value; 0xFFFF when none does.
    unsigned short FromUniCode(unsigned short value) const;
    // The value of four lower-case hex digits, most significant first.
    static unsigned short CalcVal(char a, char b, char c, char d);

private:
    void ApplyText(const char* text, long length);

    unsigned short m_wTable[65536];
};
