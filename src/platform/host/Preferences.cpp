// The file is rewritten whole on every change, or once for a group of changes, through the one
// atomic writer (AtomicFile.h): a reader sees either the old file or the new one, never a mixture.
#include "platform/host/Preferences.h"

#include "core/host/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace host {
namespace {

    // Takes both letter cases, although Escape writes lower case only. The -1 for any other
    // character is also what Unescape uses for a digit past the end of the text.
    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so Save always has a folder name
    // to pass on.
    std::string ParentOf(const std::string& sPath)
    {
        size_t n = sPath.rfind('/');
        if (n == std::string::npos)
            return ".";
        return n == 0 ? "/" : sPath.substr(0, n);
    }

} // namespace

Preferences::Preferences()
{
    // The write and rename functions are set here and not in Clear, so a tap put in before Init
    // stays in place through Init and Term, which both call Clear.
    m_pfnWrite = &::write;
    m_pfnRename = &::rename;
    Clear();
}

Preferences::~Preferences()
{
    Term();
}

void Preferences::Clear()
{
    m_sPath.clear();
    m_map.clear();
    m_bDirty = false;
    m_bKeepFile = false;
    m_nGroupDepth = 0;
}

void Preferences::Term()
{
    // Changes an unfinished group holds would otherwise be lost.
    if (m_nGroupDepth > 0 && m_bDirty)
        Save();
    // Has to come after the save, which still needs the path, the map and the keep-file flag. A
    // second Term finds no group and no change, and writes nothing.
    Clear();
}

void Preferences::SetWriteTap(WriteFn fn)
{
    m_pfnWrite = fn ? fn : &::write;
}

void Preferences::SetRenameTap(RenameFn fn)
{
    m_pfnRename = fn ? fn : &::rename;
}

void Preferences::BeginGroup()
{
    ++m_nGroupDepth;
}

bool Preferences::EndGroup()
{
    // The order of the tests matters: the depth is lowered only when a group is open, so an
    // unmatched call cannot take it below zero. With two groups open, the inner end takes it from
    // 2 to 1 and returns without writing.
    if (m_nGroupDepth == 0 || --m_nGroupDepth > 0 || !m_bDirty)
        return true;
    if (!Save())
        return false;
    // Reached only after a successful write. After a failed one the flag stays set though the
    // group is closed, and the next Set outside a group writes the held changes too.
    m_bDirty = false;
    return true;
}

std::string Preferences::DefaultPath()
{
    const char* pszConfig = getenv("XDG_CONFIG_HOME");
    std::string sBase;
    if (pszConfig && pszConfig[0] == '/') {
        sBase = pszConfig;
    } else {
        const char* pszHome = getenv("HOME");
        if (!pszHome || !*pszHome) {
            const passwd* pw = getpwuid(getuid());
            pszHome = pw ? pw->pw_dir : nullptr;
        }
        // An empty path tells Init that there is nowhere to store the file.
        if (!pszHome || !*pszHome)
            return std::string();
        sBase = std::string(pszHome) + "/.config";
    }
    return sBase + "/lexitrope2/preferences";
}

std::string Preferences::Escape(const std::string& s)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    // The bytes must be unsigned: where char is signed, those from 0x80 up would be negative, pass
    // the c < 0x20 test and turn UTF-8 text into \x escapes.
    for (unsigned char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '=':
            out += "\\=";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                // High half first: a tab, 0x09, becomes \x09, and 0x1F becomes \x1f.
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += (char)c;
            }
        }
    }
    return out;
}

bool Preferences::Unescape(const std::string& s, std::string* pOut)
{
    // Built apart from *pOut, which is left as it was when the text turns out to be invalid.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; a text that ends in a lone backslash has
        // none.
        if (++i == s.size())
            return false;
        switch (s[i]) {
        case '\\':
        case '=':
            out += s[i];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            out += (char)(hi * 16 + lo);
            // Passes the two digits, and the loop's own step passes the x. For \x1f, hi is 1 and
            // lo is 15, giving 31.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    *pOut = out;
    return true;
}

bool Preferences::Init(const char* pszPath)
{
    Clear();
    m_sPath = pszPath ? pszPath : DefaultPath();
    // Init still succeeds without a path, but Save then refuses, so Set outside a group returns
    // false while keeping the value in memory.
    if (m_sPath.empty()) {
        fprintf(stderr, "preferences: no home folder to keep them in; they last for this run only\n");
        return true;
    }
    return Load();
}

bool Preferences::Load()
{
    FILE* f = fopen(m_sPath.c_str(), "rb");
    if (!f) {
        // No file exists at this path, or part of the path is not a folder. There is nothing to
        // protect, so m_bKeepFile stays false and later changes may be written.
        if (errno == ENOENT || errno == ENOTDIR)
            return true; // nothing stored yet
        // Something is there that we cannot read: writing our own over it would lose it.
        fprintf(stderr, "preferences: cannot read %s (%s); changes are kept for this run only\n",
            m_sPath.c_str(), strerror(errno));
        m_bKeepFile = true;
        return false;
    }
    std::string sText;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        sText.append(buf, n);
    // fread returns 0 both at the end and on an error, so the stream has to be asked before it is
    // closed.
    bool bReadError = ferror(f) != 0;
    fclose(f);
    if (bReadError) {
        fprintf(
            stderr, "preferences: reading %s failed; changes are kept for this run only\n", m_sPath.c_str());
        m_map.clear();
        m_bKeepFile = true;
        return false;
    }
    int nLine = 0;
    size_t nStart = 0;
    while (nStart < sText.size()) {
        size_t nEnd = sText.find('\n', nStart);
        // A last line without a line feed is still read; nStart then lands past the end and stops
        // the loop.
        if (nEnd == std::string::npos)
            nEnd = sText.size();
        ++nLine;
        std::string sLine = sText.substr(nStart, nEnd - nStart);
        if (!sLine.empty() && !ParseLine(sLine))
            fprintf(stderr, "preferences: %s line %d cannot be read; skipped\n", m_sPath.c_str(), nLine);
        nStart = nEnd + 1;
    }
    return true;
}

bool Preferences::ParseLine(const std::string& sLine)
{
    // A NUL cannot be part of a text the game stores: the line was damaged on disk.
    if (sLine.find('\0') != std::string::npos)
        return false;
    // Finds the first '=' that is not escaped, as a backslash takes the next character with it. In
    // a\=b=c the split is at index 4, giving key "a=b" and value "c".
    size_t nEq = std::string::npos;
    for (size_t i = 0; i < sLine.size(); ++i) {
        if (sLine[i] == '\\') {
            ++i;
        } else if (sLine[i] == '=') {
            nEq = i;
            break;
        }
    }
    std::string sKey, sValue;
    if (nEq == std::string::npos || nEq == 0 || !Unescape(sLine.substr(0, nEq), &sKey)
        || !Unescape(sLine.substr(nEq + 1), &sValue))
        return false;
    // When a key appears on several lines, the last one wins.
    m_map[sKey] = sValue;
    return true;
}

bool Preferences::Get(const std::string& sKey, std::string* psValue) const
{
    auto it = m_map.find(sKey);
    if (it == m_map.end())
        return false;
    *psValue = it->second;
    return true;
}

bool Preferences::Set(const std::string& sKey, const std::string& sValue)
{
    if (sKey.empty())
        return false;
    auto it = m_map.find(sKey);
    // An equal value is skipped only when nothing is waiting for the disk. After a failed write,
    // setting the same value again is therefore a retry.
    if (it != m_map.end() && it->second == sValue && !m_bDirty)
        return true;
    m_map[sKey] = sValue;
    m_bDirty = true;
    if (m_nGroupDepth > 0)
        return true;
    if (!Save())
        return false;
    m_bDirty = false;
    return true;
}

bool Preferences::Save()
{
    // m_bKeepFile, set by Load after a failed read, stops the write before anything on disk is
    // touched.
    if (m_sPath.empty() || m_bKeepFile)
        return false;
    std::string sDir = ParentOf(m_sPath);
    std::error_code ec;
    std::filesystem::create_directories(sDir, ec);
    if (ec) {
        fprintf(stderr, "preferences: cannot make the folder %s (%s)\n", sDir.c_str(), ec.message().c_str());
        return false;
    }
    std::string sText;
    // Escaping leaves no raw line feed in either part and no bare '=' in the key, so ParseLine
    // gets one entry per line and splits it at the right place.
    for (const auto& kv : m_map)
        sText += Escape(kv.first) + "=" + Escape(kv.second) + "\n";

    AtomicFileOptions options;
    options.nNewFileMode = 0600; // the player's own settings
    options.pfnWrite = m_pfnWrite;
    options.pfnRename = m_pfnRename;
    return WriteFileAtomic(m_sPath, sText, "preferences", &options);
}

} // namespace host
