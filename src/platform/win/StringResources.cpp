// A string's own text is the key of its translation, so a language only needs to list the texts it
// changes; a string without a translation reads as it stands.
#include "platform/win/StringResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/host/HostPaths.h"

namespace {

// The longest text a numbered string holds (its length was one byte); translations may be longer.
const size_t kMaxStringBytes = 255;

std::map<unsigned long, std::string> s_strings;
std::map<std::string, std::string> s_translations;
bool s_bLoaded = false;

// Decodes the escapes of one field. An unknown escape or a lone backslash at the end returns
// false, with out holding only the part decoded so far.
bool Unescape(const std::string& s, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\') {
            out->push_back(s[i]);
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case 't':
            out->push_back('\t');
            break;
        case 'n':
            out->push_back('\n');
            break;
        case '\\':
            out->push_back('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

// Needs exactly two tabs. The split comes before Unescape, so an escaped tab inside a field is
// never taken for a separator.
bool ParseLine(const std::string& line, std::string* kind, std::string* a, std::string* b)
{
    size_t t1 = line.find('\t');
    // Without a first tab t2 becomes npos as well, so the next test covers both cases.
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos)
        return false;
    *kind = line.substr(0, t1);
    return Unescape(line.substr(t1 + 1, t2 - t1 - 1), a) && Unescape(line.substr(t2 + 1), b);
}

bool ParseNumber(const std::string& s, unsigned long* out)
{
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned long, so strtoul cannot
    // overflow. The digit test also refuses the signs and leading spaces strtoul would accept.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = strtoul(s.c_str(), nullptr, 10);
    return true;
}

} // namespace

bool LoadStringResources(const char* pszPath)
{
    // Set before the file is opened, so after a failed load LoadString does not retry and print
    // the message on every call.
    s_bLoaded = true;
    s_strings.clear();
    s_translations.clear();
    std::string sPath = pszPath ? pszPath : host::ResourcesDir() + "strings.txt";
    std::ifstream in(sPath, std::ios::binary);
    if (!in) {
        fprintf(stderr, "strings: cannot read %s\n", sPath.c_str());
        return false;
    }
    std::string line, kind, a, b;
    int nLine = 0;
    while (std::getline(in, line)) {
        nLine++;
        // Binary mode can leave the carriage return of a CRLF line ending in place.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        unsigned long id;
        // A NUL inside the text would end it early for a C-string reader, while LoadString
        // returned the full length.
        bool bOk = ParseLine(line, &kind, &a, &b) && !memchr(b.data(), 0, b.size());
        // emplace keeps the first entry for a number or text; a repeat yields false and is
        // reported as skipped.
        if (bOk && kind == "str" && ParseNumber(a, &id) && b.size() <= kMaxStringBytes)
            bOk = s_strings.emplace(id, b).second;
        else if (bOk && kind == "loc" && !a.empty())
            bOk = s_translations.emplace(a, b).second;
        else
            bOk = false;
        if (!bOk)
            fprintf(
                stderr, "strings: %s line %d skipped (not a new str or loc line)\n", sPath.c_str(), nLine);
    }
    return true;
}

int LoadString(char** /*instance*/, unsigned long id, char* buf, int size)
{
    if (!buf || size < 1)
        return 0;
    buf[0] = 0;
    if (!s_bLoaded)
        LoadStringResources(nullptr);
    auto it = s_strings.find(id);
    if (it == s_strings.end())
        return 0;
    auto tr = s_translations.find(it->second);
    const std::string& sText = tr == s_translations.end() ? it->second : tr->second;
    // The extra byte is the terminator: a 5-byte text needs size 6. A longer text is refused
    // whole, not cut.
    if (sText.size() + 1 > (size_t)size)
        return 0;
    memcpy(buf, sText.c_str(), sText.size() + 1);
    return (int)sText.size();
}
