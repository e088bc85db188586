// The byte layout of a REZ resource archive, the one file format every asset of the game is packed in:
// the 168-byte header, directory blocks of directory and item entries, and the four-letter type codes.
// The archive reader and the rezpack tool both use these definitions, so what one writes the other
// finds.
#pragma once
#include "core/kit/LittleEndian.h"
#include "platform/win/WinTypes.h"

// Header layout. Fields are packed, so the 32-bit values sit at odd offsets.
enum {
    REZ_HEADER_SIZE = 168,
    REZ_HDR_CR = 0, // 0x0D
    REZ_HDR_TEXT = 1, // 62 bytes of free text
    REZ_HDR_TEXT_SIZE = 62,
    REZ_HDR_LF = 63, // 0x0A
    REZ_HDR_TITLE = 64, // 60 bytes padded with spaces
    REZ_HDR_TITLE_SIZE = 60,
    REZ_HDR_EOF = 126, // 0x1A
    REZ_HDR_VERSION = 127,
    REZ_HDR_ROOT_POS = 131,
    REZ_HDR_ROOT_SIZE = 135,
    REZ_HDR_ROOT_TIME = 139,
    REZ_HDR_NEXT_WRITE = 143,
    REZ_HDR_RESERVED = 147,
    REZ_HDR_LARGEST = 151, // four values 4 bytes apart; index 1 is the longest directory name + 1,
                           // index 2 the longest item name + 1, 0 and 3 are kept but not used
    REZ_HDR_CONTIGUOUS = 167,
};

enum {
    REZ_FORMAT_VERSION = 1,
    REZ_ENTRY_DIR = 1, // every other kind is read as an item
    REZ_ENTRY_ITEM = 0,
    REZ_DIR_ENTRY_FIXED = 16, // kind, position, size, time; then the name
    REZ_ITEM_ENTRY_FIXED = 28, // kind, position, size, time, id, type, key count; then the strings
    REZ_TYPE_MAX_CHARS = 4,
};

// The header as the reader keeps it.
struct RezHeader_struct {
    BYTE byCR, byLF, byEOF;
    char szTitle[REZ_HDR_TITLE_SIZE + 1]; // trailing spaces removed
    DWORD dwVersion;
    DWORD dwRootPos, dwRootSize, dwRootTime;
    DWORD dwNextWritePos;
    DWORD dwReserved;
    DWORD dwLargest[4]; // offsets 151, 155, 159, 163
    BYTE byContiguous;
};

// One entry of a directory block. Names point into the block that was parsed.
struct RezEntry_struct {
    DWORD dwKind;
    DWORD dwPos, dwSize, dwTime;
    DWORD dwID, dwType, dwNumKeys; // items only
    const char* pName;
    const char* pDesc; // items only
};

inline DWORD RezGetU32(const BYTE* p)
{
    return GetUInt32(p);
}

inline void RezPutU32(BYTE* p, DWORD v)
{
    PutInt32(p, (int32_t)v);
}

// Decodes a 168-byte header field by field.
void RezParseHeader(const BYTE* hdr, RezHeader_struct* out);
// True when the markers and the version are those a main archive must carry.
bool RezHeaderIsMain(const RezHeader_struct& hdr);

// Parses the entry at *offset of a block of size bytes and moves *offset past it. Returns false at the
// end of the block or when the entry's fixed part, strings or keys would run past the block's end.
bool RezParseEntry(const BYTE* block, DWORD size, DWORD* offset, RezEntry_struct* out);
