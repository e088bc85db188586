// The library's one way to read a resource: fonts, information files, character tables, word trees and
// image scripts ask a CQorRez for an item's bytes by path and never see the archive behind it.
#pragma once

class CQorRez {
public:
    // Fetches the item at path, whole or in part, or answers its size.
    // - data: null asks for the size only; a null *data lets Get allocate the buffer with new[] (the
    //   caller frees it with delete[]); a non-null *data is the caller's buffer of *size bytes.
    // - size: in, how many bytes to read (0 up to one less than the item's size; -1 or anything else
    //   reads it all); out, the bytes delivered, or the item's size for a size query.
    // - foundName: receives the name of the item found, which matters when path ends in a wildcard
    //   pattern ("FOLDER\LOGO.*"). A null *foundName lets Get allocate it; otherwise it is a caller
    //   buffer of *foundNameSize bytes.
    // The bytes are not terminated. On failure *data and *size are left as they were.
    virtual bool Get(const char* path, void** data, long* size, char** foundName, int* foundNameSize) = 0;
    // The whole item at a plain path where the source holds it in memory, read in place for as long
    // as the source stays open, its size in *size; null (nothing changed) when it can only be
    // fetched as a copy with Get.
    virtual const void* View(const char* /*path*/, long* /*size*/) { return nullptr; }

protected:
    // Resource sources are never deleted through this interface; the destructor is virtual all the
    // same, so that no source with virtual functions has a destructor that is not.
    virtual ~CQorRez() = default;
};
