// Themes dress the play screen and the phrase-creation screen: a top picture and a tiled bottom
// picture painted into the screen's background, still tiles, animated sprites and a music track of
// their own. Every information item of the archive folder SKINS describes one theme; theme archives
// in the user folder add more. g_SkinMgr loads them at start-up, keeps the current one (remembered
// in the profile), switches forward and back, draws it and plays its music.
#pragma once
#include "game/kit/MusicLoader.h"
#include "platform/win/WinTypes.h"

class CDynamic;
class CImage;
class CImageSet;
class CQorInfo;
class CRezDir;

// One sprite or still tile of a theme.
class CSkinImage {
public:
    enum { NAME_SIZE = 64 };

    CSkinImage() { Clear(); }
    ~CSkinImage() { Term(); }
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;
    void Clear();

    // False for a null name or one that does not fit.
    bool Init(const char* name, int image, int x, int y, int z, int xParty, int yParty, bool ani,
        DWORD frameDelay, DWORD repeatDelay, DWORD frameRange, DWORD repeatRange, bool disableForCreate);
    void Term();
    // Makes the set from its archive folder the first time; nothing when the folder is missing.
    void LoadImages();
    void UnloadImages();
    bool OnRestore();
    bool OnScreenChange();

    const char* GetImageSetName() const { return m_sImageSetName; }
    CImageSet* GetImageSet() const { return m_pImageSet; }
    int GetImageIndex() const { return m_nImageIndex; }
    // The Party position when Party is played and the position is set.
    int GetDrawX() const;
    int GetDrawY() const;
    int GetDrawZ() const { return m_zDraw; }
    bool IsAni() const { return m_bAni; }
    DWORD GetFrameDelay() const { return m_dwFrameDelay; }
    DWORD GetRepeatDelay() const { return m_dwRepeatDelay; }
    DWORD GetFrameDelayRandomRange() const { return m_dwFrameDelayRandomRange; }
    DWORD GetRepeatDelayRandomRange() const { return m_dwRepeatDelayRandomRange; }
    bool IsDisableForCreateScreen() const { return m_bDisableForCreateScreen; }

private:
    char m_sImageSetName[NAME_SIZE];
    int m_nImageIndex;
    int m_xDraw, m_yDraw, m_zDraw;
    int m_xParty, m_yParty;
    bool m_bAni;
    DWORD m_dwFrameDelay, m_dwRepeatDelay, m_dwFrameDelayRandomRange, m_dwRepeatDelayRandomRange;
    bool m_bDisableForCreateScreen;
    CImageSet* m_pImageSet; // owned
};

// One theme.
class CSkinItem {
public:
    enum { NAME_SIZE = 64, FOLDER_SIZE = 82, MAX_IMAGES = 32 };

    CSkinItem() { Clear(); }
    ~CSkinItem() { Term(); }
    CSkinItem(const CSkinItem&) = delete;
    CSkinItem& operator=(const CSkinItem&) = delete;
    void Clear();

    // From a theme description; false (with a log line) when a required value is missing, a name
    // does not fit, or its folder, music track or an image set is not in the archives.
    bool Init(CQorInfo& info);
    void Term();
    bool Activate();
    void Deactivate();
    int AddSprites();
    int RemoveSprites();
    void LoadImages();
    void UnloadImages();
    int Draw();
    void DrawTop();
    void DrawBottom();
    void DrawTiles();
    bool OnRestore();
    bool OnScreenChange();

    const char* GetName() const { return m_sName; }
    const char* GetFolder() const { return m_sFolder; }
    CMusicItem* GetMusicItem() { return &m_MusicItem; }
    bool IsActive() const { return m_bActive; }
    bool IsInternal() const { return m_bInternal; }
    int GetNumSprites() const { return m_nNumSprites; }
    int GetNumTiles() const { return m_nNumTiles; }
    CSkinImage* GetSprite(int i) { return i >= 0 && i < m_nNumSprites ? &m_arySprites[i] : nullptr; }
    CSkinImage* GetTile(int i) { return i >= 0 && i < m_nNumTiles ? &m_aryTiles[i] : nullptr; }

    // The background the theme is painted into: the creation screen's while it runs, else the play
    // screen's.
    static CImage* GetDestScreenImage();

private:
    bool InitImage(CQorInfo& info, const char* type, bool sprite, CSkinImage* image);

    char m_sName[NAME_SIZE];
    char m_sFolder[FOLDER_SIZE];
    bool m_bActive;
    bool m_bInternal;
    CSkinImage m_arySprites[MAX_IMAGES];
    int m_nNumSprites;
    CSkinImage m_aryTiles[MAX_IMAGES];
    int m_nNumTiles;
    CMusicItem m_MusicItem;
    CImageSet* m_pImageSet; // owned: frame 1 the top picture, 2 the bottom tile
};

class CSkinMgr {
public:
    enum { MAX_ITEMS = 100, THEME_SPRITE_ID = 3801 };

    CSkinMgr() { Clear(); }
    ~CSkinMgr() { Term(); }
    CSkinMgr(const CSkinMgr&) = delete;
    CSkinMgr& operator=(const CSkinMgr&) = delete;
    void Clear();

    // Every description in the archive folder SKINS; false without the folder or descriptions.
    bool Init();
    void Term();

    int GetNumItems() const { return m_nNumItems; }
    bool IsLocked() const { return m_bLocked; }
    bool GetCurItemName(char* out, int size) const;
    CSkinItem* GetCurItem();
    CSkinItem* GetItem(int i) { return i >= 0 && i < m_nNumItems ? m_aryItems[i] : nullptr; }
    int GetCurItemIndex() const { return m_nCurItem; }
    bool ExistSkinName(const char* name) const;
    // Selects (does not show) a theme; the build's locked theme wins over any name.
    bool ActivateItemByName(const char* name);
    bool ActivateItem(CSkinItem* item);
    bool ActivateCurItem(DWORD ms = 0);
    bool ActivateNextItem(DWORD ms = 0);
    bool ActivatePrevItem(DWORD ms = 0);
    void DeactivateItems();
    int Draw();
    void EraseLabel();
    void DrawLabel();
    bool PlayMusicItem(CMusicItem* item, unsigned long fadeMs);
    bool PlayCurMusicItem(unsigned long fadeMs);
    bool StopMusicItems(unsigned long fadeMs);
    bool OnScreenChange();
    bool OnRestore();
    unsigned char* Save(unsigned char* p) { return p; }
    unsigned char* Load(unsigned char* p) { return p; }

private:
    CSkinItem* m_aryItems[MAX_ITEMS]; // owned, the first m_nNumItems
    int m_nNumItems;
    int m_nCurItem;
    bool m_bLocked;
};

extern CSkinMgr g_SkinMgr;
// Set while the phrase-creation screen runs.
extern bool g_bInCreateState;
// Whether theme images stand at their Party positions (where they have one): set with the play
// mode, by the round's mode writer.
void Skin_SetPartyPositions(bool party);

// A random delay from max(base - range, 0) to base + range; base without a range. Either end is held
// within 0 and an hour, so any number a theme gives makes a delay.
DWORD GetDelayTime(int base, int range);
int SkinSpriteLogic(CDynamic* object);
