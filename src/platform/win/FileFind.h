// CFileFind: lists the entries of one folder whose names fit a pattern with '*' wildcards. The
// game finds its theme archives ("*.tez") and phrase packs with it, and the archive manager reads
// disk folders as archives through it. Entries come in name order, as the original platform's
// catalogue returned them, so that archives found this way always open in the same order.
#pragma once
#include <string>
#include <vector>

#include "platform/host/HostPaths.h"
#include "platform/win/String.h"

class CFileFind {
public:
    CFileFind();

    // Starts a search of the folder part of path (up to its last '/'), with the rest as the
    // pattern. False when there is no folder part, it is only the leading '/', or it does not name
    // an existing folder.
    bool FindFile(const char* path);
    // Moves to the next entry that fits the pattern; call it before reading the first one. False at
    // the end of the folder.
    bool FindNextFile();

    bool IsDirectory() const;
    // The current entry's name; buf must hold _MAX_FNAME (256) bytes, enough for any name.
    char* GetFileName(char* buf) const;
    CString GetFileName() const;
    // The current entry's full path, cut to fit size bytes and always terminated.
    char* GetFilePath(char* buf, short size) const;
    CString GetFilePath() const;

    // The pattern test: exact, case-sensitive characters; a '*' runs up to the first character
    // equal to the one after it, without backtracking. So "*.tez" fits theme.tez but not
    // my.theme.tez, "*.*" fits every name, and "abc*" fits abc.
    static bool checkWildcardFit(const char* pattern, const char* name);

private:
    int m_nIndex; // the next entry to read, from 1
    std::string m_strFolder; // the folder searched, absolute, ending in '/'
    std::vector<host::DirEntry> m_aEntries; // its entries in name order
    std::string m_strName; // the current entry
    bool m_bDirectory;
    std::string m_strPattern;
};
