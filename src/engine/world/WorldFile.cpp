// Readers of the world file's records, and the inflation of a compressed body.
#include "engine/world/WorldFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <zlib.h>

// Turns the raw bytes of a world file into structures, field by field at fixed offsets, and packs
// or inflates its body. The header is read first, since it gives the flags, the sizes and the
// offsets of the other blocks. A compressed file goes through WorldFile_Inflate, which sizes a
// buffer and has WorldFile_Uncompress fill it; the plane, attribute and object readers then take a
// buffer, its length and an offset. They check the extent before reading and return 0 on failure.
// The table's 19 entries match the count of nLogic slots that WorldFile_ReadObject fills.
const int g_nObjectLogicWord[KEZ_OBJECT_LOGIC_WORDS]
    = { 0, 15, 16, 17, 18, 19, 20, 21, 22, 1, 3, 2, 4, 7, 8, 36, 37, 40, 41 };

namespace {

// Deflate never packs more than about 1032 bytes into one, so a body claiming more than this for
// the bytes present cannot be in them, and is refused before its buffer is made.
const unsigned long long DEFLATE_MAX_RATIO = 1033;

// Reads 16 bytes as left, top, right, bottom without a bounds check; callers have already checked
// that the whole record fits.
tagRECT ReadRect(const BYTE* p)
{
    return tagRECT { WorldFile_Long(p), WorldFile_Long(p + 4), WorldFile_Long(p + 8),
        WorldFile_Long(p + 12) };
}

} // namespace

// Copying stops at the field's end, at max characters or at a NUL, whichever comes first, so the
// field needs no terminator. The destination must have room for max + 1 bytes, because the
// terminator is written after the copied text.
void WorldFile_CopyName(char* dst, int max, const BYTE* field, unsigned long fieldSize)
{
    unsigned long n = 0;
    while (n < fieldSize && n < (unsigned long)max && field[n] != 0)
        ++n;
    memcpy(dst, field, n);
    dst[n] = 0;
}

int WorldFile_ReadHeader(const BYTE* data, unsigned long length, KEZ_WORLD_FILE_HDR_struct* header)
{
    if (!data || !header)
        return 0;
    // This must precede the reads below, which use fixed offsets whatever header size the file
    // states.
    if (length < KEZ_WORLD_HDR_FIELDS) {
        fprintf(stderr, "World file: %lu bytes cannot hold a header\n", length);
        return 0;
    }
    memset(header, 0, sizeof(*header));
    header->dwHeaderSize = WorldFile_Dword(data);
    if (header->dwHeaderSize > KEZ_WORLD_HDR_MAX) {
        fprintf(stderr, "World file: header size %u is over %lu\n", header->dwHeaderSize, KEZ_WORLD_HDR_MAX);
        return 0;
    }
    // Later code computes length minus header size in unsigned arithmetic; this test keeps that
    // from wrapping round to a huge number.
    if (header->dwHeaderSize > length) {
        fprintf(stderr, "World file: header size %u is over the file's %lu bytes\n", header->dwHeaderSize,
            length);
        return 0;
    }
    header->dwFlags = WorldFile_Dword(data + 8);
    // The name runs from 16 to the start position at 720.
    WorldFile_CopyName(header->szName, KEZ_NAME_MAX, data + 16, 720 - 16);
    header->nStartX = WorldFile_Long(data + 720);
    header->nStartY = WorldFile_Long(data + 724);
    header->dwNumPlanes = WorldFile_Dword(data + 732);
    header->dwPlaneOffset = WorldFile_Dword(data + 736);
    header->dwTropOffset = WorldFile_Dword(data + 740);
    header->dwBodySize = WorldFile_Dword(data + 744);
    // The body size occupies bytes 744 to 747. With a shorter header those bytes would already
    // belong to the compressed stream, so the number read from them would mean nothing.
    if ((header->dwFlags & KEZ_WORLD_COMPRESSED) && header->dwHeaderSize < 748) {
        fprintf(stderr, "World file: compressed, but header size %u leaves out the body size\n",
            header->dwHeaderSize);
        return 0;
    }
    return 1;
}

// Writes the header followed by the inflated body to dst and returns dst, or null on failure. The
// header is copied byte for byte, so the result still carries the compressed flag. After a failure
// in the inflation itself, dst has already been partly overwritten.
BYTE* WorldFile_Uncompress(const BYTE* src, unsigned long length, BYTE* dst, unsigned long capacity)
{
    KEZ_WORLD_FILE_HDR_struct header;
    if (!src || !dst || !WorldFile_ReadHeader(src, length, &header))
        return nullptr;
    unsigned long hs = header.dwHeaderSize, bs = header.dwBodySize;
    if (!(header.dwFlags & KEZ_WORLD_COMPRESSED) || bs == 0) {
        fprintf(stderr, "World file: no compressed body (flags 0x%X, body size %lu)\n", header.dwFlags, bs);
        return nullptr;
    }
    if (!WorldFile_Fits(capacity, hs, bs)) {
        fprintf(stderr, "World file: body size %lu behind a %lu-byte header does not fit %lu bytes\n", bs, hs,
            capacity);
        return nullptr;
    }
    unsigned long packed = length - hs;
    // The constant is 64 bits wide, so the product is too. Ten packed bytes allow at most 10 *
    // 1033 + 1024 = 11354; the added 1024 gives slack to very short streams.
    if (bs > packed * DEFLATE_MAX_RATIO + 1024) {
        fprintf(stderr, "World file: %lu compressed bytes cannot inflate to %lu\n", packed, bs);
        return nullptr;
    }
    memcpy(dst, src, hs);
    // Exactly the stated body size of room: a stream that inflates to more fails here.
    uLongf out = bs;
    int rc = uncompress(dst + hs, &out, src + hs, packed);
    // A stream that ends early can still return Z_OK, so the length produced is compared as well.
    if (rc != Z_OK || out != bs) {
        fprintf(stderr, "World file: body does not inflate to its stated %lu bytes (zlib %d, %lu bytes)\n",
            bs, rc, (unsigned long)out);
        return nullptr;
    }
    return dst;
}

// Allocates a buffer for the header and inflated body, which the caller releases with delete[].
// The length is stored only on success. The compressed flag is not tested here;
// WorldFile_Uncompress refuses a file without it, and the buffer is then freed.
BYTE* WorldFile_Inflate(const BYTE* src, unsigned long length, unsigned long* inflatedLength)
{
    KEZ_WORLD_FILE_HDR_struct header;
    if (!inflatedLength || !WorldFile_ReadHeader(src, length, &header))
        return nullptr;
    // The sum of two 32-bit sizes can exceed 32 bits, so it is formed in 64 and refused above
    // 0xFFFFFFFF; unsigned long, which carries the length on, may be only 32 bits wide.
    unsigned long long total = (unsigned long long)header.dwHeaderSize + header.dwBodySize;
    if (header.dwBodySize == 0 || total > 0xFFFFFFFFull
        || header.dwBodySize > (length - header.dwHeaderSize) * DEFLATE_MAX_RATIO + 1024) {
        fprintf(
            stderr, "World file: body size %u is not one %lu bytes can hold\n", header.dwBodySize, length);
        return nullptr;
    }
    // The memory starts uninitialised, but a successful call fills it exactly: header size plus
    // body size equals total.
    BYTE* buffer = new (std::nothrow) BYTE[total];
    if (!buffer) {
        fprintf(stderr, "World file: no memory for %llu bytes\n", total);
        return nullptr;
    }
    if (!WorldFile_Uncompress(src, length, buffer, (unsigned long)total)) {
        delete[] buffer;
        return nullptr;
    }
    *inflatedLength = (unsigned long)total;
    return buffer;
}

// Packs the given bytes alone and writes no world header. The result is the packed length; 0 means
// failure, which is unambiguous because even empty input makes a nonempty zlib stream. zlib's
// compressBound tells how much capacity is enough.
unsigned long WorldFile_Compress(const BYTE* src, unsigned long length, BYTE* dst, unsigned long capacity)
{
    if (!src || !dst)
        return 0;
    // zlib takes the available room in this variable and replaces it with the number of bytes
    // written.
    uLongf out = capacity;
    if (compress(dst, &out, src, length) != Z_OK)
        return 0;
    return out;
}

int WorldFile_ReadPlaneHeader(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_PLANE_FILE_HDR_struct* header)
{
    if (!data || !header)
        return 0;
    if (!WorldFile_Fits(length, offset, KEZ_PLANE_HDR_SIZE)) {
        fprintf(stderr, "World file: plane header at %lu lies past the end (%lu bytes)\n", offset, length);
        return 0;
    }
    const BYTE* p = data + offset;
    memset(header, 0, sizeof(*header));
    header->dwHeaderSize = WorldFile_Dword(p);
    // Only the exact size is accepted, because the offsets below assume that one layout.
    if (header->dwHeaderSize != KEZ_PLANE_HDR_SIZE) {
        fprintf(stderr, "World file: plane header at %lu has size %u\n", offset, header->dwHeaderSize);
        return 0;
    }
    header->dwFlags = WorldFile_Dword(p + 8);
    // The name field fills bytes 16 to 87, right up to the tile width at 88.
    WorldFile_CopyName(header->szName, KEZ_NAME_MAX, p + 16, 72);
    header->nTileWidth = WorldFile_Long(p + 88);
    header->nTileHeight = WorldFile_Long(p + 92);
    header->nTilesWide = WorldFile_Long(p + 96);
    header->nTilesHigh = WorldFile_Long(p + 100);
    header->nStartX = WorldFile_Long(p + 104);
    header->nStartY = WorldFile_Long(p + 108);
    header->nSpeedX = WorldFile_Long(p + 112);
    header->nSpeedY = WorldFile_Long(p + 116);
    header->dwFillColor = WorldFile_Dword(p + 120);
    header->dwNumImageSets = WorldFile_Dword(p + 124);
    header->dwNumObjects = WorldFile_Dword(p + 128);
    // These offsets and the counts above are passed on as read; nothing here compares them with
    // the file length, so that falls to whoever follows them.
    header->dwMapOffset = WorldFile_Dword(p + 132);
    header->dwImageSetOffset = WorldFile_Dword(p + 136);
    header->dwObjectOffset = WorldFile_Dword(p + 140);
    header->nZ = WorldFile_Long(p + 144);
    return 1;
}

int WorldFile_ReadTropHeader(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_TROP_HDR_struct* header)
{
    if (!data || !header)
        return 0;
    if (!WorldFile_Fits(length, offset, KEZ_TROP_HDR_SIZE)) {
        fprintf(stderr, "World file: attribute block at %lu lies past the end (%lu bytes)\n", offset, length);
        return 0;
    }
    header->dwNumRecords = WorldFile_Dword(data + offset + 8);
    // Widening before the multiplication keeps a huge record count from wrapping to a small size
    // that would pass the check. Success means that all the records, which follow the header
    // directly, lie within the file.
    unsigned long long records = (unsigned long long)header->dwNumRecords * KEZ_TROP_RECORD_SIZE;
    if (!WorldFile_Fits(length, (unsigned long long)offset + KEZ_TROP_HDR_SIZE, records)) {
        fprintf(stderr, "World file: %u attribute maps at %lu run past the end (%lu bytes)\n",
            header->dwNumRecords, offset, length);
        return 0;
    }
    return 1;
}

// The offset is that of the record itself, not of the block. Failure returns 0 without a message
// and leaves the record untouched, and the kind is passed on without being checked.
int WorldFile_ReadTropRecord(
    const BYTE* data, unsigned long length, unsigned long offset, KEZ_TROP_RECORD_struct* record)
{
    if (!data || !record || !WorldFile_Fits(length, offset, KEZ_TROP_RECORD_SIZE))
        return 0;
    const BYTE* p = data + offset;
    record->dwKind = WorldFile_Dword(p);
    record->nWidth = WorldFile_Long(p + 8);
    record->nHeight = WorldFile_Long(p + 12);
    record->nOutside = WorldFile_Long(p + 16);
    record->nInside = WorldFile_Long(p + 20);
    record->rcInside = ReadRect(p + 24);
    return 1;
}

// Reads a fixed part followed by four names of varying length. All checks come before the first
// write to object, so a failed call leaves it unchanged. On success recordSize is the distance to
// the end of this record, which lets a caller step through records stored back to back.
int WorldFile_ReadObject(const BYTE* data, unsigned long length, unsigned long offset,
    KEZ_WORLD_OBJECT_struct* object, unsigned long* recordSize)
{
    if (!data || !object || !recordSize)
        return 0;
    if (!WorldFile_Fits(length, offset, KEZ_OBJECT_RECORD_FIXED)) {
        fprintf(stderr, "World file: object record at %lu lies past the end (%lu bytes)\n", offset, length);
        return 0;
    }
    const BYTE* p = data + offset;
    DWORD lengths[4];
    unsigned long long names = 0;
    for (int i = 0; i < 4; ++i) {
        lengths[i] = WorldFile_Dword(p + 4 + 4 * i);
        // Each length is limited before it is added, which also ensures that WorldFile_CopyName
        // will not cut a name short for lack of room.
        if (lengths[i] > (DWORD)KEZ_OBJECT_NAME_MAX) {
            fprintf(stderr, "World file: object at %lu has a name of %u bytes\n", offset, lengths[i]);
            return 0;
        }
        names += lengths[i];
    }
    if (!WorldFile_Fits(length, (unsigned long long)offset + KEZ_OBJECT_RECORD_FIXED, names)) {
        fprintf(stderr, "World file: object names at %lu run past the end (%lu bytes)\n", offset, length);
        return 0;
    }
    object->dwID = WorldFile_Dword(p);
    object->nX = WorldFile_Long(p + 20);
    object->nY = WorldFile_Long(p + 24);
    object->nZ = WorldFile_Long(p + 28);
    object->nFrame = WorldFile_Long(p + 32);
    object->dwFlags = WorldFile_Dword(p + 40);
    object->dwDrawFlags = WorldFile_Dword(p + 44);
    object->nLogic[0] = WorldFile_Long(p + 48);
    // Values 0 to 5 sit together here; 6 and 7 are stored apart, at 252 and 256.
    for (int i = 0; i < 6; ++i)
        object->nValue[i] = WorldFile_Long(p + 52 + 4 * i);
    object->rcMove = ReadRect(p + 76);
    object->rcHit = ReadRect(p + 92);
    object->rcAttack = ReadRect(p + 108);
    object->rcClip = ReadRect(p + 124);
    object->rcUser[0] = ReadRect(p + 140);
    object->rcUser[1] = ReadRect(p + 156);
    // The nLogic slots are gathered from separate runs: slot 0 from 48, slots 1 to 8 from 172, 9
    // to 12 from 204 and 13 to 18 from 228.
    for (int i = 0; i < 8; ++i)
        object->nLogic[1 + i] = WorldFile_Long(p + 172 + 4 * i);
    for (int i = 0; i < 4; ++i)
        object->nLogic[9 + i] = WorldFile_Long(p + 204 + 4 * i);
    object->nSpeedX = WorldFile_Long(p + 220);
    object->nSpeedY = WorldFile_Long(p + 224);
    for (int i = 0; i < 6; ++i)
        object->nLogic[13 + i] = WorldFile_Long(p + 228 + 4 * i);
    object->nValue[6] = WorldFile_Long(p + 252);
    object->nValue[7] = WorldFile_Long(p + 256);
    object->dwTimeDelay = WorldFile_Dword(p + 260);
    object->dwFrameDelay = WorldFile_Dword(p + 264);
    object->dwHitType = WorldFile_Dword(p + 268);
    object->dwHitTypeFlags = WorldFile_Dword(p + 272);
    object->nMoveResX = WorldFile_Long(p + 276);
    object->nMoveResY = WorldFile_Long(p + 280);
    // The order must match that of the four stored lengths, since entry i takes lengths[i] bytes.
    char* const targets[4] = { object->szName, object->szLogic, object->szImageSet, object->szAni };
    const BYTE* text = p + KEZ_OBJECT_RECORD_FIXED;
    for (int i = 0; i < 4; ++i) {
        // Names are stored without terminators; a NUL inside one ends it early.
        WorldFile_CopyName(targets[i], KEZ_OBJECT_NAME_MAX, text, lengths[i]);
        // The step is the stored length, not the copied one, so an early NUL does not shift later
        // names. Lengths 5, 4, 0, 3 put the names at 0, 5, 9 and 9, and add 12 to the record size.
        text += lengths[i];
    }
    *recordSize = (unsigned long)(KEZ_OBJECT_RECORD_FIXED + names);
    return 1;
}
