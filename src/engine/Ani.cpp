// Parsing ANI items into command lists, bounded by the item's length, and the commands' sounds.
#include "engine/Ani.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/kit/LittleEndian.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezItm.h"
#include "std/HostRandom.h"
#include "platform/win/File.h"

// Turns the bytes of an animation item into CAniCmd objects owned by a CAni, copying what it needs
// so the source can be released. The item and file forms of CAni::Init fetch the bytes and hand
// them to the form that parses them, which builds the commands in order. Records vary in length:
// CAniCmd::Init leaves the size of its sound text in the static s_strlen, and the parser must read
// it through GetSizeOf before another command is parsed. That value is shared by all commands, so
// two parses must not overlap.
DWORD CAniCmd::s_strlen = 0;

// Bytes that end a sound name: blanks and controls, and everything outside 7-bit ASCII.
static bool IsSoundNameSeparator(BYTE c)
{
    // The lower bound includes 33, so an exclamation mark splits names just as a space does.
    return c <= 33 || c >= 128;
}

CAniCmd::CAniCmd()
    : m_wFlags(0)
    , m_nAction(0)
    , m_nState(65535)
    , m_nCoord(0)
    , m_nImage(0)
    , m_nDelay(0)
    , m_nUser(0)
    , m_nX(0)
    , m_nY(0)
    , m_wReserved(0)
    , m_nNumSounds(0)
    , m_ppSounds(nullptr)
{
}

CAniCmd::~CAniCmd()
{
    Term();
}

// Frees the array of pointers but not the CSound objects they point to. Clearing the pointer and
// count lets it run more than once.
void CAniCmd::Term()
{
    delete[] m_ppSounds;
    m_ppSounds = nullptr;
    m_nNumSounds = 0;
    m_nState = 65535;
}

int CAniCmd::Init(CSoundMgr* soundMgr, const BYTE* record, DWORD available)
{
    // Cleared before any return, so a record without sounds moves the parser on by the bare 20
    // bytes and not by an earlier command's names as well.
    s_strlen = 0;
    if (available < ANI_RECORD_SIZE) {
        fprintf(
            stderr, "CAniCmd: a command record needs %u bytes, %u are left\n", ANI_RECORD_SIZE, available);
        return 0;
    }
    m_wFlags = GetUInt16(record);
    m_nAction = GetInt16(record + 2);
    m_nState = GetInt16(record + 4);
    m_nCoord = GetInt16(record + 6);
    m_nImage = GetInt16(record + 8);
    m_nDelay = GetInt16(record + 10);
    m_nUser = GetInt16(record + 12);
    m_nX = GetInt16(record + 14);
    m_nY = GetInt16(record + 16);
    m_wReserved = GetUInt16(record + 18);
    if (!(m_wFlags & ANICMD_SOUNDS))
        return 1;
    const char* text = (const char*)record + ANI_RECORD_SIZE;
    DWORD room = available - ANI_RECORD_SIZE;
    // The search stops where the data ends, so text without a terminator is refused instead of
    // being read past. For "A B" and its zero byte, length is 3, s_strlen 4 and GetSizeOf 24.
    const void* end = memchr(text, 0, room);
    if (!end) {
        fprintf(stderr, "CAniCmd: the sound names run past the data (%u bytes left, no terminator)\n", room);
        return 0;
    }
    DWORD length = (DWORD)((const char*)end - text);
    s_strlen = length + 1;
    return InitSounds(soundMgr, text, length);
}

int CAniCmd::InitSounds(CSoundMgr* soundMgr, const char* text, DWORD length)
{
    // Names are collected before the old array is touched, so an over-long name leaves the earlier
    // sounds in place.
    std::vector<std::string> names;
    DWORD i = 0;
    while (i < length) {
        while (i < length && IsSoundNameSeparator((BYTE)text[i]))
            ++i;
        DWORD start = i;
        while (i < length && !IsSoundNameSeparator((BYTE)text[i]))
            ++i;
        // Only separators were left, so i has reached length and the loop ends without adding an
        // empty name.
        if (i == start)
            continue;
        if (i - start > (DWORD)ANI_MAX_SOUND_NAME) {
            fprintf(stderr, "CAniCmd: refused a sound name of %u characters (at most %d)\n", i - start,
                ANI_MAX_SOUND_NAME);
            return 0;
        }
        names.emplace_back(text + start, i - start);
    }
    delete[] m_ppSounds;
    m_ppSounds = nullptr;
    m_nNumSounds = 0;
    if (names.empty())
        return 1;
    m_ppSounds = new (std::nothrow) CSound*[names.size()];
    if (!m_ppSounds)
        return 0;
    m_nNumSounds = (int)names.size();
    // Each name keeps its slot even when the pointer is null, so a random pick can land on
    // silence.
    for (int k = 0; k < m_nNumSounds; ++k)
        m_ppSounds[k] = soundMgr ? soundMgr->GetSound(names[k].c_str()) : nullptr;
    return 1;
}

int CAniCmd::GetRandomNumber()
{
    return (int)((host::RandomNext() >> 16) & 0x7FFF);
}

CSound* CAniCmd::GetSound()
{
    if (m_nNumSounds <= 0)
        return nullptr;
    // The number lies in 0 to 32767, so the remainder is a valid index: 7 with three sounds picks
    // entry 1.
    return m_ppSounds[GetRandomNumber() % m_nNumSounds];
}

int CAniCmd::PlaySound()
{
    CSound* sound = GetSound();
    return sound ? sound->Play() : 0;
}

int CAniCmd::PlayDirectionalSound(int x)
{
    CSound* sound = GetSound();
    return sound ? sound->PlayDirectional(x, 0, 0, 0) : 0;
}

int CAniCmd::GetEstimatedTime() const
{
    // A delay of zero or less counts as one frame; a frame delay of 5 gives 110.
    if (m_nDelay <= 0)
        return 22;
    return IsFrameDelay() ? m_nDelay * 22 : m_nDelay;
}

CAni::CAni()
    : m_dwFlags(0)
    , m_pszName(nullptr)
    , m_fDelayFactor(1.0f)
    , m_nEstimatedTime(0)
{
}

CAni::~CAni()
{
    Term();
}

void CAni::Term()
{
    for (int i = 0; i < m_arrCmds.GetSize(); ++i)
        delete m_arrCmds[i];
    m_arrCmds.RemoveAll();
    delete[] m_pszName;
    m_pszName = nullptr;
}

int CAni::Init(CSoundMgr* soundMgr, const BYTE* data, DWORD size, DWORD flags)
{
    Term();
    m_dwFlags = flags;
    m_fDelayFactor = 1.0f;
    m_nEstimatedTime = 0;
    if (!data || size < ANI_HEADER_SIZE) {
        fprintf(stderr, "CAni: an animation needs a %u-byte header, the item has %u bytes\n", ANI_HEADER_SIZE,
            data ? size : 0);
        return 0;
    }
    m_dwFlags |= GetUInt32(data + 8);
    DWORD count = GetUInt32(data + 12);
    DWORD nameLength = GetUInt32(data + 16);
    DWORD left = size - ANI_HEADER_SIZE;
    // Checked before the name is subtracted from left, which is unsigned and would wrap to a huge
    // value.
    if (nameLength > left) {
        fprintf(
            stderr, "CAni: the name length %u runs past the %u bytes after the header\n", nameLength, left);
        return 0;
    }
    left -= nameLength;
    // Every command takes at least a record, so a count the bytes cannot hold is refused before
    // anything is parsed.
    if (count == 0 || count > left / ANI_RECORD_SIZE) {
        // Dividing left avoids the overflow that multiplying a large count by 20 could bring. With
        // 60 bytes left, at most three commands pass.
        fprintf(stderr, "CAni: %u commands cannot be read from %u bytes\n", count, left);
        return 0;
    }
    if (nameLength) {
        m_pszName = new (std::nothrow) char[nameLength + 2];
        if (!m_pszName)
            return 0;
        memcpy(m_pszName, data + ANI_HEADER_SIZE, nameLength);
        m_pszName[nameLength] = 0;
        m_pszName[nameLength + 1] = 0;
    }
    DWORD offset = ANI_HEADER_SIZE + nameLength;
    for (DWORD i = 0; i < count; ++i) {
        CAniCmd* cmd = new (std::nothrow) CAniCmd;
        // offset cannot pass size, because a successful Init found its record and names within the
        // bytes it was given. The count check allowed for bare records only, so sound names can
        // still exhaust the data here.
        if (!cmd || !cmd->Init(soundMgr, data + offset, size - offset)) {
            fprintf(stderr, "CAni: command %u of %u at offset %u could not be read\n", i, count, offset);
            delete cmd;
            // Drops the commands already parsed, so a failed load leaves no partial list behind.
            Term();
            return 0;
        }
        m_arrCmds.Add(cmd);
        m_nEstimatedTime += cmd->GetEstimatedTime();
        offset += CAniCmd::GetSizeOf();
    }
    return 1;
}

int CAni::Init(CSoundMgr* soundMgr, CRezItm* item, DWORD)
{
    if (!item || item->GetType() != REZTYPE_ANI)
        return 0;
    BYTE* data = item->Load();
    if (!data) {
        fprintf(stderr, "CAni: cannot load the bytes of animation item %s\n", item->GetName());
        return 0;
    }
    int ok = Init(soundMgr, data, item->GetSize(), 0);
    // The parser keeps nothing that points into the bytes, so they can go whether or not it
    // succeeded.
    item->UnLoad();
    return ok;
}

int CAni::Init(CSoundMgr* soundMgr, const char* path, DWORD)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        fprintf(stderr, "CAni: cannot open the animation file %s\n", path ? path : "(null)");
        return 0;
    }
    unsigned long length = file.GetLength();
    std::vector<BYTE> data(length);
    // An empty file skips the read and is then refused by the header check.
    if (length && file.Read(data.data(), length) != length) {
        fprintf(stderr, "CAni: cannot read the %lu bytes of %s\n", length, path);
        return 0;
    }
    return Init(soundMgr, data.data(), (DWORD)length, 0);
}
