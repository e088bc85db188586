// CFileFind over opendir/readdir. The folder's entries are read once when the search starts and
// sorted the way the original catalogue ordered names: letters compared without case, ties by
// byte value.
#include "platform/win/FileFind.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/win/Path.h"

namespace {

int FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool NameOrder(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int x = FoldAscii((unsigned char)a[i]), y = FoldAscii((unsigned char)b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

CFileFind::CFileFind()
    : m_nIndex(1)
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
            if (*n == p[1])
                p += 2;
            n++;
        }
    }
    return *p == 0 || strcmp(p, "*") == 0 || strcmp(p, "*.*") == 0;
}

bool CFileFind::FindFile(const char* path)
{
    m_nIndex = 1;
    m_aEntries.clear();
    m_strName.clear();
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
    DIR* d = opendir(spec.m_szPath);
    if (!d) {
        fprintf(stderr, "CFileFind::FindFile: cannot list %s\n", spec.m_szPath);
        return false;
    }
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            m_aEntries.push_back(e->d_name);
    }
    closedir(d);
    std::sort(m_aEntries.begin(), m_aEntries.end(), NameOrder);
    m_strFolder = spec.m_szPath;
    if (m_strFolder.back() != '/')
        m_strFolder += '/';
    m_strPattern = slash + 1;
    return true;
}

bool CFileFind::FindNextFile()
{
    while (m_nIndex >= 1 && (size_t)m_nIndex <= m_aEntries.size()) {
        const std::string& name = m_aEntries[(size_t)m_nIndex - 1];
        m_nIndex++;
        if (checkWildcardFit(m_strPattern.c_str(), name.c_str())) {
            m_strName = name;
            return true;
        }
    }
    return false;
}

bool CFileFind::IsDirectory() const
{
    if (m_strName.empty())
        return false;
    struct stat st;
    return stat((m_strFolder + m_strName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
