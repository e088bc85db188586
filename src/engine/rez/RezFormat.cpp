// Decoding of the REZ header and directory entries, field by field from little-endian bytes, with
// every string and key run checked against the end of its block.
#include "engine/rez/RezFormat.h"

#include <cstring>

void RezParseHeader(const BYTE* hdr, RezHeader_struct* out)
{
    out->byCR = hdr[REZ_HDR_CR];
    out->byLF = hdr[REZ_HDR_LF];
    out->byEOF = hdr[REZ_HDR_EOF];
    memcpy(out->szTitle, hdr + REZ_HDR_TITLE, REZ_HDR_TITLE_SIZE);
    out->szTitle[REZ_HDR_TITLE_SIZE] = '\0';
    for (int i = REZ_HDR_TITLE_SIZE - 1; i >= 0 && out->szTitle[i] == ' '; i--)
        out->szTitle[i] = '\0';
    out->dwVersion = RezGetU32(hdr + REZ_HDR_VERSION);
    out->dwRootPos = RezGetU32(hdr + REZ_HDR_ROOT_POS);
    out->dwRootSize = RezGetU32(hdr + REZ_HDR_ROOT_SIZE);
    out->dwRootTime = RezGetU32(hdr + REZ_HDR_ROOT_TIME);
    out->dwNextWritePos = RezGetU32(hdr + REZ_HDR_NEXT_WRITE);
    out->dwReserved = RezGetU32(hdr + REZ_HDR_RESERVED);
    for (int i = 0; i < 4; i++)
        out->dwLargest[i] = RezGetU32(hdr + REZ_HDR_LARGEST + 4 * i);
    out->byContiguous = hdr[REZ_HDR_CONTIGUOUS];
}

bool RezHeaderIsMain(const RezHeader_struct& hdr)
{
    return hdr.byCR == 0x0D && hdr.byLF == 0x0A && hdr.byEOF == 0x1A && hdr.dwVersion == REZ_FORMAT_VERSION;
}

// The NUL-terminated string at *offset, or null when no NUL comes before the end of the block.
static const char* TakeString(const BYTE* block, DWORD size, DWORD* offset)
{
    const void* nul = memchr(block + *offset, 0, size - *offset);
    if (!nul)
        return nullptr;
    const char* s = (const char*)(block + *offset);
    *offset = (DWORD)((const BYTE*)nul - block) + 1;
    return s;
}

bool RezParseEntry(const BYTE* block, DWORD size, DWORD* offset, RezEntry_struct* out)
{
    DWORD at = *offset;
    if (at >= size || size - at < REZ_DIR_ENTRY_FIXED)
        return false;
    const BYTE* p = block + at;
    out->dwKind = RezGetU32(p);
    out->dwPos = RezGetU32(p + 4);
    out->dwSize = RezGetU32(p + 8);
    out->dwTime = RezGetU32(p + 12);
    out->dwID = out->dwType = out->dwNumKeys = 0;
    out->pDesc = nullptr;
    if (out->dwKind == REZ_ENTRY_DIR) {
        at += REZ_DIR_ENTRY_FIXED;
        if (!(out->pName = TakeString(block, size, &at)))
            return false;
    } else {
        if (size - at < REZ_ITEM_ENTRY_FIXED)
            return false;
        out->dwID = RezGetU32(p + 16);
        out->dwType = RezGetU32(p + 20);
        out->dwNumKeys = RezGetU32(p + 24);
        at += REZ_ITEM_ENTRY_FIXED;
        if (!(out->pName = TakeString(block, size, &at)) || !(out->pDesc = TakeString(block, size, &at)))
            return false;
        // The keys are skipped; a count that cannot fit in what is left of the block ends the parse.
        if (out->dwNumKeys > (size - at) / 4)
            return false;
        at += out->dwNumKeys * 4;
    }
    *offset = at;
    return true;
}
