// The engine state file: its header, then every object the dynamic-object manager knows, the world
// and the application's own part, phase by phase.
#include "engine/Kez.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/Archiver.h"
#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/world/WorldMgr.h"

CDynamic* CKez::GetWorldDynamicFromBrand(DWORD brand) const
{
    return m_pDynamicMgr ? m_pDynamicMgr->GetWorldDynamicFromBrand(brand) : nullptr;
}

// The fields go out in the order ReadHeader takes them back, so a change to one chain needs the
// same change in the other. The first failed write skips the rest and gives 0.
int CKez::WriteHeader(CArchiver* archiver, const KezArchiveHdr_struct& header)
{
    return archiver->WriteDword(header.dwVersion) && archiver->WriteLong(header.nMonth)
        && archiver->WriteLong(header.nDay) && archiver->WriteLong(header.nYear)
        && archiver->Write(header.szTitle, sizeof(header.szTitle)) && archiver->WriteDword(header.dwCount)
        && archiver->WriteDword(header.dwBrand) && archiver->Write(header.reserved, sizeof(header.reserved));
}

int CKez::ReadHeader(CArchiver* archiver, KezArchiveHdr_struct* header)
{
    int ok = archiver->ReadDword(&header->dwVersion) && archiver->ReadLong(&header->nMonth)
        && archiver->ReadLong(&header->nDay) && archiver->ReadLong(&header->nYear)
        && archiver->Read(header->szTitle, sizeof(header->szTitle)) && archiver->ReadDword(&header->dwCount)
        && archiver->ReadDword(&header->dwBrand)
        && archiver->Read(header->reserved, sizeof(header->reserved));
    // The title comes from the file and may lack its end, so its last byte is forced to zero, even
    // after a failed read.
    header->szTitle[sizeof(header->szTitle) - 1] = 0;
    return ok;
}

// Writes the header, then runs phases 1, 3, 4 and 5 as one chain that stops at the first failure.
// The callback must answer nonzero at each phase; a null one fails the save just after the header,
// since CallAppArchive then gives 0.
int CKez::Save(KEZAPPARCHIVEFUNC callback, const char* path, const char* title, DWORD value)
{
    if (!path || !m_pDynamicMgr || !m_pWorldMgr)
        return 0;
    m_pAppArchiveFunc = callback;
    CFileArchiver archiver;
    if (!archiver.Init(path, 0, 0) || !archiver.Open())
        return 0;
    KezArchiveHdr_struct header;
    // Also supplies the title's terminator: the strncpy below fills at most bytes 0 to 254, so
    // byte 255 stays zero.
    memset(&header, 0, sizeof(header));
    header.dwVersion = 1;
    time_t now = time(nullptr);
    tm date;
    localtime_r(&now, &date);
    // tm counts months from 0 and years from 1900: March 1999 arrives as 2 and 99 and is stored as
    // 3 and 1999.
    header.nMonth = date.tm_mon + 1;
    header.nDay = date.tm_mday;
    header.nYear = date.tm_year + 1900;
    // A title longer than the field keeps its first 255 characters.
    if (title)
        strncpy(header.szTitle, title, sizeof(header.szTitle) - 1);
    // Load hands this count to both ReadObjectHeaders and ReadObjects, so it must match what
    // WriteObjectHeaders and WriteObjects put out.
    header.dwCount = (DWORD)m_pDynamicMgr->GetNumDynamicsToSave();
    header.dwBrand = CDynamic::GetStaticBrand();
    int ok = WriteHeader(&archiver, header) && CallAppArchive(&archiver, 1, 0, 0)
        && m_pDynamicMgr->WriteObjectHeaders(&archiver) && CallAppArchive(&archiver, 3, 0, 0)
        && m_pDynamicMgr->BroadcastArchive(&archiver, 3, value)
        && m_pWorldMgr->Archive(&archiver, 3, value, 0) && CallAppArchive(&archiver, 4, 0, 0)
        && m_pDynamicMgr->WriteObjects(&archiver, value) && m_pWorldMgr->Archive(&archiver, 4, value, 0)
        && CallAppArchive(&archiver, 5, 0, 0) && m_pDynamicMgr->BroadcastArchive(&archiver, 5, value)
        && m_pWorldMgr->Archive(&archiver, 5, value, 0);
    if (!ok) {
        fprintf(stderr, "CKez::Save: saving the engine state to %s stopped part way\n", path);
        return 0;
    }
    // A failed close makes the whole save fail.
    return archiver.Close();
}

int CKez::Load(KEZAPPARCHIVEFUNC callback, const char* path, DWORD value)
{
    if (!path || !m_pDynamicMgr || !m_pWorldMgr)
        return 0;
    m_pAppArchiveFunc = callback;
    CFileArchiver archiver;
    KezArchiveHdr_struct header;
    if (!archiver.Init(path, 1, 0) || !archiver.Open() || !ReadHeader(&archiver, &header))
        return 0;
    // The callback gets the header's address in b at every load phase; it points to a local, so it
    // must not be kept after Load returns.
    LPARAM at = (LPARAM)&header;
    // The application can refuse the file here, while the present objects and brand counter are
    // still untouched.
    if (!CallAppArchive(&archiver, 2, value, at))
        return 0;
    CDynamic::SetStaticBrand(header.dwBrand);
    // From here a failure returns 0 without bringing the earlier objects back.
    m_pDynamicMgr->RemoveAll();
    int count = (int)header.dwCount;
    // Phases 6, 7 and 8 read what Save wrote in 3, 4 and 5, step for step in the same order.
    int ok = m_pDynamicMgr->ReadObjectHeaders(&archiver, count) && CallAppArchive(&archiver, 6, value, at)
        && m_pDynamicMgr->BroadcastArchive(&archiver, 6, value)
        && m_pWorldMgr->Archive(&archiver, 6, value, 0) && CallAppArchive(&archiver, 7, value, at)
        && m_pDynamicMgr->ReadObjects(&archiver, count, value) && m_pWorldMgr->Archive(&archiver, 7, value, 0)
        && CallAppArchive(&archiver, 8, value, at) && m_pDynamicMgr->BroadcastArchive(&archiver, 8, value)
        && m_pWorldMgr->Archive(&archiver, 8, value, 0);
    if (!ok) {
        fprintf(stderr, "CKez::Load: loading the engine state from %s stopped part way\n", path);
        return 0;
    }
    archiver.Close();
    DeactivateObjects();
    return 1;
}

int CKez::LoadHeader(const char* path, KezArchiveHdr_struct* header, BYTE* buffer, DWORD length)
{
    if (!path || !header)
        return 0;
    CFileArchiver archiver;
    if (!archiver.Init(path, 1, 0) || !archiver.Open() || !ReadHeader(&archiver, header))
        return 0;
    // These bytes directly follow the header, where Save's phase 1 callback writes. A short read
    // gives 0 although the header is already filled.
    if (buffer && length && !archiver.Read(buffer, length))
        return 0;
    archiver.Close();
    return 1;
}
