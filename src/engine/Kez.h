// The engine object. It creates, owns and destroys every engine manager (pages, dynamic objects,
// fixed objects, images, logics, palettes, the tile world, sounds, animations) and the display and
// sound layers under them; it holds the engine flag word chosen at start-up, records the first
// start-up failure, and offers the operations from which the game builds each frame.
#pragma once
#include <cstdint>
#include <vector>
#include "engine/FullDraw.h"
#include "engine/KezObj.h"
#include "platform/win/Rect.h"

namespace host {
class CHostWindow;
}
class CDirectDrawMgr;
class CArchiver;
class CDirectSoundMgrStreamRez;

class CPageMgr;
class CDynamicMgr;
class CFixedMgr;
class CImageMgr;
class CLogicMgr;
class CPal;
class CPalMgr;
class CWorldMgr;
class CWorldView;
class CDynamic;
class CViewPage;
class CVirtPage;
class CSoundMgr;
class CAniMgr;

// The engine flag word given to Init.
enum {
    KEZFLAG_NOBACKPAGE = 0x1, // the page manager leaves the back page uninitialised
    KEZFLAG_TWOBACKBUFFERS = 0x2, // full screen flips through two back buffers instead of one
    KEZFLAG_NOSOUND = 0x4, // the sound layer is let go right after it starts
    KEZFLAG_SOUNDREQUIRED = 0x8, // no sound layer fails Init
    KEZFLAG_WORLDFLAG4 = 0x20, // Init sets object flag 4 on the world manager
    KEZFLAG_ANIPROG = 0x40, // handed to each sprite's animation program
    KEZFLAG_SOUNDPRIORITY = 0x80, // the sound layer asks for the priority level
    KEZFLAG_FIRSTIMAGEONLY = 0x100, // image sets load only their first image
    KEZFLAG_WINDOWED = 0x200, // windowed; clear means full screen
    KEZFLAG_KEEPSYSCOPY = 0x400, // video surfaces keep a system-memory copy
    KEZFLAG_LOADDELAYED = 0x800, // image sets also load their delay-load images
    KEZFLAG_CAPDELAYSTEP = 0x1000, // a logic's time delay drops by at most 100 ms a frame
};

// What a frame would change on the screen (CKez::GetFrameChange).
enum {
    KEZFRAME_SAME = 0,
    KEZFRAME_OBJECTS = 1,
    KEZFRAME_ALL = 2,
};

// The first failed step of Init.
enum {
    KEZERR_DYNAMICMGR = 1001,
    KEZERR_FIXEDMGR = 1002,
    KEZERR_IMAGEMGR = 1003,
    KEZERR_LOGICMGR = 1004,
    KEZERR_PALMGR = 1005,
    KEZERR_ANIMGR = 1006,
    KEZERR_WORLDMGR = 1007,
    KEZERR_PAGEMGR = 1008,
    KEZERR_SOUNDLAYER = 1009,
    KEZERR_SOUNDMGR = 1010,
};

// The application's part of the engine state file, by phase; b may carry an address.
typedef int (*KEZAPPARCHIVEFUNC)(CKez* kez, CArchiver* archiver, int phase, DWORD a, LPARAM b);

// The head of the engine state file (little-endian, 288 bytes).
struct KezArchiveHdr_struct {
    DWORD dwVersion; // always 1
    LONG nMonth; // the save date
    LONG nDay;
    LONG nYear;
    char szTitle[256];
    DWORD dwCount; // object headers and object records that follow
    DWORD dwBrand; // the brand counter at save time
    BYTE reserved[8];
};
static_assert(sizeof(KezArchiveHdr_struct) == 288, "the state file's header");

class CKez : public CObject {
public:
    CKez();
    virtual ~CKez();
    CKez(const CKez&) = delete;
    CKez& operator=(const CKez&) = delete;

    // True when the managers the frame needs exist and the pages stand.
    virtual bool IsValid();
    // Creates the managers and the display and sound layers and starts them in a fixed order; 0 with
    // the failed step's code recorded (see SetInitError). Windowed (flag 0x200) the pages take the
    // desktop's depth; depth is kept for a later switch to full screen. Begins with Term, so a failed
    // start may be tried again.
    virtual int Init(host::CHostWindow* window, int width, int height, int depth, DWORD flags);
    // Releases everything; the flags, the window and the first start-up error stay.
    virtual void Term();
    int IsValidFast() const { return m_nFastValid; }
    // Keeps the first code of any start-up attempt; returns the code now stored.
    DWORD SetInitError(DWORD code);
    DWORD GetInitError() const { return m_dwInitError; }

    // The frame: logic, fixed objects, dynamic objects, presenting.
    int UpdateObjects(int advanceClock);
    void DrawFixedObjects();
    void DrawDynamicObjects();
    // Shows the work page and starts the next frame from the back page; notes what it showed.
    int FullSwap();
    // What a frame drawn now would change on the screen: KEZFRAME_SAME when it would show what the
    // screen already shows (no object moved, changed its picture, flags or effects, appeared or
    // went, no tile waits to be painted, no transition runs and nothing was drawn into any surface
    // since the last frame shown), so that an idle screen draws nothing and costs next to nothing;
    // KEZFRAME_OBJECTS when only objects changed, which ObjectSwap shows; KEZFRAME_ALL otherwise.
    int GetFrameChange();
    bool IsFrameUnchanged();
    // How many frames GetFrameChange or FullSwap found to be whole ones (something drawn on a page
    // or a picture, a transition showing); it wraps, only equality means anything.
    DWORD GetWholeFrameCount() const { return m_dwWholeFrames; }
    // Where the objects stand as one number: which are there, their places, offsets and clipping,
    // but not which picture of its animation each shows nor how it glows or blinks. A screen whose
    // only motion is in place (a spinning star, a twinkle, a flashing prompt) keeps it; anything
    // that slides, comes or goes changes it.
    uint64_t GetLayoutSignature() const;
    // Objects of this id keep moving for as long as they show, going nowhere (a pointing arrow that
    // bobs, a shower of stars that fly out again and again): the layout leaves their place out,
    // keeping the rest of their state. Up to kMaxRestless ids are kept; 0 forgets them all.
    void SetRestlessID(DWORD id);
    // After the objects were drawn on a frame of KEZFRAME_OBJECTS: shows only the areas the objects
    // cover now or covered in the frame shown, then restores the background under them, which is
    // what FullSwap would show at a fraction of its drawing; in a window and full screen alike.
    // FullSwap when the pages are not there to show parts of (see CanShowParts).
    int ObjectSwap();
    // A whole frame of KEZFRAME_OBJECTS in place of DrawDynamicObjects and ObjectSwap: draws only
    // the objects that changed and those whose areas meet theirs, over the background, shows only
    // where objects changed, came or went, and restores the background under what it drew. What
    // the other objects cover is not drawn at all. Where every changed object can tell where it
    // will draw before it draws, an unchanged object is drawn only inside the areas that change,
    // clipped to them, so a small object crossing a large one redraws only the part it crosses.
    // Draws every object when a changed one now meets one it did not before; FullSwap when the
    // pages are not there to show parts of.
    int ObjectFrame();
    // Whether a frame may show only parts of the work page: the three pages stand, and the work
    // page keeps what it showed (a window's, or the back buffer of a full screen flipping through
    // one).
    bool CanShowParts() const;
    // Makes the next frame draw whatever it finds (after the screen was shown some other way).
    void ForgetFrameShown();
    int Swap() { return FullSwap(); }
    // The dirty-rectangle path: restores the background under every object.
    void EraseObjects();
    // The dirty-rectangle path's presenting, for the page manager: the dynamic objects' areas
    // shown from the work page.
    void SwapObjects(CViewPage* view, CVirtPage* work, CVirtPage* back);
    // Parks the world's objects that are out of the view's reach.
    int DeactivateObjects();
    int SetResolution(int width, int height, int depth);

    void SetNoDraw() { m_nNoDraw = 1; }
    void SetNoDraw(int noDraw) { m_nNoDraw = noDraw; }
    void ClearNoDraw() { m_nNoDraw = 0; }
    int IsNoDraw() const { return m_nNoDraw; }
    int IsDrawOK() const { return !m_nNoDraw; }

    DWORD GetFlags() const { return m_dwFlags; }
    DWORD IsFlagSet(DWORD mask) const { return m_dwFlags & mask; }
    void ClearFlag(DWORD mask) { m_dwFlags &= ~mask; }
    DWORD IsWindowed() const { return m_dwFlags & KEZFLAG_WINDOWED; }
    bool IsFullScreen() const { return !IsWindowed(); }
    // Rebuild the display in the other mode; 1 also when already in the wanted mode. Every surface
    // is made again: the image sets walked from the archive are rebuilt here, whatever else drew on
    // the old surfaces must be re-created by its owner.
    int SetWindowed();
    int SetFullScreen();
    int ToggleScreen() { return IsWindowed() ? SetFullScreen() : SetWindowed(); }

    // The engine state file: every object the dynamic-object manager knows, the world and the
    // application's own part. The game never saves one. value goes to every object's Archive.
    int Save(KEZAPPARCHIVEFUNC callback, const char* path, const char* title, DWORD value);
    int Load(KEZAPPARCHIVEFUNC callback, const char* path, DWORD value);
    // The header, and the first length bytes of the application's part when buffer and length are set.
    int LoadHeader(const char* path, KezArchiveHdr_struct* header, BYTE* buffer, DWORD length);
    // 0 without an archiver or a callback; else whether the callback said yes.
    int CallAppArchive(CArchiver* archiver, int phase, DWORD a, LPARAM b);
    // The world object with that brand, or null: how a loaded object finds the one it was linked to.
    CDynamic* GetWorldDynamicFromBrand(DWORD brand) const;

    // Stops and drops every sound, then stops the sound layer; RestartDirectSound starts it again.
    void ShutdownDirectSound();
    int RestartDirectSound();
    // The game's handler for lost surfaces, kept by the display manager; null removes it.
    void SetRestorationHandler(int (*handler)());
    void SetLoadProgressFunc(void (*func)(CKez*)) { m_pLoadProgressFunc = func; }
    void UpdateLoadProgressFunc()
    {
        if (m_pLoadProgressFunc)
            m_pLoadProgressFunc(this);
    }

    CPageMgr* GetPageMgr() const { return m_pPageMgr; }
    CDynamicMgr* GetDynamicMgr() const { return m_pDynamicMgr; }
    CFixedMgr* GetFixedMgr() const { return m_pFixedMgr; }
    CImageMgr* GetImageMgr() const { return m_pImageMgr; }
    CLogicMgr* GetLogicMgr() const { return m_pLogicMgr; }
    CPalMgr* GetPalMgr() const { return m_pPalMgr; }
    // The palette an 8-bit screen shows; always null in this game.
    CPal* GetActivePalette() const;
    CWorldMgr* GetWorldMgr() const { return m_pWorldMgr; }
    // The world as the objects, pictures and sounds below it see it; null when there is none.
    CWorldView* GetWorldView() const;
    CSoundMgr* GetSoundMgr() const { return m_pSoundMgr; }
    CAniMgr* GetAniMgr() const { return m_pAniMgr; }
    CDirectDrawMgr* GetDirectDrawMgr() const { return m_pDirectDrawMgr; }
    // Null when the engine runs without sound.
    CDirectSoundMgrStreamRez* GetDirectSoundMgr() const { return m_pDirectSoundMgr; }
    CDirectSoundMgrStreamRez* GetDirectSoundMgrStreamRez() const { return m_pDirectSoundMgr; }
    host::CHostWindow* GetWindow() const { return m_pWindow; }
    static DWORD GetDeltaTime() { return CKezObj::s_timeDelta; }

    // What a frame shows, kept by the frame code: each object with the state it is drawn in and
    // where its pictures were drawn. The areas of all the objects sit in one list, so collecting a
    // frame allocates nothing once the lists have grown to the screen's size.
    struct ShownObject {
        const void* pObject;
        uint64_t nState;
        bool bKnown; // false when the state cannot tell its picture
        size_t nFirstArea; // its areas: ShownFrame::areas[nFirstArea, nFirstArea + nAreas)
        size_t nAreas;
    };
    struct ShownFrame {
        std::vector<ShownObject> objects;
        std::vector<tagRECT> areas;
    };

protected:
    // Called by Init once every manager and layer exists and before any is started.
    virtual void OnManagersCreated() { }
    int FailInit(DWORD code, const char* step);
    static int WriteHeader(CArchiver* archiver, const KezArchiveHdr_struct& header);
    static int ReadHeader(CArchiver* archiver, KezArchiveHdr_struct* header);
    void ForgetDisplayPalettes();
    // The state of every object drawn in a frame as one number; false when an object's picture
    // cannot be told from its state.
    bool SceneSignature(uint64_t* out);
    void NoteFrameShown();
    void CollectShownObjects(ShownFrame& out);
    void KeepShown(ShownFrame& now);
    // ObjectFrame where the changed objects' areas can be told before they draw, with the
    // unchanged objects clipped to what changes: true with *result, else false with nothing drawn.
    bool ClippedFrame(int* result);
    // 1, or 0 when the display did not stand or a set could not be made again.
    int ReCreateImages(bool displayStands);

    CPageMgr* m_pPageMgr;
    CDynamicMgr* m_pDynamicMgr;
    CFixedMgr* m_pFixedMgr;
    CImageMgr* m_pImageMgr;
    CLogicMgr* m_pLogicMgr;
    CPalMgr* m_pPalMgr;
    CWorldMgr* m_pWorldMgr;
    CSoundMgr* m_pSoundMgr;
    CAniMgr* m_pAniMgr;
    CDirectDrawMgr* m_pDirectDrawMgr;
    CDirectSoundMgrStreamRez* m_pDirectSoundMgr;
    CFullDraw m_FullDraw;
    host::CHostWindow* m_pWindow;
    DWORD m_dwFlags;
    DWORD m_dwInitError;
    int m_nFullScreenDepth;
    int m_nNoDraw;
    int m_nFastValid;
    KEZAPPARCHIVEFUNC m_pAppArchiveFunc;
    void (*m_pLoadProgressFunc)(CKez*);
    bool m_bShownKnown = false; // the two below describe the frame the screen shows
    bool m_bShownClean = false; // and it showed the background as it still stands
    bool m_bComposedClean = false; // the frame being composed started from the standing background
    uint64_t m_nShownScene = 0;
    DWORD m_dwShownWrites = 0;
    DWORD m_dwWholeFrames = 0;
    static const int kMaxRestless = 4;
    DWORD m_aRestlessIDs[kMaxRestless] = {};
    bool IsRestless(DWORD id) const;
    ShownFrame m_shown; // the objects of the frame shown
    ShownFrame m_before, m_now; // the frame being composed, before and after drawing
    std::vector<tagRECT> m_showAreas; // where the frame being composed is shown
    std::vector<tagRECT> m_planned; // where the changed objects of a clipped frame will draw
    std::vector<size_t> m_plannedFirst; // each object's first planned area, in m_planned
    std::vector<tagRECT> m_erased; // where a clipped frame restores the background
};
