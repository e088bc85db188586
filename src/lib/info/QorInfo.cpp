// The information-file reader: line scanning, the element table and its lookups.
#include "lib/info/QorInfo.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

#include "core/rez/QorRez.h"
#include "std/LogHook.h"
#include "std/QorStrings.h"
#include "std/QorSystem.h"
#include "platform/win/Path.h"

namespace {

// Names are matched without their surrounding blanks and without case.
bool NamesEqual(const char* a, const char* b)
{
    return a && b && QorCompareStringIgnoreLeadingAndTrailingBlanks(a, b, true) == 0;
}

// Values of parameters named as passwords stay out of the log (the services' secrets live in the
// information files).
bool IsSecretName(const char* name, size_t length)
{
    static const char kSecret[] = "password";
    const size_t n = sizeof(kSecret) - 1;
    // The word may stand anywhere in the name, so DbPassword2 counts too. Written as a sum, the
    // bound also holds for names shorter than the word: with length 5, 0 + 8 <= 5 fails at once,
    // where an unsigned subtraction would wrap.
    for (size_t i = 0; i + n <= length; ++i)
        if (strncasecmp(name + i, kSecret, n) == 0)
            return true;
    return false;
}

// The text need not be terminated, as length decides what is copied. The caller owns the copy and
// frees it with delete[]; null means there was no memory.
char* CopyText(const char* text, size_t length)
{
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || IsLineEnd(c);
}

// Takes the character after a backslash. One without a special meaning stands for itself, which is
// how a value can hold a backslash, or a # that would otherwise start a comment.
char Unescape(char c)
{
    switch (c) {
    case 'n':
        return 10;
    case 't':
        return 9;
    case 'v':
        return 11;
    case 'b':
        return 8;
    case 'r':
        return 13;
    case 'f':
        return 12;
    case 'a':
        return 7;
    default:
        return c;
    }
}

// The integer conversions keep the default when no digit was read, and clamp what does not fit.
template <typename T> T ParseSigned(const char* s, T def, int base)
{
    if (!s)
        return def;
    char* end = nullptr;
    long long v = strtoll(s, &end, base);
    if (end == s)
        return def;
    // For int, 3000000000 becomes 2147483647. Where T is as wide as long long these tests cannot
    // hold, and strtoll has already clamped.
    if (v > (long long)std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    if (v < (long long)std::numeric_limits<T>::min())
        return std::numeric_limits<T>::min();
    return (T)v;
}

// strtoull accepts a minus sign and wraps the result, so -1 comes out as the largest value of T.
template <typename T> T ParseUnsigned(const char* s, T def, int base)
{
    if (!s)
        return def;
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, base);
    if (end == s)
        return def;
    if (v > (unsigned long long)std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    return (T)v;
}

} // namespace

// ---- CQorInfoElemParam ----

CQorInfoElemParam::CQorInfoElemParam()
    : m_sName(nullptr)
    , m_sVal(nullptr)
{
}

CQorInfoElemParam::~CQorInfoElemParam()
{
    delete[] m_sName;
    delete[] m_sVal;
}

// The old name is freed before the new one is copied, so the argument must not point into it. Null
// clears the name and counts as success; false means the copy failed and the name is now null.
bool CQorInfoElemParam::SetName(const char* name)
{
    delete[] m_sName;
    m_sName = name ? CopyText(name, strlen(name)) : nullptr;
    return !name || m_sName;
}

bool CQorInfoElemParam::SetVal(const char* val)
{
    delete[] m_sVal;
    m_sVal = val ? CopyText(val, strlen(val)) : nullptr;
    return !val || m_sVal;
}

int CQorInfoElemParam::GetValInt(int def, int base) const
{
    return ParseSigned<int>(m_sVal, def, base);
}

long CQorInfoElemParam::GetValLong(long def, int base) const
{
    return ParseSigned<long>(m_sVal, def, base);
}

unsigned int CQorInfoElemParam::GetValUnsignedInt(unsigned int def, int base) const
{
    return ParseUnsigned<unsigned int>(m_sVal, def, base);
}

unsigned long CQorInfoElemParam::GetValUnsignedLong(unsigned long def, int base) const
{
    return ParseUnsigned<unsigned long>(m_sVal, def, base);
}

// Base 0 takes the base from the prefix, so 0x10 is 16 and 010 is 8. The default stands in for a
// missing value only.
int64_t CQorInfoElemParam::GetValInt64(int64_t def) const
{
    if (!m_sVal)
        return def;
    return (int64_t)strtoll(m_sVal, nullptr, 0);
}

double CQorInfoElemParam::GetValDouble(double def) const
{
    if (!m_sVal)
        return def;
    char* end = nullptr;
    double v = strtod(m_sVal, &end);
    return end == m_sVal ? def : v;
}

// NAN as the inner default marks a missing or unreadable number, so one test covers both and the
// text nan as well. 1e39 is beyond FLT_MAX and gives def.
float CQorInfoElemParam::GetValFloat(float def) const
{
    double v = GetValDouble(NAN);
    // A number float cannot hold keeps the default rather than turning into infinity.
    if (std::isnan(v) || std::fabs(v) > FLT_MAX)
        return def;
    return (float)v;
}

// Just the words true and false are understood; 1, yes or an empty value gives def.
bool CQorInfoElemParam::GetValBool(bool def) const
{
    if (!m_sVal)
        return def;
    if (QorCompareStringIgnoreLeadingAndTrailingBlanks(m_sVal, "true", true) == 0)
        return true;
    if (QorCompareStringIgnoreLeadingAndTrailingBlanks(m_sVal, "false", true) == 0)
        return false;
    return def;
}

// ---- CQorInfoElem ----

CQorInfoElem::CQorInfoElem(CQorInfoType* type)
    : m_pInfoType(type)
{
}

// The element owns its parameters. Each is unlinked before it is freed, so the next GetFirstParam
// does not meet a deleted one.
CQorInfoElem::~CQorInfoElem()
{
    while (CQorInfoElemParam* p = GetFirstParam()) {
        m_lstParams.Delete(p);
        delete p;
    }
}

CQorInfoElemParam* CQorInfoElem::GetParam(const char* name) const
{
    if (!name)
        return nullptr;
    for (CQorInfoElemParam* p = GetFirstParam(); p; p = p->Next())
        if (NamesEqual(p->GetName(), name))
            return p;
    return nullptr;
}

// The typed getters below work the same way: find the parameter, let it convert its own text, and
// return def when there is no such parameter.
const char* CQorInfoElem::GetVal(const char* name, const char* def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetVal(def) : def;
}

int CQorInfoElem::GetValInt(const char* name, int def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValInt(def) : def;
}

long CQorInfoElem::GetValLong(const char* name, long def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValLong(def) : def;
}

unsigned int CQorInfoElem::GetValUnsignedInt(const char* name, unsigned int def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValUnsignedInt(def) : def;
}

unsigned long CQorInfoElem::GetValUnsignedLong(const char* name, unsigned long def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValUnsignedLong(def) : def;
}

int64_t CQorInfoElem::GetValInt64(const char* name, int64_t def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValInt64(def) : def;
}

float CQorInfoElem::GetValFloat(const char* name, float def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValFloat(def) : def;
}

double CQorInfoElem::GetValDouble(const char* name, double def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValDouble(def) : def;
}

bool CQorInfoElem::GetValBool(const char* name, bool def) const
{
    CQorInfoElemParam* p = GetParam(name);
    return p ? p->GetValBool(def) : def;
}

// Splits at the first =, so path=a=b stores the name path and the value a=b. Blanks around the =
// stay in both parts; the name lookup ignores them. A line without =, or with nothing before it,
// is refused.
bool CQorInfoElem::AddElemParamFromLine(const char* line)
{
    if (!line)
        return false;
    const char* eq = strchr(line, '=');
    if (!eq || eq == line)
        return false;
    char* name = CopyText(line, eq - line);
    if (!name)
        return false;
    bool added = false;
    // The first of two equal names wins; a later one is dropped and reported as false.
    if (!GetParam(name)) {
        CQorInfoElemParam* p = new (std::nothrow) CQorInfoElemParam;
        // The parameter joins the list once both texts are copied; otherwise deleting it frees
        // whichever copy succeeded.
        if (p && p->SetName(name) && p->SetVal(eq + 1)) {
            m_lstParams.InsertLast(p);
            added = true;
        } else {
            delete p;
        }
    }
    delete[] name;
    return added;
}

// ---- CQorInfoType ----

CQorInfoType::CQorInfoType()
    : m_sTypeName(nullptr)
{
}

CQorInfoType::~CQorInfoType()
{
    while (CQorInfoElem* e = GetFirstElem()) {
        m_lstElements.Delete(e);
        delete e;
    }
    delete[] m_sTypeName;
}

bool CQorInfoType::SetTypeName(const char* name, int length)
{
    delete[] m_sTypeName;
    m_sTypeName = CopyText(name, length);
    return m_sTypeName != nullptr;
}

// ---- CQorInfo ----

CQorInfo::CQorInfo()
    : m_pLog(nullptr)
{
}

// Deleting the types takes their elements and parameters along, so pointers handed out by GetElem
// end with this object.
CQorInfo::~CQorInfo()
{
    while (CQorInfoType* t = GetFirstType()) {
        m_lstTypes.Delete(t);
        delete t;
    }
}

// Reads the whole source into one buffer, from rez when given and otherwise from a file below the
// resource path, and has LoadFromBuf parse it. Nothing loaded earlier is cleared: a second file
// adds to the same types, and since lookups take the first match, the earlier of two equal entries
// wins.
bool CQorInfo::Load(const char* name, CQorRez* rez)
{
    if (!name || !*name)
        return false;
    if (m_pLog)
        QorLog_Printf(m_pLog, "CQorInfo::Load file name = %s pRez = %p\n", name, (void*)rez);

    char* data = nullptr;
    long size = -1;
    if (rez) {
        void* bytes = nullptr;
        if (!rez->Get(name, &bytes, &size, nullptr, nullptr))
            return false;
        data = (char*)bytes;
    } else {
        char path[512];
        if (!GetResourcePath(nullptr, path, 500))
            return false;
        size_t used = strlen(path);
        // The equal case is refused to leave room for the terminator: 500 characters of path and
        // 11 of name make 511 and fit, 12 do not.
        if (used + strlen(name) >= sizeof(path))
            return false;
        strcpy(path + used, name);
        FILE* file = fopen(path, "rb");
        if (!file)
            return false;
        // Anything but a regular file leaves size at -1, so no read is tried and the load fails
        // below.
        if (Qor_IsRegularFile(file) && fseek(file, 0, SEEK_END) == 0)
            size = ftell(file);
        if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
            data = new (std::nothrow) char[size];
            if (data && (long)fread(data, 1, size, file) != size) {
                delete[] data;
                data = nullptr;
            }
        }
        fclose(file);
    }
    if (!data || size <= 0) {
        delete[] data;
        return false;
    }
    bool ok = LoadFromBuf(data, size);
    // The parser has copied what it keeps, so the buffer can go.
    delete[] data;
    return ok;
}

bool CQorInfo::LoadFromWinResource(const char*, const char*, char**)
{
    return false;
}

void CQorInfo::SkipWhiteSpace(const char* text, long length, long* pos)
{
    while (!OutOfData(length, *pos) && IsBlank(text[*pos]))
        ++*pos;
}

// Stops on the line end without consuming it; the next GetLine passes it with its opening
// SkipWhiteSpace.
void CQorInfo::SkipLine(const char* text, long length, long* pos)
{
    while (!OutOfData(length, *pos) && !IsLineEnd(text[*pos]))
        ++*pos;
}

// The line buffer must hold kMaxLineLength + 1 characters. False means that no text is left; a
// line with just a comment gives true and an empty string, which LoadFromBuf skips. Leading blanks
// are dropped, trailing ones stay.
bool CQorInfo::GetLine(const char* text, long length, long* pos, char* line)
{
    SkipWhiteSpace(text, length, pos);
    if (OutOfData(length, *pos))
        return false;
    int n = 0;
    while (!OutOfData(length, *pos)) {
        char c = text[*pos];
        if (IsLineEnd(c))
            break;
        if (c == '#') {
            SkipLine(text, length, pos);
            break;
        }
        if (n == kMaxLineLength) {
            // An over-long line keeps its first kMaxLineLength characters; the rest is dropped rather
            // than read as lines of its own.
            SkipLine(text, length, pos);
            break;
        }
        ++*pos;
        if (c == '\\') {
            // A backslash at the end of a line is dropped; it does not join lines.
            if (OutOfData(length, *pos) || IsLineEnd(text[*pos]))
                break;
            c = Unescape(text[*pos]);
            ++*pos;
        }
        line[n++] = c;
    }
    line[n] = 0;
    return true;
}

// Each usable header adds a new element, also for a type that exists already: two [text] blocks
// become two elements of one type. The name ends at the first ], and what follows it is ignored.
CQorInfoElem* CQorInfo::CreateInfoElemFromLine(const char* line)
{
    const char* close = strchr(line, ']');
    if (line[0] != '[' || !close)
        return nullptr;
    // For [text] the closing bracket is at 5, so the length is 5 - 1 = 4.
    int nameLength = (int)(close - line - 1);
    char* name = CopyText(line + 1, nameLength);
    if (!name)
        return nullptr;
    CQorInfoType* type = GetType(name);
    delete[] name;
    bool newType = false;
    if (!type) {
        type = new (std::nothrow) CQorInfoType;
        if (!type || !type->SetTypeName(line + 1, nameLength)) {
            delete type;
            return nullptr;
        }
        newType = true;
    }
    CQorInfoElem* elem = new (std::nothrow) CQorInfoElem(type);
    if (!elem) {
        if (newType)
            delete type;
        return nullptr;
    }
    // The type is linked this late so that a failed allocation leaves no empty type in the list.
    if (newType)
        m_lstTypes.InsertLast(type);
    type->GetElementList().InsertLast(elem);
    return elem;
}

// Runs line by line, with current holding the element that parameter lines go to. Lines that
// cannot be used are passed over, so true means the text was read, not that something was found in
// it.
bool CQorInfo::LoadFromBuf(const char* text, long length)
{
    if (!text || length <= 0)
        return false;
    char* line = new (std::nothrow) char[kMaxLineLength + 1];
    if (!line)
        return false;
    CQorInfoElem* current = nullptr;
    long pos = 0;
    while (GetLine(text, length, &pos, line)) {
        if (!line[0])
            continue;
        if (m_pLog) {
            // Header lines have no name part to test. Of a secret line just the name before the =
            // is printed.
            const char* eq = line[0] == '[' ? nullptr : strchr(line, '=');
            if (eq && IsSecretName(line, (size_t)(eq - line)))
                QorLog_Printf(m_pLog, "CQorInfo::Load line = %.*s=(not logged)\n", (int)(eq - line), line);
            else
                QorLog_Printf(m_pLog, "CQorInfo::Load line = %s\n", line);
        }
        // A header that cannot be used sets current to null, so the parameters under it are
        // dropped instead of joining the element before. Parameters above the first header are
        // dropped too.
        if (line[0] == '[')
            current = CreateInfoElemFromLine(line);
        else if (current)
            current->AddElemParamFromLine(line);
    }
    delete[] line;
    return true;
}

CQorInfoType* CQorInfo::GetType(const char* name) const
{
    if (!name)
        return nullptr;
    for (CQorInfoType* t = GetFirstType(); t; t = t->Next())
        if (NamesEqual(t->GetTypeName(), name))
            return t;
    return nullptr;
}

// Without keyParam the first element of the type is returned; with keyParam but no keyValue
// nothing matches. Otherwise the first element whose keyParam has the value wins, and elements
// lacking that parameter are passed over.
CQorInfoElem* CQorInfo::GetElem(
    const char* type, const char* keyParam, const char* keyValue, bool ignoreCase) const
{
    CQorInfoType* t = GetType(type);
    if (!t)
        return nullptr;
    if (!keyParam)
        return t->GetFirstElem();
    if (!keyValue)
        return nullptr;
    for (CQorInfoElem* e = t->GetFirstElem(); e; e = e->Next()) {
        CQorInfoElemParam* p = e->GetParam(keyParam);
        const char* v = p ? p->GetVal(nullptr) : nullptr;
        if (v && QorCompareStringIgnoreLeadingAndTrailingBlanks(v, keyValue, ignoreCase) == 0)
            return e;
    }
    return nullptr;
}

// Shared by the getters below: a missing type, element or parameter ends in null here, which they
// turn into their default.
CQorInfoElemParam* CQorInfo::FindParam(
    const char* type, const char* keyParam, const char* keyValue, const char* param, bool ignoreCase) const
{
    if (!type || !param)
        return nullptr;
    CQorInfoElem* e = GetElem(type, keyParam, keyValue, ignoreCase);
    return e ? e->GetParam(param) : nullptr;
}

const char* CQorInfo::GetVal(const char* type, const char* keyParam, const char* keyValue, const char* param,
    const char* def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetVal(def) : def;
}

// With type text, keyParam id, keyValue title and param font_size_x, this reads font_size_x from
// the first [text] block whose id is title.
int CQorInfo::GetValInt(const char* type, const char* keyParam, const char* keyValue, const char* param,
    int def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValInt(def) : def;
}

long CQorInfo::GetValLong(const char* type, const char* keyParam, const char* keyValue, const char* param,
    long def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValLong(def) : def;
}

unsigned int CQorInfo::GetValUnsignedInt(const char* type, const char* keyParam, const char* keyValue,
    const char* param, unsigned int def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValUnsignedInt(def) : def;
}

unsigned long CQorInfo::GetValUnsignedLong(const char* type, const char* keyParam, const char* keyValue,
    const char* param, unsigned long def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValUnsignedLong(def) : def;
}

int64_t CQorInfo::GetValInt64(const char* type, const char* keyParam, const char* keyValue, const char* param,
    int64_t def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValInt64(def) : def;
}

double CQorInfo::GetValDouble(const char* type, const char* keyParam, const char* keyValue, const char* param,
    double def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValDouble(def) : def;
}

float CQorInfo::GetValFloat(const char* type, const char* keyParam, const char* keyValue, const char* param,
    float def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValFloat(def) : def;
}

bool CQorInfo::GetValBool(const char* type, const char* keyParam, const char* keyValue, const char* param,
    bool def, bool ignoreCase) const
{
    CQorInfoElemParam* p = FindParam(type, keyParam, keyValue, param, ignoreCase);
    return p ? p->GetValBool(def) : def;
}

// Overwrites values in place, so their length stays the same: with ch x and keep -, the value
// 12-34 becomes xx-xx. A null type or param selects everything, and a null keep spares no
// character. Names are not touched, but a changed key value is no longer found by GetElem under
// its old text.
void CQorInfo::ReplaceCharsWithString(const char* type, const char* param, char ch, const char* keep)
{
    for (CQorInfoType* t = GetFirstType(); t; t = t->Next()) {
        if (type && !NamesEqual(t->GetTypeName(), type))
            continue;
        for (CQorInfoElem* e = t->GetFirstElem(); e; e = e->Next()) {
            for (CQorInfoElemParam* p = e->GetFirstParam(); p; p = p->Next()) {
                if ((param && !NamesEqual(p->GetName(), param)) || !p->m_sVal)
                    continue;
                for (char* c = p->m_sVal; *c; ++c)
                    if (!keep || !strchr(keep, *c))
                        *c = ch;
            }
        }
    }
}

void CQorInfo::DumpToLog()
{
    if (!m_pLog)
        return;
    QorLog_Printf(m_pLog, "CQorInfo::DumpToLog start\n");
    for (CQorInfoType* t = GetFirstType(); t; t = t->Next()) {
        QorLog_Printf(m_pLog, "  type = %s\n", t->GetTypeName());
        for (CQorInfoElem* e = t->GetFirstElem(); e; e = e->Next()) {
            QorLog_Printf(m_pLog, "    ---\n");
            // The same name test as in LoadFromBuf keeps passwords out. Names must not be null
            // here, which AddElemParamFromLine ensures by linking a parameter after SetName has
            // succeeded.
            for (CQorInfoElemParam* p = e->GetFirstParam(); p; p = p->Next())
                QorLog_Printf(m_pLog, "      name = %s val = %s\n", p->GetName(),
                    IsSecretName(p->GetName(), strlen(p->GetName())) ? "(not logged)" : p->GetVal(""));
        }
    }
    QorLog_Printf(m_pLog, "CQorInfo::DumpToLog end\n");
}
