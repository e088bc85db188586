// The themes; see SkinMgr.h.
#include "game/kit/SkinMgr.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorText.h"
#include "lib/info/QorInfo.h"
#include "std/QorRandom.h"
#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/win/Messages.h"
#include "std/TextCopy.h"

// Loads theme descriptions from the archives, keeps one as the current theme and shows it by
// painting pictures into a background image, adding animated sprites and playing a music track.
// The manager owns the themes, and each theme owns its image sets, which are made when it is
// activated or drawn and freed when it is deactivated. Showing a theme goes through ActivateItem:
// the old theme's sprites, sets and music go first, then the new one is loaded, heard, painted and
// noted in the profile. Sprites hold pointers into a theme's sets, so they must be removed before
// the sets are freed. Two globals steer the drawing: g_bInCreateState picks the target background,
// and s_bPartyPositions picks the coordinates.
CSkinMgr g_SkinMgr;
bool g_bInCreateState = false;

namespace {
// Read by GetDrawX and GetDrawY at the moment of the call. Sprites already added keep the place
// they were given, so a change shows only after they are added again, and for tiles after the next
// Draw.
bool s_bPartyPositions = false;
} // namespace

void Skin_SetPartyPositions(bool party)
{
    s_bPartyPositions = party;
}

namespace {

// An hour: the shipped themes wait a few seconds at most between animations.
const int kMaxSpriteDelay = 3600000;

// False while the archives are not open, so callers need no separate check for that.
bool FolderExists(const char* path)
{
    return g_RezMgr.IsOpen() && g_RezMgr.GetDirFromPath(path) != nullptr;
}

// The set, made from its archive folder when it holds no picture yet.
CImageSet* LoadSet(CImageSet* set, const char* path)
{
    // A set is created even when the folder is missing, so after loading the pointer is not null
    // but the set may hold no picture. Code that draws therefore tests the image it gets, not just
    // the set.
    if (!set) {
        set = new CImageSet(&g_Kez, 0, 0);
        set->Init(path);
    }
    // Makes repeated calls cheap: a set that already has pictures is left as it is. Draw relies on
    // this, since it calls LoadImages each time.
    if (set->GetNumValidImages() == 0) {
        CRezDir* folder = g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(path) : nullptr;
        if (folder)
            set->AddImages(folder);
    }
    return set;
}

// Takes the pointer by reference and nulls it, so a second unload is harmless and the next LoadSet
// makes a new set.
void UnloadSet(CImageSet*& set)
{
    delete set;
    set = nullptr;
}

// Refills the pictures of an existing set and never makes one. False when there is no set, the
// archives are closed, the folder is missing or no picture was brought back.
bool RefreshSet(CImageSet* set, const char* path, bool recreate)
{
    CRezDir* folder = set && g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(path) : nullptr;
    if (!folder)
        return false;
    if (recreate) {
        // After a screen change the set must let go of its old surfaces before new ones are made;
        // a plain restore keeps the surfaces and only refills them.
        set->ForgetSurfaces();
        return set->ReCreateImages(folder) > 0;
    }
    return set->RestoreImages(folder) > 0;
}

} // namespace

// With base 1000 and range 300 the delay lies between 700 and 1300. With base 200 and range 500
// the lower end would be -300 and is held at 0, giving 0 to 700. A range of zero or less gives the
// clamped base itself.
DWORD GetDelayTime(int base, int range)
{
    // A theme's numbers are its author's: the bounds are worked out in 64 bits, and no delay is
    // below nothing or past the longest a sprite may sleep.
    auto clamp = [](long long v) { return v < 0 ? 0 : (v > kMaxSpriteDelay ? kMaxSpriteDelay : (int)v); };
    if (range > 0)
        return (DWORD)Qor_GetRandom(clamp((long long)base - range), clamp((long long)base + range));
    return (DWORD)clamp(base);
}

// CSkinImage ------------------------------------------------------------------------------------

void CSkinImage::Clear()
{
    // Only resets the fields and frees nothing, because the constructor calls it on uninitialised
    // memory. Once a set may be loaded, go through Term, which frees it first; otherwise the set
    // would leak.
    m_sImageSetName[0] = 0;
    m_nImageIndex = 0;
    m_xDraw = m_yDraw = m_zDraw = 0;
    m_xParty = m_yParty = 0;
    m_bAni = false;
    m_dwFrameDelay = m_dwRepeatDelay = m_dwFrameDelayRandomRange = m_dwRepeatDelayRandomRange = 0;
    m_bDisableForCreateScreen = false;
    m_pImageSet = nullptr;
}

bool CSkinImage::Init(const char* name, int image, int x, int y, int z, int xParty, int yParty, bool ani,
    DWORD frameDelay, DWORD repeatDelay, DWORD frameRange, DWORD repeatRange, bool disableForCreate)
{
    // The old set belongs to the old name, so it goes first. A refused name therefore leaves the
    // image cleared rather than with its former values.
    Term();
    // The terminating zero needs a place too, so at most 63 characters fit.
    if (!name || strlen(name) >= sizeof(m_sImageSetName))
        return false;
    snprintf(m_sImageSetName, sizeof(m_sImageSetName), "%s", name);
    m_nImageIndex = image;
    m_xDraw = x;
    m_yDraw = y;
    m_zDraw = z;
    m_xParty = xParty;
    m_yParty = yParty;
    m_bAni = ani;
    m_dwFrameDelay = frameDelay;
    m_dwRepeatDelay = repeatDelay;
    m_dwFrameDelayRandomRange = frameRange;
    m_dwRepeatDelayRandomRange = repeatRange;
    m_bDisableForCreateScreen = disableForCreate;
    return true;
}

void CSkinImage::Term()
{
    UnloadImages();
    Clear();
}

void CSkinImage::LoadImages()
{
    m_pImageSet = LoadSet(m_pImageSet, m_sImageSetName);
}

void CSkinImage::UnloadImages()
{
    UnloadSet(m_pImageSet);
}

bool CSkinImage::OnRestore()
{
    return RefreshSet(m_pImageSet, m_sImageSetName, false);
}

bool CSkinImage::OnScreenChange()
{
    return RefreshSet(m_pImageSet, m_sImageSetName, true);
}

int CSkinImage::GetDrawX() const
{
    // Zero means that no Party position was given, and each axis is judged alone: with xParty 40
    // and yParty 0 the image stands at x 40 and at its normal y.
    return s_bPartyPositions && m_xParty > 0 ? m_xParty : m_xDraw;
}

int CSkinImage::GetDrawY() const
{
    return s_bPartyPositions && m_yParty > 0 ? m_yParty : m_yDraw;
}

// CSkinItem -------------------------------------------------------------------------------------

void CSkinItem::Clear()
{
    m_sName[0] = 0;
    m_sFolder[0] = 0;
    m_bActive = false;
    m_bInternal = false;
    m_nNumSprites = 0;
    m_nNumTiles = 0;
    m_pImageSet = nullptr;
}

// Reads one "Sprite n" or "Tile n" section. The pictures are not loaded here; only the presence of
// their folder is checked, so a broken theme is refused at start-up instead of when it is shown.
bool CSkinItem::InitImage(CQorInfo& info, const char* type, bool sprite, CSkinImage* image)
{
    const char* set = info.GetVal(type, nullptr, nullptr, "ImageSet", nullptr, true);
    if (!set) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: [%s] has no ImageSet\n", m_sName, type);
        return false;
    }
    char path[CSkinImage::NAME_SIZE];
    // snprintf returns the length it wanted to write, so a result of the buffer's size or more
    // means the path was cut. Folder SKINS_SEA and set FISH give SKINS_SEA_FISH.
    if (snprintf(path, sizeof(path), "%s_%s", m_sFolder, set) >= (int)sizeof(path)) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: image set name too long: %s\n", m_sName, set);
        return false;
    }
    if (!FolderExists(path)) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: image set %s is missing\n", m_sName, path);
        return false;
    }
    // Reads a number from this section, with a default for a missing key.
    auto num = [&](const char* key, int def) { return info.GetValInt(type, nullptr, nullptr, key, def, true); };
    int frameDelay = sprite ? num("FrameDelay", 0) : 0;
    int repeatDelay = sprite ? num("RepeatDelay", 0) : 0;
    // A missing random range defaults to the delay itself, not to zero: FrameDelay 200 alone gives
    // waits from 0 to 400. A steady rhythm needs a range of 0 written out. Tiles get no animation
    // values.
    return image->Init(path, num("Image", 0), num("xDraw", 0), num("yDraw", 0), num("zDraw", 0), num("xParty", 0),
        num("yParty", 0), sprite && info.GetValBool(type, nullptr, nullptr, "Ani", false, true), (DWORD)frameDelay,
        (DWORD)repeatDelay, sprite ? (DWORD)num("FrameDelayRandomRange", frameDelay) : 0,
        sprite ? (DWORD)num("RepeatDelayRandomRange", repeatDelay) : 0,
        info.GetValBool(type, nullptr, nullptr, "DisableForCreateScreen", false, true));
}

// Runs in two stages. Until the folder is known to exist, a failure returns at once, as nothing
// beyond plain fields is set. After that, failures go into ok, which skips the remaining steps and
// ends in one Term that undoes whatever was built.
bool CSkinItem::Init(CQorInfo& info)
{
    Term();
    const char* name = info.GetVal("Skin", nullptr, nullptr, "Name", "", true);
    // Declared outside the block below because name may point into it until it is copied into
    // m_sName.
    char nameBuffer[1024] = "";
    if (!*name) {
        // Without a literal Name, the name is looked up in the string table under the key in
        // NameQnf. Having neither refuses the theme.
        const char* key = info.GetVal("Skin", nullptr, nullptr, "NameQnf", nullptr, true);
        if (!key || !QorInfoLoadString(key, nameBuffer, sizeof(nameBuffer), nullptr))
            return false;
        name = nameBuffer;
    }
    if (!*name || strlen(name) >= sizeof(m_sName)) {
        Utils_LogTrace("CSkinItem::Init() - a theme name is empty or too long\n");
        return false;
    }
    Qor_CopyText(m_sName, name);
    const char* folder = info.GetVal("Skin", nullptr, nullptr, "Folder", nullptr, true);
    // The folder names the music track too, whose parts hold at most MAX_PART - 1 characters.
    if (!folder || snprintf(m_sFolder, sizeof(m_sFolder), "SKINS_%s", folder) >= CMusicItem::MAX_PART) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: Folder missing or too long\n", m_sName);
        Clear();
        return false;
    }
    if (!FolderExists(m_sFolder)) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: folder %s is missing\n", m_sName, m_sFolder);
        Clear();
        return false;
    }
    m_nNumSprites = info.GetValInt("Skin", nullptr, nullptr, "NumSprites", 0, true);
    m_nNumTiles = info.GetValInt("Skin", nullptr, nullptr, "NumTiles", 0, true);
    // Both counts index fixed arrays, so they are held within 0 and MAX_IMAGES: 40 becomes 32 and
    // -1 becomes 0. Loops over the arrays rely on this.
    m_nNumSprites = m_nNumSprites < 0 ? 0 : (m_nNumSprites > MAX_IMAGES ? MAX_IMAGES : m_nNumSprites);
    m_nNumTiles = m_nNumTiles < 0 ? 0 : (m_nNumTiles > MAX_IMAGES ? MAX_IMAGES : m_nNumTiles);
    m_bInternal = info.GetValBool("Skin", nullptr, nullptr, "Internal", false, true);
    // An internal theme in a build that skips them is refused without a log line, since this is
    // not an error in the theme.
    bool ok = !(g_bSkipInternalThemes && m_bInternal);
    const char* music = info.GetVal("Skin", nullptr, nullptr, "MusicFile", nullptr, true);
    char track[2 * CMusicItem::MAX_PART];
    if (ok && (!music || strlen(music) >= CMusicItem::MAX_PART || !m_MusicItem.Init(m_sFolder, music))) {
        Utils_LogTrace("CSkinItem::Init() - theme %s: MusicFile missing or too long\n", m_sName);
        ok = false;
    }
    if (ok) {
        m_MusicItem.FormatTrackName(track);
        // Either format will do; only a track found as neither WAV nor OGG refuses the theme.
        if (!g_RezMgr.GetRezFromPath(track, CRezMgr::StrToType("WAV"))
            && !g_RezMgr.GetRezFromPath(track, CRezMgr::StrToType("OGG"))) {
            Utils_LogTrace("CSkinItem::Init() - theme %s: music %s is missing\n", m_sName, track);
            ok = false;
        }
    }
    char type[32];
    for (int n = 0; ok && n < m_nNumSprites; n++) {
        // Sections are numbered from 1 and the array from 0, so "Sprite 1" fills m_arySprites[0].
        // One bad section refuses the whole theme.
        snprintf(type, sizeof(type), "Sprite %i", n + 1);
        ok = InitImage(info, type, true, &m_arySprites[n]);
    }
    for (int n = 0; ok && n < m_nNumTiles; n++) {
        snprintf(type, sizeof(type), "Tile %i", n + 1);
        ok = InitImage(info, type, false, &m_aryTiles[n]);
    }
    if (!ok) {
        Term();
        return false;
    }
    return true;
}

void CSkinItem::Term()
{
    // Sprites are removed by an id shared by all themes, so only the active theme may do it.
    // Otherwise deleting an unused theme, such as a duplicate met while loading, would take away
    // the sprites of the one on screen.
    if (m_bActive)
        RemoveSprites();
    for (CSkinImage& image : m_arySprites)
        image.Term();
    for (CSkinImage& image : m_aryTiles)
        image.Term();
    m_MusicItem.Term();
    UnloadSet(m_pImageSet);
    Clear();
}

bool CSkinItem::Activate()
{
    m_bActive = true;
    // The sets must exist before AddSprites, which hands their pointers to the sprites.
    LoadImages();
    AddSprites();
    return true;
}

void CSkinItem::Deactivate()
{
    m_bActive = false;
    // The reverse order of Activate: sprites go while the sets they point to are still alive.
    RemoveSprites();
    UnloadImages();
}

void CSkinItem::LoadImages()
{
    m_pImageSet = LoadSet(m_pImageSet, m_sFolder);
    for (int i = 0; i < m_nNumSprites; i++)
        m_arySprites[i].LoadImages();
    for (int i = 0; i < m_nNumTiles; i++)
        m_aryTiles[i].LoadImages();
}

void CSkinItem::UnloadImages()
{
    UnloadSet(m_pImageSet);
    for (int i = 0; i < m_nNumSprites; i++)
        m_arySprites[i].UnloadImages();
    for (int i = 0; i < m_nNumTiles; i++)
        m_aryTiles[i].UnloadImages();
}

// Returns how many sprites were added. Those barred from the creation screen are left out while it
// runs, and one the engine does not supply is skipped without stopping the rest.
int CSkinItem::AddSprites()
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    if (!mgr)
        return 0;
    int added = 0;
    for (int i = 0; i < m_nNumSprites; i++) {
        CSkinImage& image = m_arySprites[i];
        if (g_bInCreateState && image.IsDisableForCreateScreen())
            continue;
        CSprite* sprite = mgr->AddSprite(CSkinMgr::THEME_SPRITE_ID, image.GetDrawX(), image.GetDrawY(),
            image.GetDrawZ(), "SkinSpriteLogic", 0);
        if (!sprite)
            continue;
        sprite->SetImage(image.GetImageSet(), image.GetImageIndex());
        LogicSlots slots(sprite->GetLogic());
        // SkinSpriteLogic reads these slots back by number: animation flag, frame delay, repeat
        // delay, then the random ranges of the two delays. A change of order must be made in both
        // places.
        slots.m_nParam1 = image.IsAni() ? 1 : 0;
        slots.m_nParam2 = (LONG)image.GetFrameDelay();
        slots.m_nParam3 = (LONG)image.GetRepeatDelay();
        slots.m_nParam4 = (LONG)image.GetFrameDelayRandomRange();
        slots.m_nParam5 = (LONG)image.GetRepeatDelayRandomRange();
        added++;
    }
    return added;
}

int CSkinItem::RemoveSprites()
{
    return Utils_RemoveSpriteID(CSkinMgr::THEME_SPRITE_ID, true);
}

CImage* CSkinItem::GetDestScreenImage()
{
    CImageMgr* images = g_Kez.GetImageMgr();
    return images ? images->GetImage(g_bInCreateState ? "CREATE_SCREENS" : "PLAY_SCREENS", 1) : nullptr;
}

void CSkinItem::DrawTop()
{
    CImage* top = m_pImageSet ? m_pImageSet->GetImage(1) : nullptr;
    if (top)
        Utils_ImageToImageBlit(GetDestScreenImage(), top, 512, 78);
}

void CSkinItem::DrawBottom()
{
    CImage* tile = m_pImageSet ? m_pImageSet->GetImage(2) : nullptr;
    // Left, top, right and bottom of the area filled with repeats of the tile.
    tagRECT rect = { 0, 179, 1024, 727 };
    if (tile)
        Utils_TileImageToImage(GetDestScreenImage(), &rect, tile);
}

// Tiles are painted in the order of their numbers, so a later one covers an earlier one where they
// overlap. Their z value plays no part here.
void CSkinItem::DrawTiles()
{
    for (int i = 0; i < m_nNumTiles; i++) {
        CSkinImage& tile = m_aryTiles[i];
        if (!tile.GetImageSet() || (g_bInCreateState && tile.IsDisableForCreateScreen()))
            continue;
        CImage* image = tile.GetImageSet()->GetImage(tile.GetImageIndex());
        if (image)
            Utils_ImageToImageBlitTrans(GetDestScreenImage(), image, tile.GetDrawX(), tile.GetDrawY());
    }
}

int CSkinItem::Draw()
{
    // Makes Draw usable for a theme that was selected but not activated, whose sets are not there
    // yet.
    LoadImages();
    DrawTop();
    DrawBottom();
    DrawTiles();
    CImageMgr* images = g_Kez.GetImageMgr();
    CImage* light = images ? images->GetImage("GAME_LAYOUTS_COMMON_LIGHTMAP", 1) : nullptr;
    // The light picture is common to all themes and goes on last, over the top picture, the bottom
    // and the tiles.
    if (light)
        Utils_ImageToImageBlit(GetDestScreenImage(), light, 512, 453);
    return 1;
}

// Refills the sets first and then paints again, because the theme's look lives in the background
// image as well as in its own sets. One set that fails does not keep the others from being
// refreshed.
bool CSkinItem::OnRestore()
{
    if (!FolderExists(m_sFolder))
        return false;
    RefreshSet(m_pImageSet, m_sFolder, false);
    for (int i = 0; i < m_nNumSprites; i++)
        m_arySprites[i].OnRestore();
    for (int i = 0; i < m_nNumTiles; i++)
        m_aryTiles[i].OnRestore();
    Draw();
    return true;
}

bool CSkinItem::OnScreenChange()
{
    if (!FolderExists(m_sFolder))
        return false;
    RefreshSet(m_pImageSet, m_sFolder, true);
    for (int i = 0; i < m_nNumSprites; i++)
        m_arySprites[i].OnScreenChange();
    for (int i = 0; i < m_nNumTiles; i++)
        m_aryTiles[i].OnScreenChange();
    Draw();
    return true;
}

// CSkinMgr --------------------------------------------------------------------------------------

void CSkinMgr::Clear()
{
    // Forgets the pointers without deleting them; Term deletes the themes before calling this.
    for (CSkinItem*& item : m_aryItems)
        item = nullptr;
    m_nNumItems = 0;
    m_nCurItem = 0;
    m_bLocked = false;
}

bool CSkinMgr::Init()
{
    Term();
    // A new profile takes the build's default theme only when it exists.
    CUser::SetThemeLookup([](const char* name) { return g_SkinMgr.ExistSkinName(name); });
    CRezDir* folder = g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath("SKINS") : nullptr;
    // Theme descriptions are the items of type QNF directly in this folder. Having none of that
    // type makes Init fail, whereas a folder whose descriptions are all refused still returns true
    // with no themes.
    CRezTyp* type = folder ? folder->GetRezTyp(CRezMgr::StrToType("QNF")) : nullptr;
    if (!type)
        return false;
    for (CRezItm* item = folder->GetFirstItem(type); item && m_nNumItems < MAX_ITEMS;
         item = folder->GetNextItem(item)) {
        BYTE* bytes = item->Load();
        if (!bytes)
            continue;
        CQorInfo info;
        // A theme is made only when one is read: the table of every possible theme would hold
        // most of a megabyte that only the few a build has use.
        CSkinItem* skin = nullptr;
        // The conditions run in order: the description must parse, then memory must be found, then
        // the theme must accept it. A failure at any step leaves skin either null or to be deleted
        // below.
        if (info.LoadFromBuf(reinterpret_cast<const char*>(bytes), (long)item->GetSize())
            && (skin = new (std::nothrow) CSkinItem) && skin->Init(info)) {
            // Names are compared without regard to case, and the first theme read keeps the name.
            if (ExistSkinName(skin->GetName())) {
                Utils_LogTrace("CSkinMgr::Init() - theme %s is there twice\n", skin->GetName());
            } else {
                m_aryItems[m_nNumItems++] = skin;
                // The table owns the theme now, so the pointer is nulled to keep the delete below
                // from freeing it. Refused and duplicate themes are still held here and are freed.
                skin = nullptr;
            }
        }
        delete skin;
        item->UnLoad();
    }
    return true;
}

void CSkinMgr::Term()
{
    for (int i = 0; i < m_nNumItems; i++)
        delete m_aryItems[i];
    Clear();
}

// A name longer than the buffer is cut to fit. Without themes, out is left untouched.
bool CSkinMgr::GetCurItemName(char* out, int size) const
{
    if (!out || size < 1 || m_nNumItems == 0)
        return false;
    snprintf(out, (size_t)size, "%s", m_aryItems[m_nCurItem]->GetName());
    return true;
}

CSkinItem* CSkinMgr::GetCurItem()
{
    // While there are themes, m_nCurItem stays within 0 and m_nNumItems - 1: it is set only to a
    // found index or through a remainder, and Clear puts it back to 0.
    return m_nNumItems ? m_aryItems[m_nCurItem] : nullptr;
}

bool CSkinMgr::ExistSkinName(const char* name) const
{
    if (!name || !*name)
        return false;
    for (int i = 0; i < m_nNumItems; i++)
        if (!strcasecmp(m_aryItems[i]->GetName(), name))
            return true;
    return false;
}

bool CSkinMgr::ActivateItemByName(const char* name)
{
    if (!name)
        return false;
    // The lock counts only when its theme was really loaded; otherwise the caller's name is used.
    // IsLocked turns true here, not in Init. An unknown name returns false and keeps the previous
    // selection.
    if (ExistSkinName(g_sLockTheme)) {
        m_bLocked = true;
        name = g_sLockTheme;
    }
    for (int i = 0; i < m_nNumItems; i++)
        if (!strcasecmp(m_aryItems[i]->GetName(), name)) {
            m_nCurItem = i;
            return true;
        }
    return false;
}

// Does not touch m_nCurItem, so the callers here set the index first. Clearing the old theme comes
// before Activate because sprite removal goes by the shared id and would take the new sprites too.
bool CSkinMgr::ActivateItem(CSkinItem* item)
{
    if (!item)
        return false;
    DeactivateItems();
    item->Activate();
    PlayMusicItem(item->GetMusicItem(), 1000);
    item->Draw();
    // Posted, not sent, so the repaint is handled from the message queue after this call has
    // finished.
    PostMessage(g_hWnd, WM_COMMAND, CMD_REPAINT, 0);
    g_User.SetSkinName(item->GetName());
    return true;
}

bool CSkinMgr::ActivateCurItem(DWORD)
{
    return m_nNumItems ? ActivateItem(m_aryItems[m_nCurItem]) : false;
}

bool CSkinMgr::ActivateNextItem(DWORD)
{
    if (!m_nNumItems)
        return false;
    // Wraps at the end: with three themes, index 2 goes on to 0.
    m_nCurItem = (m_nCurItem + 1) % m_nNumItems;
    return ActivateItem(m_aryItems[m_nCurItem]);
}

bool CSkinMgr::ActivatePrevItem(DWORD)
{
    if (!m_nNumItems)
        return false;
    // The count is added first because a remainder of -1 would be negative: with three themes,
    // index 0 gives (0 + 3 - 1) % 3 = 2.
    m_nCurItem = (m_nCurItem + m_nNumItems - 1) % m_nNumItems;
    return ActivateItem(m_aryItems[m_nCurItem]);
}

void CSkinMgr::DeactivateItems()
{
    for (int i = 0; i < m_nNumItems; i++)
        if (m_aryItems[i]->IsActive())
            m_aryItems[i]->Deactivate();
    StopMusicItems(1000);
}

int CSkinMgr::Draw()
{
    return m_nNumItems ? m_aryItems[m_nCurItem]->Draw() : 0;
}

void CSkinMgr::EraseLabel()
{
    // Three lines taller than the text area in DrawLabel, and otherwise the same rectangle.
    tagRECT rect = { 611, 749, 690, 768 };
    Utils_ScreenImageToPagesBlit(CSkinItem::GetDestScreenImage(), &rect);
}

void CSkinMgr::DrawLabel()
{
    // The old name is wiped before the check, so the label disappears when no theme is active. The
    // fixed objects are then drawn before the text, which keeps the text on top.
    EraseLabel();
    CSkinItem* item = GetCurItem();
    if (!item || !item->IsActive())
        return;
    g_Kez.DrawFixedObjects();
    tagRECT rect = { 611, 749, 690, 765 };
    Utils_DrawQorTextToPages(item->GetName(), &rect, "Primary", 0, 1100, 0xFFFFFF, 255, 1, 1, 0, 128, 0, 1024, 0);
}

// Finds sounds by track name, since a theme keeps no pointer to its sound. The track is queued for
// unloading and the flag cleared even when no sound is found, so a flag cannot stay set for a lost
// sound.
bool CSkinMgr::StopMusicItems(unsigned long fadeMs)
{
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    for (int i = 0; i < m_nNumItems; i++) {
        CMusicItem* music = m_aryItems[i]->GetMusicItem();
        if (!music->IsPlaying())
            continue;
        char track[2 * CMusicItem::MAX_PART];
        music->FormatTrackName(track);
        if (CSound* sound = sounds ? sounds->GetSound(track) : nullptr) {
            sound->FadeBufVolume(0, (unsigned int)fadeMs, 1);
            // A fade of no length only sets the volume, so the buffer has to be stopped by hand.
            if (fadeMs == 0 && sound->GetBuffer())
                sound->GetBuffer()->Stop();
        }
        g_MusicLoader.QueueMusicForUnloading(track);
        music->SetPlaying(false);
    }
    return true;
}

bool CSkinMgr::PlayMusicItem(CMusicItem* item, unsigned long fadeMs)
{
    if (!item)
        return false;
    StopMusicItems(1000);
    // Tested after the old music is stopped. Muted music counts as success, but the item is not
    // marked as playing.
    if (g_User.IsMusicMuted())
        return true;
    char track[2 * CMusicItem::MAX_PART];
    item->FormatTrackName(track);
    CSound* sound = g_MusicLoader.LoadMusicFromRez(track, track);
    if (!sound)
        return false;
    // Starts at volume 1 and rises to the music volume over fadeMs.
    sound->PlayBuf(1, 0, 0, 1);
    sound->FadeBufVolume(g_nMusicVolume, (unsigned int)fadeMs, 0);
    item->SetPlaying(true);
    return true;
}

bool CSkinMgr::PlayCurMusicItem(unsigned long fadeMs)
{
    return m_nNumItems ? PlayMusicItem(m_aryItems[m_nCurItem]->GetMusicItem(), fadeMs) : false;
}

bool CSkinMgr::OnScreenChange()
{
    return m_nNumItems ? m_aryItems[m_nCurItem]->OnScreenChange() : false;
}

bool CSkinMgr::OnRestore()
{
    return m_nNumItems ? m_aryItems[m_nCurItem]->OnRestore() : false;
}

// Each sprite rests on its image for the repeat delay, steps through the set at the frame delay
// and jumps back. With images 1 to 3, FrameDelay 100, RepeatDelay 2000 and both ranges 0, it shows
// 1 for 2000 ms, 2 and 3 for 100 ms each, then 1 again.
int SkinSpriteLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    CSprite* sprite = static_cast<CSprite*>(object);
    if (logic->GetState() == LOGICSTATE_NEW) {
        logic->SetState(LOGIC_STATE_WAIT);
        logic->SetTimeDelay(GetDelayTime((int)slots.m_nParam3, (int)slots.m_nParam5));
    } else if (logic->GetState() == LOGIC_STATE_WAIT && slots.m_nParam1 && sprite->GetImageSet()) {
        if (sprite->GetImageIndex() < sprite->GetImageSet()->GetLastImageIndex()) {
            sprite->IncImage();
            logic->SetTimeDelay(GetDelayTime((int)slots.m_nParam2, (int)slots.m_nParam4));
        } else {
            logic->SetTimeDelay(GetDelayTime((int)slots.m_nParam3, (int)slots.m_nParam5));
            sprite->SetFirstImage();
        }
    }
    return 1;
}
