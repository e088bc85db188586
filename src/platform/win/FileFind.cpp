// CFileFind over the host's folder listing. The folder's entries are read once when the search
// starts, in the host's name order (letters compared without case, ties by byte value), the order
// the original catalogue returned them in.
#include "platform/win/FileFind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/win/Path.h"

// Searches one folder by taking a snapshot of its entries and then stepping through it. FindFile
// splits the path into folder and pattern and reads the list; each FindNextFile moves to the next
// entry that fits and records its name and kind, which the getters return. Entries created after
// FindFile are not seen until it is called again.
CFileFind::CFileFind()
    : m_nIndex(1)
    , m_bDirectory(false)
{
}

bool CFileFind::checkWildcardFit(const char* pattern, const char* name)
{
    const char* p = pattern ? pattern : "";
    const char* n = name ? name : "";
    while (*n) {
        if (*n == *p) {
            n++;
            p++;
        } else if (*p != '*') {
            return false;
        } else {
            // Here the pattern stands on a '*'. When the name reaches the character after it, both
            // are passed at once: for "*.tez" and "theme.tez", "theme" is skipped, then the '.'
            // moves the pattern on to "tez".
            if (*n == p[1])
                p += 2;
            n++;
        }
    }
    // The name is used up, so the pattern must be too, except for a rest that can stand for
    // nothing. The "*.*" case lets a name without a dot fit.
    return *p == 0 || strcmp(p, "*") == 0 || strcmp(p, "*.*") == 0;
}

bool CFileFind::FindFile(const char* path)
{
    // Resetting first means that after a failed search FindNextFile finds nothing, not entries of
    // the earlier folder.
    m_nIndex = 1;
    m_aEntries.clear();
    m_strName.clear();
    m_bDirectory = false;
    if (!path)
        return false;
    const char* slash = strrchr(path, '/');
    if (!slash || slash == path)
        return false;
    std::string folder(path, (size_t)(slash + 1 - path));
    FSSpec spec;
    if (PathToFSSpec(folder.c_str(), &spec) != noErr)
        return false;
    struct stat st;
    if (stat(spec.m_szPath, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!host::ListDir(spec.m_szPath, &m_aEntries)) {
        fprintf(stderr, "CFileFind::FindFile: cannot list %s\n", spec.m_szPath);
        return false;
    }
    m_strFolder = spec.m_szPath;
    if (m_strFolder.back() != '/')
        m_strFolder += '/';
    m_strPattern = slash + 1;
    return true;
}

bool CFileFind::FindNextFile()
{
    while (m_nIndex >= 1 && (size_t)m_nIndex <= m_aEntries.size()) {
        const host::DirEntry& entry = m_aEntries[(size_t)m_nIndex - 1];
        // Advanced before the test, so entries that do not fit are passed and the next call goes
        // on after the one returned.
        m_nIndex++;
        if (checkWildcardFit(m_strPattern.c_str(), entry.sName.c_str())) {
            m_strName = entry.sName;
            m_bDirectory = entry.bDirectory;
            return true;
        }
    }
    return false;
}

bool CFileFind::IsDirectory() const
{
    return m_bDirectory;
}

char* CFileFind::GetFileName(char* buf) const
{
    size_t n = std::min(m_strName.size(), (size_t)_MAX_FNAME - 1);
    memcpy(buf, m_strName.data(), n);
    buf[n] = 0;
    return buf;
}

CString CFileFind::GetFileName() const
{
    return CString(m_strName.c_str());
}

char* CFileFind::GetFilePath(char* buf, short size) const
{
    if (!buf || size <= 0)
        return buf;
    // Zeroing the whole buffer also supplies the terminator, as at most size - 1 bytes are copied
    // over it.
    memset(buf, 0, (size_t)size);
    std::string path = m_strFolder + m_strName;
    size_t n = std::min(path.size(), (size_t)size - 1);
    memcpy(buf, path.data(), n);
    return buf;
}

CString CFileFind::GetFilePath() const
{
    return CString((m_strFolder + m_strName).c_str());
}
