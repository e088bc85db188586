// CDirectPal: the 256-colour palette of an 8-bit display, kept in step with a DirectDraw palette. It
// loads its colours from a palette file, a picture or memory, changes ranges at once, keeps a saved
// copy, and fades ranges either blocking or over time, advanced once a frame. Only the display
// manager makes one, for the engine's named palettes. The game draws at 16 or 32 bits and this
// display makes no palette object, so every Init builds the colour table and then fails, and the
// manager hands out no palette; the rest is the interface the engine's palettes are written against.
#pragma once
#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Object.h"

class CDirectDrawMgr;
class DIRECTDRAW2;
class DIRECTDRAWPALETTE;

class CDirectPal {
public:
    CDirectPal();
    ~CDirectPal();
    CDirectPal(const CDirectPal&) = delete;
    CDirectPal& operator=(const CDirectPal&) = delete;

    // Loading; flags are the DirectDraw palette caps (DDPCAPS_8BIT | DDPCAPS_ALLOW256 from the
    // engine). Each builds the colour table first, so it is there even when the palette object
    // cannot be made (as on this display); 1 only with a palette object.
    int Init(DIRECTDRAW2* dd, PALETTEENTRY* entries, DWORD flags);
    // 256 red, green, blue triplets.
    int Init(DIRECTDRAW2* dd, BYTE* rgb, DWORD flags);
    // By the extension, in any case: .BMP, .PCX or .PAL; anything else is a resource name.
    int Init(DIRECTDRAW2* dd, const char* path, DWORD flags);
    // The file's first 768 bytes as triplets.
    int InitRaw(DIRECTDRAW2* dd, const char* path, DWORD flags);
    // The colour table of a 256-colour BMP file.
    int InitBmp(DIRECTDRAW2* dd, const char* path, DWORD flags);
    // The last 768 bytes of a PCX file or of PCX data in memory.
    int InitPcx(DIRECTDRAW2* dd, const char* path, DWORD flags);
    int InitPcx(DIRECTDRAW2* dd, BYTE* data, DWORD size, DWORD flags);
    // Palettes from resources do not exist here: 0.
    int InitRes(DIRECTDRAW2* dd, const char* name, DWORD flags);
    void Term();

    PALETTEENTRY* GetColors() { return m_pColors; }
    // Entry i as one word, red in the low byte; 0 without a table or outside 0..255.
    DWORD GetColor(int i) const;
    DIRECTDRAWPALETTE* GetPalette() const { return m_pPalette; }
    POSITION GetID() const { return m_pID; }
    void SetID(POSITION id) { m_pID = id; }
    int IsFading() const { return m_bFading; }

    // Changing colours. A range must lie inside the 256 entries (DDERR_INVALIDPARAMS otherwise);
    // entries/rgb/quads hold count records, the first for entry `first`.
    HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries);
    HRESULT SetColorRange(int first, int count, PALETTEENTRY* entries, DWORD flags);
    HRESULT SetColorRange(int first, int count, BYTE* rgb, DWORD flags);
    HRESULT SetColorRange(int first, int count, tagRGBQUAD* quads, DWORD flags);
    // Red, green and blue of each entry of the range; the entries' flags bytes stay.
    HRESULT SetRangeToRgb(int first, int count, BYTE r, BYTE g, BYTE b, DWORD flags);
    HRESULT SetRangeToRgb(int first, int count, PALETTEENTRY colour);
    // Moves each entry of the range percent per cent of the way to (r, g, b).
    HRESULT ScaleRangeToRgb(int percent, int first, int count, BYTE r, BYTE g, BYTE b);
    void SaveColors();
    HRESULT RestoreColors(DWORD flags);
    int ForceIdentity() { return 1; }
    int ClearSystemPalette() { return 0; }
    // Traces every entry of the palette object.
    void TraceColors();

    static HRESULT WaitForVerticalBlank();
    static void SetDirectDrawMgr(CDirectDrawMgr* mgr) { s_pDirectDrawMgr = mgr; }

    // Blocking fades: they return when the range has reached its goal. 0 for a bad range.
    int FadeRangeToColors(int first, int count, PALETTEENTRY* target, DWORD duration);
    int FadeRangeToRgb(int first, int count, BYTE r, BYTE g, BYTE b, DWORD duration);
    // Timed fades, advanced by UpdateFade once a frame. The target array (count entries, the
    // first for entry `first`) stays the caller's and must live until the fade ends. They return
    // the first UpdateFade, or 0 for a bad range.
    int StartRangeFade(int first, int count, PALETTEENTRY* target, DWORD duration);
    int StartRangeFade(int first, int count, BYTE r, BYTE g, BYTE b, DWORD duration);
    // 1 while the fade runs; 0 once it has ended (the goal is then set exactly) or when none runs.
    int UpdateFade();
    void EndFade();

    static CDirectDrawMgr* s_pDirectDrawMgr;

private:
    // What a fade moves a range toward: an array of count entries (the first for entry `first`),
    // or one colour for every entry.
    struct FadeGoal {
        int nFirst;
        int nCount;
        const PALETTEENTRY* pTarget;
        BYTE r, g, b;

        PALETTEENTRY At(int k) const { return pTarget ? pTarget[k] : PALETTEENTRY { r, g, b, 0 }; }
    };

    void Clear();
    // The colour table from these entries, then the palette object.
    int MakePalette(DIRECTDRAW2* dd, PALETTEENTRY* entries, DWORD flags);
    static bool IsRange(int first, int count) { return first >= 0 && count >= 0 && count <= 256 - first; }
    // Passes entries first..first+count-1 of the colour table to the palette object.
    HRESULT PassRange(int first, int count);
    // Reads the palette object into the colour table, which stays as it was when that fails.
    void ReadPalette();
    // Entries of the range at elapsed of duration milliseconds between start and the goal.
    void DrawStep(const FadeGoal& goal, const PALETTEENTRY* start, DWORD elapsed, DWORD duration);
    // The goal exactly.
    void SetGoal(const FadeGoal& goal);
    int BlockingFade(const FadeGoal& goal, DWORD duration);
    int TimedFade(const FadeGoal& goal, DWORD duration);
    FadeGoal RunningGoal() const;

    POSITION m_pID; // position in the display manager's palette list
    DIRECTDRAWPALETTE* m_pPalette; // not released here: the display object owns it
    void* m_pReserved;
    PALETTEENTRY* m_pColors; // 256
    PALETTEENTRY* m_pSavedColors; // 256
    PALETTEENTRY* m_pFadeTarget; // the caller's; null for a fade to one colour
    PALETTEENTRY* m_pFadeStart; // 256, made on the first timed fade
    BYTE m_FadeRed;
    BYTE m_FadeGreen;
    BYTE m_FadeBlue;
    DWORD m_dwFadeDuration;
    DWORD m_dwFadeStartTime;
    DWORD m_dwLastStep; // elapsed time of the last step drawn; (DWORD)-1 right after the start
    int m_nFirst;
    int m_nCount;
    int m_bFading;
};
