// A numbered set of pictures: the frames of one archive folder, kept at their frame numbers, which
// sprites animate through and the game asks for by number. Frames whose names carry a delay-load
// marker wait until they are asked for.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Array.h"

class CColorLookup;
class CImage;
class CRezDir;
class CRezItm;
class CRezMgr;

// The longest set name a set holds; longer names are refused.
const int IMAGESET_MAX_NAME = 63;
const int IMAGESET_NO_FIRST = 99999;

class CImageSet : public CKezObj {
public:
    CImageSet(CKez* kez, DWORD id, DWORD flags);
    ~CImageSet() override;

    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_IMAGESET; }
    // 0 for a null name or one longer than the set holds.
    virtual int Init(const char* name);
    virtual int AddImages(CRezDir* folder);
    virtual CImage* AddImage(CRezItm* item, int frame, int colourKey);
    // An archive picture registered now and decoded when first needed.
    CImage* AddDeferredImage(CRezItm* item, int frame, int colourKey);
    // Every picture registered that way gives its surface back until it is needed again; the count.
    int ReleaseDecoded();
    virtual CImage* AddImage(const char* path, int frame, int colourKey);
    virtual CImage* AddImage(const BYTE* data, int type, int frame, int size);
    virtual CImage* AddImageWithDataSize(
        const BYTE* data, int type, int size, int frame, int colourKey, int systemMemory);
    virtual CImage* AddImage(int width, int height, int frame, int colourKey);
    virtual CImage* LoadImage(int frame, CRezMgr* archive, const char* path);
    virtual int RestoreImages(CRezDir* folder);
    virtual int RestoreImage(CRezItm* item, int frame, int colourKey);
    virtual int ReCreateImages(CRezDir* folder);
    virtual int ReCreateImage(CRezItm* item, int frame, int colourKey);

    // Stores a made image at its frame number; returns the last frame number.
    int AddImage(CImage* image, int frame);
    int RemoveImage(int frame);

    // Decodes a picture still waiting; null when there is none or it cannot be decoded.
    CImage* GetImage(int frame) const;
    // The frames first to last that still wait to be decoded go to the worker that decodes ahead
    // (CImage::DecodeAhead); how many went.
    int DecodeAhead(int first, int last) const;
    // The same for every frame decoded now that would give its surface back (ReleaseDecoded).
    int DecodeAheadDecoded() const;
    // Whether the set holds a picture at frame, decoded or still waiting to be (no decoding).
    bool HasImage(int frame) const { return ImageAt(frame) != nullptr; }
    CImage* GetFirstImage() const;
    CImage* GetLastImage() const;
    int GetFirstImageIndex() const { return m_nFirst; }
    int GetLastImageIndex() const { return m_nLast; }
    // The highest frame number + 1, gaps included.
    int GetNumImages() const { return m_Images.GetSize(); }
    int GetNumValidImages() const;
    const char* GetName() const { return m_szName; }
    int HasDelayLoadImages() const { return m_bDelayLoad; }
    // The archive folder the set's frames were first walked from; null when none was.
    CRezDir* GetFolder() const { return m_pFolder; }
    // Every image forgets its surface, which the display manager has already deleted (after a
    // switch between window and full screen).
    void ForgetSurfaces();
    int GetImageInfo(CImage* image, char* nameOut, int* frameOut) const;

    int SetRleBlitType(DWORD type);
    int SetRleSfxValue(int value);
    int SetRleClut(CColorLookup* lookup);
    DWORD GetRleBlitType() const;
    int GetRleSfxValue() const;

    DWORD GetImageMemory(int withoutObject) const;

    // The frame number of an item name: its first run of digits, 0 without any.
    static int atoi(const char* name);
    static int IsValidImageRezType(DWORD type);

private:
    // One item of a picture type with a present frame through Restore or ReCreate.
    int RebuildImages(CRezDir* folder, bool recreate);
    CImage* Keep(CImage* image, int frame, int ok);
    // The frame's image as it is, not decoded.
    CImage* ImageAt(int frame) const;
    bool IsFrameFree(int frame) const;

    CArray<void*, void*> m_Images; // owned CImage* at their frame numbers
    char m_szName[IMAGESET_MAX_NAME + 1];
    int m_nFirst;
    int m_nLast;
    int m_bDelayLoad;
    CRezDir* m_pFolder; // the archive's, never deleted here
};
