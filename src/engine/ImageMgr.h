// The owner of the engine's pictures: numbered image sets registered by name, made by walking
// archive folders (a folder GAME\IMAGES\BUTTONS with prefix "GAME" becomes the set GAME_BUTTONS),
// removed by prefix when a screen ends and rebuilt after a display switch. It also holds the
// source colour key that keyed pictures get, and registers the one custom picture decoder.
#pragma once
#include "engine/KezObj.h"
#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Array.h"
#include "platform/win/Map.h"

class CDirectSurfCustomImageDecoderBase;
class CImage;
class CImageSet;
class CRezDir;
class CRezItm;
class CRezMgr;

class CImageMgr : public CKezObj {
public:
    CImageMgr(CKez* kez, DWORD id, DWORD flags);
    ~CImageMgr() override;

    int Init() override;
    void Term() override;
    int GetType() override { return KEZTYPE_IMAGEMGR; }

    virtual CImage* AddImage(const char* path, const char* setName, int frame, int colourKey);
    virtual CImage* AddImage(const char* path, CImageSet* set, int frame, int colourKey);
    virtual CImage* AddImage(CRezItm* item, const char* setName, int frame, int colourKey);
    virtual CImage* AddImage(CRezItm* item, CImageSet* set, int frame, int colourKey);
    virtual CImage* AddImage(const BYTE* data, int type, const char* setName, int frame, int size);
    virtual CImage* AddImage(const BYTE* data, int type, CImageSet* set, int frame, int size);
    virtual CImage* AddImage(int width, int height, CImageSet* set, int frame, int colourKey);
    virtual CImage* AddImage(int width, int height, const char* setName, int frame, int colourKey);
    // One set per folder that holds pictures, named prefix + separator + the folder path below;
    // returns how many sets hold frames.
    virtual int AddImageSets(CRezDir* folder, const char* prefix, const char* separator);
    virtual int AddImageSets(CRezMgr* archive, const char* path);
    virtual CImage* LoadImage(const char* setName, int frame, CRezMgr* archive, const char* path);
    // Count of sets, or -1 at the first frame that cannot be rebuilt.
    virtual int RestoreImageSets(CRezDir* folder, const char* prefix, const char* separator);
    virtual int ReCreateImageSets(CRezDir* folder, const char* prefix, const char* separator);
    // After a switch between window and full screen, when every surface is gone: each image forgets
    // its surface and each set walked from an archive folder is made again from it. The count of
    // sets rebuilt, or -1 at the first that cannot be (the rest keep no surface).
    int ReCreateAllImageSets();
    void ForgetSurfaces();
    virtual void Remove(CImageSet* set);
    virtual void RemoveImageSet(const char* name);
    virtual void RemoveImageSets();
    // The sets whose names begin with prefix + separator give back the surfaces of their pictures
    // decoded on demand (to be decoded again when next needed); returns how many pictures did.
    int ReleaseDecodedImageSets(const char* prefix, const char* separator);
    // Removes the sets whose names begin with prefix + separator; returns how many.
    int RemoveImageSets(const char* prefix, const char* separator);

    CImageSet* GetImageSet(const char* name) const;
    CImage* GetImage(const char* setName, int frame) const;
    // The set's frames first to last that wait to be decoded go to the worker that decodes pictures
    // ahead; how many went (0 for a set not registered).
    int DecodeAhead(const char* setName, int first, int last) const;
    // Every picture of the sets whose names begin with prefix + separator that is decoded now and
    // would give its surface back at a screen's end (ReleaseDecodedImageSets), to be decoded again
    // by the next screen that shows it; how many went.
    int DecodeAheadDecoded(const char* prefix, const char* separator) const;
    // Every picture of an archive folder and the folders below it, whether a set holds it yet or
    // not (a screen's own folder before the screen opens); how many went.
    static int DecodeAheadFolder(CRezDir* folder);
    int GetNumImageSets() const { return m_ImageSets.GetCount(); }
    int ExistPrefix(const char* prefix) const;
    int GetImageInfo(CImage* image, char* nameOut, int* frameOut) const;
    DWORD GetImageMemory(const char* prefix, int withoutObject) const;

    static DWORD GetSourceColorKey() { return s_dwSrcColorKey; }
    static void SetSourceColorKey(DWORD key);
    static int IsSysMemWanted() { return s_bSysMemWanted; }
    // The key of (r, g, b) at the view page's depth.
    void SetSourceColorKeyForBitDepth(BYTE r, BYTE g, BYTE b);
    int AddCustomImageFormat(CDirectSurfCustomImageDecoderBase* decoder);

    // The effect record the mirrored draws share.
    static DDBLTFX s_ddBltFx;

private:
    // The set of that name, made and registered when missing; null when the name is refused.
    CImageSet* FindOrMakeSet(const char* name);
    int RebuildImageSets(CRezDir* folder, const char* prefix, const char* separator, bool recreate);
    // The names of the sets registered under prefix and separator, added to names.
    void NamesUnder(const char* prefix, const char* separator, CArray<CString, const char*>* names) const;

    CMapStringToOb m_ImageSets; // name -> owned CImageSet*

    static DWORD s_dwSrcColorKey;
    static int s_bSysMemWanted;
};
