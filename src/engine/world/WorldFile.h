// The world file: a header, an optional zlib body, plane headers with their tile maps, image-set
// names and placed objects, and a block of tile attribute maps. A world file is outside input, so
// every reader here takes the bytes that are present and checks each offset, count and name
// against them before anything is copied.
#pragma once
#include "core/kit/LittleEndian.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

// The largest world header and the fields of it the reader needs.
const unsigned long KEZ_WORLD_HDR_MAX = 1524;
const unsigned long KEZ_WORLD_HDR_FIELDS = 752;
const unsigned long KEZ_PLANE_HDR_SIZE = 160;
const unsigned long KEZ_TROP_HDR_SIZE = 32;
const unsigned long KEZ_TROP_RECORD_SIZE = 40;
const unsigned long KEZ_OBJECT_RECORD_FIXED = 284;
// World, plane and object names keep at most 63 characters; an object's names at most 1023.
const int KEZ_NAME_MAX = 63;
const int KEZ_OBJECT_NAME_MAX = 1023;
// The world flag that marks a compressed body.
const DWORD KEZ_WORLD_COMPRESSED = 0x2;

struct KEZ_WORLD_FILE_HDR_struct {
    DWORD dwHeaderSize; // the body begins here
    DWORD dwFlags;
    char szName[KEZ_NAME_MAX + 1];
    LONG nStartX;
    LONG nStartY;
    DWORD dwNumPlanes;
    DWORD dwPlaneOffset;
    DWORD dwTropOffset; // 0: no attribute maps
    DWORD dwBodySize; // the inflated body's size, for a compressed body
};

struct KEZ_PLANE_FILE_HDR_struct {
    DWORD dwHeaderSize;
    DWORD dwFlags;
    char szName[KEZ_NAME_MAX + 1];
    LONG nTileWidth;
    LONG nTileHeight;
    LONG nTilesWide;
    LONG nTilesHigh;
    LONG nStartX;
    LONG nStartY;
    LONG nSpeedX; // percent of the main plane's movement
    LONG nSpeedY;
    DWORD dwFillColor;
    DWORD dwNumImageSets;
    DWORD dwNumObjects;
    DWORD dwMapOffset;
    DWORD dwImageSetOffset;
    DWORD dwObjectOffset; // 0: no objects
    LONG nZ;
};

struct KEZ_TROP_HDR_struct {
    DWORD dwNumRecords;
};

// A record of a tile attribute map of kind 2: one attribute inside a rectangle, one outside.
struct KEZ_TROP_RECORD_struct {
    DWORD dwKind;
    LONG nWidth;
    LONG nHeight;
    LONG nOutside;
    LONG nInside;
    tagRECT rcInside;
};

// The logic words an object record carries, in record order, and where each goes in the logic's
// user words.
const int KEZ_OBJECT_LOGIC_WORDS = 19;
extern const int g_nObjectLogicWord[KEZ_OBJECT_LOGIC_WORDS];

struct KEZ_WORLD_OBJECT_struct {
    DWORD dwID;
    LONG nX;
    LONG nY;
    LONG nZ;
    LONG nFrame; // -1: the set's default image
    DWORD dwFlags;
    DWORD dwDrawFlags;
    LONG nValue[8];
    tagRECT rcMove;
    tagRECT rcHit;
    tagRECT rcAttack;
    tagRECT rcClip;
    tagRECT rcUser[2]; // the logic's rectangles 2 and 3
    LONG nLogic[KEZ_OBJECT_LOGIC_WORDS];
    LONG nSpeedX;
    LONG nSpeedY;
    DWORD dwTimeDelay;
    DWORD dwFrameDelay;
    DWORD dwHitType;
    DWORD dwHitTypeFlags;
    LONG nMoveResX; // 0: keep the default
    LONG nMoveResY;
    char szName[KEZ_OBJECT_NAME_MAX + 1];
    char szLogic[KEZ_OBJECT_NAME_MAX + 1];
    char szImageSet[KEZ_OBJECT_NAME_MAX + 1];
    char szAni[KEZ_OBJECT_NAME_MAX + 1];
};

// True when length bytes at offset lie within a buffer of size bytes.
inline bool WorldFile_Fits(unsigned long size, unsigned long long offset, unsigned long long length)
{
    return offset <= size && length <= size - offset;
}

// The header of the world in data; 0 (with the reason on stderr) when the bytes are too few, the
// header size is over 1524 or a compressed world's header is too short to hold its body size.
int WorldFile_ReadHeader(const BYTE* data, unsigned long length, KEZ_WORLD_FILE_HDR_struct* header);
// The world's body inflated behind a copy of its header into dst, which holds capacity bytes: the
// header size plus exactly the body size must fit, and exactly the body size must come out. dst or
// null.
BYTE* WorldFile_Uncompress(const BYTE* src, unsigned long length, BYTE* dst, unsigned long capacity);
// A new buffer (delete[]) of the header and the inflated body, with its size; null on failure.
BYTE* WorldFile_Inflate(const BYTE* src, unsigned long length, unsigned long* inflatedLength);
// zlib's one-shot compression; the compressed length, or 0.
unsigned long WorldFile_Compress(const BYTE* src, unsigned long length, BYTE* dst, unsigned long capacity);

// The plane header at offset; 0 when it does not lie in the data or its size is not 160.
int WorldFile_ReadPlaneHeader(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_PLANE_FILE_HDR_struct* header);
// The attribute block at offset, its records checked to lie in the data.
int WorldFile_ReadTropHeader(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_TROP_HDR_struct* header);
int WorldFile_ReadTropRecord(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_TROP_RECORD_struct* record);
// The object record at offset and the bytes it takes; 0 when it does not lie whole in the data or
// a name is longer than 1023 characters.
int WorldFile_ReadObject(const BYTE* data, unsigned long length, unsigned long offset,
    KEZ_WORLD_OBJECT_struct* object, unsigned long* recordSize);

// Little-endian words; the callers have checked that the four bytes are there.
inline DWORD WorldFile_Dword(const BYTE* p)
{
    return GetUInt32(p);
}
inline LONG WorldFile_Long(const BYTE* p)
{
    return (LONG)GetInt32(p);
}
// Copies the NUL-terminated text of a field of fieldSize bytes, keeping at most max characters.
void WorldFile_CopyName(char* dst, int max, const BYTE* field, unsigned long fieldSize);
