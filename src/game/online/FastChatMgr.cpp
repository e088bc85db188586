// Fast-chat menus: the tree read from the archive's information files, the menus' pictures, opening,
// pointing and clicking, the delayed opening of a sub-menu, and sending a phrase.
#include "game/online/FastChatMgr.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsSystem.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/ChatWindow.h"
#include "game/online/NetPlayerMgr.h"
#include "lib/info/QorInfo.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"

// Builds a tree of menus from data files, draws each menu once into a picture, and shows open
// menus as sprites. The manager owns the root and passes it mouse events; a menu offers an event
// to its sub-menus before it looks at its own rows. Drawing a row also stores its rectangle, which
// later hit tests and the selection bar use, so a menu has to be built and drawn before it is
// opened. Opening, closing and the delayed switch between sub-menus share the manager's activation
// request. Two logic functions tie the sprites to their menu through its pointer and the sprite
// brands.
CFastChatMgr g_FastChatMgr;

namespace {

const char kRootSet[] = "GAME_LAYOUTS_PARTY_FASTCHAT_ROOT";
const int kMenuZ = 5000;
// Indexed by a menu's width id, 1 to 4, in step with kFrameSets below; entry 0 only fills the
// place.
const int kWidths[5] = { 0, 152, 202, 302, 452 };
const char* const kFrameSets[5] = { nullptr, "GAME_LAYOUTS_PARTY_FASTCHAT_SMALL", "GAME_LAYOUTS_PARTY_FASTCHAT_MEDIUM",
    "GAME_LAYOUTS_PARTY_FASTCHAT_LARGE", "GAME_LAYOUTS_PARTY_FASTCHAT_JUMBO" };
const DWORD kHidden = 1; // draw flag 1 hides a sprite

CImageSet* Set(const char* name)
{
    return Shell_IsKezValid() ? g_Kez.GetImageMgr()->GetImageSet(name) : nullptr;
}

CImage* Frame(const char* set, int frame)
{
    return Shell_IsKezValid() ? g_Kez.GetImageMgr()->GetImage(set, frame) : nullptr;
}

// All four edges count as inside, so rows that meet share one line of pixels.
bool InRect(const tagRECT& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The menu files are data anyone can replace, and a menu names its sub-menus by file. The files on
// the way from the root to the menu being read are kept, so a menu that names one of them (itself
// included) is left out instead of being read again without end. The depth and the number of menus in one tree
// are bounded too (the shipped tree is two deep and holds a handful), so sub-menus that fan out to
// the same files cannot multiply past what a player could ever open.
const int kMaxMenuDepth = 8;
const int kMaxMenus = 256;
// Filled only while a tree is being read: one entry for each menu file between the root and the
// current one, and empty again afterwards.
std::vector<std::string> s_aryMenusOpening;
int s_nMenusRead = 0;

// Takes fileName onto the way down when it may be read, with a log line when it may not.
bool EnterMenuFile(const char* fileName)
{
    // An empty path means that a new tree starts, so its menu count starts over.
    if (s_aryMenusOpening.empty())
        s_nMenusRead = 0;
    // The comparison ignores case, so "root" inside "Root" is caught as the same file.
    for (const std::string& open : s_aryMenusOpening)
        if (!strcasecmp(open.c_str(), fileName)) {
            Utils_LogTrace("CFastChatMenu::Init() - menu %s is its own sub-menu (by way of %s); left out\n", fileName,
                s_aryMenusOpening.back().c_str());
            return false;
        }
    if ((int)s_aryMenusOpening.size() >= kMaxMenuDepth || s_nMenusRead >= kMaxMenus) {
        Utils_LogTrace("CFastChatMenu::Init() - menu %s is past %d levels or %d menus; left out\n", fileName,
            kMaxMenuDepth, kMaxMenus);
        return false;
    }
    // Counted before the file is loaded, so one that turns out missing or unreadable uses up a
    // place as well.
    ++s_nMenusRead;
    s_aryMenusOpening.push_back(fileName);
    return true;
}

// Takes the file off the path on whichever return Init takes. It may only be created after
// EnterMenuFile has said yes; otherwise it would pop the entry of the menu above.
struct MenuFileScope {
    ~MenuFileScope() { s_aryMenusOpening.pop_back(); }
};

} // namespace

bool CFastChatItem::GetCenterScreenCoord(CSprite* sprite, int& x, int& y)
{
    if (!sprite || !sprite->GetImage())
        return false;
    // A sprite's position is the centre of its picture, so half the size is taken off to reach the
    // corner. At x 500 with a picture 202 wide and a row from 10 to 192, this gives 500 - 101 +
    // 101 = 500.
    x = sprite->GetX() - sprite->GetImage()->GetWidth() / 2 + (m_Rect.left + m_Rect.right) / 2;
    y = sprite->GetY() - sprite->GetImage()->GetHeight() / 2 + (m_Rect.top + m_Rect.bottom) / 2;
    return true;
}

// ---- phrases ----

bool CFastChatString::Init(int id, const char* text)
{
    Clear();
    if (!text)
        return false;
    m_nID = id;
    snprintf(m_sText, MAX_CHARS + 1, "%s", text);
    return true;
}

void CFastChatString::Clear()
{
    CFastChatItem::Clear();
    m_nID = 0;
    m_sText[0] = 0;
}

bool CFastChatString::Draw(CImage* image, tagRECT& rect)
{
    // The row's place inside the menu picture, kept for hit tests; until the first draw there is
    // nothing to point at.
    m_Rect = rect;
    return Utils_DrawQorTextToImage(image, m_sText, &rect, "Primary", 0, 1600, 0x800000, 255, 0, 0, 0, 128, 0, 3092, 0)
        != 0;
}

bool CFastChatString::Activate(int, int)
{
    CNetPlayer* local = g_NetPlayerMgr.GetLocalPlayer();
    // The phrase is shown in the player's own panel and the sound played only after the message
    // was accepted for sending.
    if (!local || !local->SendGameMessage_FastChat(m_nID))
        return false;
    g_ChatWindow.AddChatText(m_sText, 0, false);
    Sounds_ChatMessageSent();
    return true;
}

bool CFastChatString::OnLButtonDown(unsigned short, int x, int y)
{
    if (!Activate(x, y))
        return false;
    // Closing removes sprites and resets brands but deletes no item, so the menus further up this
    // call can still go on using their rows.
    g_FastChatMgr.CloseAllMenus();
    return true;
}

// ---- menus ----

void CFastChatMenu::ClearFields()
{
    // Drops the item pointers without deleting them, so items still owned have to go through Term
    // first.
    CFastChatItem::Clear();
    m_nID = 0;
    m_sName[0] = 0;
    for (CFastChatItem*& i : m_aryItems)
        i = nullptr;
    m_nNumItems = 0;
    m_pImageSet = nullptr;
    m_pImage = nullptr;
    m_nWidthID = 0;
    m_nPicLeft = m_nPicTop = m_nPicRight = m_nPicBottom = 0;
    m_ScreenRect = tagRECT { 0, 0, 0, 0 };
    m_dwMenuSpriteBrand = m_dwSelSpriteBrand = 0;
    m_pCursorItem = nullptr;
}

void CFastChatMenu::Clear()
{
    ClearFields();
}

// Deletes the items, sub-menus included, before ClearFields forgets the pointers.
void CFastChatMenu::Term()
{
    for (int i = 0; i < m_nNumItems; ++i) {
        if (m_aryItems[i]) {
            m_aryItems[i]->Term();
            delete m_aryItems[i];
        }
        m_aryItems[i] = nullptr;
    }
    m_nNumItems = 0;
    ClearFields();
}

bool CFastChatMenu::Init(CImageSet* imageSet, const char* fileName)
{
    if (!imageSet || !fileName)
        return false;
    Term();
    // Comes after Term, so a refused file leaves an empty menu and not the old contents.
    if (!EnterMenuFile(fileName))
        return false;
    MenuFileScope scope;
    m_pImageSet = imageSet;
    char path[96];
    snprintf(path, sizeof(path), "DATA_FASTCHAT_%s", fileName);
    CRezItm* item = g_RezMgr.IsOpen() ? g_RezMgr.GetRezFromPath(path, CRezMgr::StrToType("QNF")) : nullptr;
    if (!item)
        return false;
    BYTE* bytes = item->Load();
    if (!bytes)
        return false;
    CQorInfo info;
    bool parsed = info.LoadFromBuf(reinterpret_cast<const char*>(bytes), (long)item->GetSize());
    // Released before the result is looked at, so a file that does not parse is let go as well.
    item->UnLoad();
    if (!parsed)
        return false;
    m_nID = info.GetValInt("Info", nullptr, nullptr, "ID", 0, true);
    const char* name = info.GetValString("Info", nullptr, nullptr, "Name", "", true);
    m_nWidthID = info.GetValInt("Info", nullptr, nullptr, "WidthID", 0, true);
    // A menu needs an id, a name and a width, since the id names its picture, the name is its row
    // in the parent and the width picks its frame.
    if (m_nID == 0 || !name || !*name || m_nWidthID == 0)
        return false;
    snprintf(m_sName, MAX_NAME + 1, "%s", name);
    // Sub-menus are added first, so their rows stand above the phrases. A bad entry ends its own
    // list only: what was read before it stays, and the phrases are still read after a broken
    // sub-menu list.
    AddSubMenusFromQnf(&info);
    AddStringsFromQnf(&info);
    return true;
}

bool CFastChatMenu::AddSubMenusFromQnf(CQorInfo* info)
{
    int n = info->GetValInt("Info", nullptr, nullptr, "NumSubMenus", 0, true);
    for (int i = 1; i <= n; ++i) {
        char type[32];
        snprintf(type, sizeof(type), "SubMenu %d", i);
        const char* file = info->GetValString(type, nullptr, nullptr, "File", "", true);
        if (!AddMenuItem(file))
            return false;
    }
    return true;
}

bool CFastChatMenu::AddStringsFromQnf(CQorInfo* info)
{
    int n = info->GetValInt("Info", nullptr, nullptr, "NumStrings", 0, true);
    for (int i = 1; i <= n; ++i) {
        char type[32];
        snprintf(type, sizeof(type), "String %d", i);
        int id = info->GetValInt(type, nullptr, nullptr, "ID", 0, true);
        const char* text = info->GetValString(type, nullptr, nullptr, "Text", "", true);
        if (id == 0 || !text || !*text || !AddStringItem(id, text))
            return false;
    }
    return true;
}

bool CFastChatMenu::AddMenuItem(const char* fileName)
{
    if (!IsValid() || m_nNumItems >= FASTCHAT_MAX_ITEMS || !fileName || !*fileName)
        return false;
    CFastChatMenu* menu = new (std::nothrow) CFastChatMenu;
    if (!menu)
        return false;
    // Init reads the child's own sub-menus through this same function, so the tree is built depth
    // first and a child's picture is ready before the parent draws. A child that fails any step is
    // deleted and gets no row.
    if (!menu->Init(m_pImageSet, fileName) || !menu->BuildImage() || !menu->DrawImage() || !AddItem(menu)) {
        delete menu;
        return false;
    }
    return true;
}

bool CFastChatMenu::AddStringItem(int id, const char* text)
{
    if (!IsValid() || m_nNumItems >= FASTCHAT_MAX_ITEMS)
        return false;
    CFastChatString* s = new (std::nothrow) CFastChatString;
    if (!s)
        return false;
    if (!s->Init(id, text) || !AddItem(s)) {
        delete s;
        return false;
    }
    return true;
}

// On true the menu owns the item and Term deletes it; on false it stays with the caller.
bool CFastChatMenu::AddItem(CFastChatItem* item)
{
    if (!item || !item->IsValid() || m_nNumItems >= FASTCHAT_MAX_ITEMS)
        return false;
    m_aryItems[m_nNumItems++] = item;
    return true;
}

CFastChatItem* CFastChatMenu::GetItemAt(int index) const
{
    return IsItemIndexValid(index) ? m_aryItems[index] : nullptr;
}

CImage* CFastChatMenu::GetMenuImage() const
{
    // The picture's frame number in the root set is the menu's id, so the ids in one tree must
    // differ: two menus with the same id would draw over a single picture.
    return Frame(kRootSet, m_nID);
}

CImageSet* CFastChatMenu::GetSelectionImageSet() const
{
    return m_nWidthID >= 1 && m_nWidthID <= 4 ? Set(kFrameSets[m_nWidthID]) : nullptr;
}

// The width of a menu's rows: the row picture's, or the nominal one before the pictures are in.
static int RowWidth(int widthId)
{
    // The id indexes the tables directly and must be 1 to 4, which BuildImage checks before it
    // measures.
    CImage* row = Frame(kFrameSets[widthId], 2);
    return row ? row->GetWidth() : kWidths[widthId];
}

// Whether a text fits on one line of a row of the width, as the row draws it; true when there is no
// font to measure with.
static bool FitsRow(const char* text, int width, int reserve)
{
    // Uses the 10 pixel margins that DrawImage gives a row, less the room for an arrow: a row 152
    // wide with a reserve of 16 runs from 10 to 126.
    int l = 10, t = 0, r = width - 10 - reserve, b = 32;
    // No surface is given because only the measurements are wanted. The font arguments match those
    // in CFastChatString::Draw and have to change together with them, or the measured width will
    // not be the drawn one.
    if (!g_QorText.Draw((CDirectSurf*)nullptr, text, l, t, r, b, "Primary", 0, 1600, 0x800000, 255, 0, 0, 0, 128, 0,
            3092, 0))
        return true;
    return g_QorText.GetLastNumLinesDrawn() <= 1 && !g_QorText.DidLastDrawExceedMaxX();
}

bool CFastChatMenu::ItemsFit(int widthId) const
{
    CImage* arrow = Frame("GAME_LAYOUTS_PARTY_FASTCHAT_ARROW", 1);
    // A sub-menu's row also carries an arrow; 16 pixels are kept free for it when its picture is
    // not there.
    int arrowRoom = arrow ? arrow->GetWidth() : 16;
    for (int i = 0; i < m_nNumItems; ++i) {
        const CFastChatItem* item = m_aryItems[i];
        bool menu = item->GetType() == FASTCHAT_ITEM_MENU;
        const char* text = menu ? static_cast<const CFastChatMenu*>(item)->GetName()
                                : static_cast<const CFastChatString*>(item)->GetText();
        if (!FitsRow(text, RowWidth(widthId), menu ? arrowRoom : 0))
            return false;
    }
    return true;
}

bool CFastChatMenu::BuildImage()
{
    if (!IsValid() || m_nWidthID < 1 || m_nWidthID > 4)
        return false;
    // A menu is as wide as its longest line needs: from the width its file names up to the widest.
    while (m_nWidthID < 4 && !ItemsFit(m_nWidthID))
        m_nWidthID++;
    int width = kWidths[m_nWidthID];
    int height = GetPictureHeight();
    CImage* image = m_pImageSet->GetImage(m_nID);
    // A picture left from an earlier build is reused and made anew only when its size has changed.
    if (!image)
        image = m_pImageSet->AddImage(width, height, m_nID, 1);
    else if (image->GetWidth() != width || image->GetHeight() != height) {
        image->Term();
        image->Init(width, height, 0, 1);
    }
    if (!image || !image->GetSurface())
        return false;
    image->GetSurface()->CreateAlphaMask(255);
    m_pImage = image;
    // The edges are inclusive, so a picture 202 wide runs from 0 to 201.
    m_nPicLeft = m_nPicTop = 0;
    m_nPicRight = width - 1;
    m_nPicBottom = height - 1;
    return true;
}

// Works in two passes: first the frame, made of top, one piece per item and bottom, then the
// items' contents over it. A missing frame picture stops it before anything is drawn.
bool CFastChatMenu::DrawImage()
{
    if (!IsValid() || !m_pImage || m_nWidthID < 1 || m_nWidthID > 4)
        return false;
    const char* set = kFrameSets[m_nWidthID];
    CImage* top = Frame(set, 1);
    CImage* row = Frame(set, 2);
    CImage* bottom = Frame(set, 3);
    if (!top || !row || !bottom)
        return false;
    int cx = top->GetWidth() / 2;
    Utils_ImageToImageBlitCopyAlphaMask(m_pImage, top, cx, top->GetHeight() / 2);
    int y = top->GetHeight();
    for (int i = 0; i < m_nNumItems; ++i) {
        // The blit takes a centre, so y moves half a row down, draws, and then moves the rest. For
        // a height of 33 that is 16 and then 17, so rounding leaves no gap between rows.
        y += row->GetHeight() / 2;
        Utils_ImageToImageBlit(m_pImage, row, cx, y);
        y += row->GetHeight() - row->GetHeight() / 2;
    }
    y += bottom->GetHeight() / 2;
    Utils_ImageToImageBlitCopyAlphaMask(m_pImage, bottom, cx, y);
    bool ok = true;
    y = top->GetHeight();
    for (int i = 0; i < m_nNumItems; ++i) {
        // Starts again below the top piece. These rectangles are in picture coordinates and become
        // each item's m_Rect.
        tagRECT r = { 10, y, row->GetWidth() - 10, y + row->GetHeight() };
        // Draw is called before ok is tested, so one failed row does not keep the later ones from
        // being drawn.
        ok = m_aryItems[i]->Draw(m_pImage, r) && ok;
        y += row->GetHeight();
    }
    return ok;
}

// Draws this menu's row in its parent's picture, the name and an arrow; its own picture comes from
// DrawImage.
bool CFastChatMenu::Draw(CImage* image, tagRECT& rect)
{
    m_Rect = rect;
    Utils_DrawQorTextToImage(image, m_sName, &rect, "Primary", 0, 1600, 0, 255, 0, 0, 0, 128, 0, 3092, 0);
    CImage* arrow = Frame("GAME_LAYOUTS_PARTY_FASTCHAT_ARROW", 1);
    if (!arrow)
        return false;
    // The arrow is placed by its centre and reaches 3 pixels past the row's right edge: right 142
    // and width 16 give 137.
    Utils_ImageToImageBlit(image, arrow, rect.right - arrow->GetWidth() / 2 + 3, rect.top + (rect.bottom - rect.top) / 2);
    return true;
}

// Redoes this menu and then its sub-menus, going on past a failure so that as many pictures as
// possible are restored.
bool CFastChatMenu::RebuildMenuImages()
{
    bool ok = BuildImage() && DrawImage();
    for (int i = 0; i < m_nNumItems; ++i)
        if (m_aryItems[i]->GetType() == FASTCHAT_ITEM_MENU)
            ok = static_cast<CFastChatMenu*>(m_aryItems[i])->RebuildMenuImages() && ok;
    return ok;
}

// The sprites go at the end of the engine's update, but the brands are zeroed at once.
void CFastChatMenu::Close()
{
    if (m_dwMenuSpriteBrand)
        Utils_RemoveSpriteBrand(m_dwMenuSpriteBrand, false);
    if (m_dwSelSpriteBrand)
        Utils_RemoveSpriteBrand(m_dwSelSpriteBrand, false);
    m_dwMenuSpriteBrand = m_dwSelSpriteBrand = 0;
}

// Closes from the deepest level up. The result counts the direct sub-menus, whether or not they
// were open.
int CFastChatMenu::CloseSubMenus()
{
    int n = 0;
    for (int i = 0; i < m_nNumItems; ++i)
        if (m_aryItems[i]->GetType() == FASTCHAT_ITEM_MENU) {
            CFastChatMenu* sub = static_cast<CFastChatMenu*>(m_aryItems[i]);
            sub->CloseSubMenus();
            sub->Close();
            ++n;
        }
    return n;
}

bool CFastChatMenu::IsAnySubMenuActive() const
{
    for (int i = 0; i < m_nNumItems; ++i)
        if (m_aryItems[i]->GetType() == FASTCHAT_ITEM_MENU && static_cast<CFastChatMenu*>(m_aryItems[i])->IsActive())
            return true;
    return false;
}

CFastChatItem* CFastChatMenu::GetItemFromImageCoord(int x, int y) const
{
    if (x < m_nPicLeft || x > m_nPicRight || y < m_nPicTop || y > m_nPicBottom)
        return nullptr;
    // On the line shared by two rows the upper one wins, because it comes first.
    for (int i = 0; i < m_nNumItems; ++i)
        if (InRect(m_aryItems[i]->m_Rect, x, y))
            return m_aryItems[i];
    return nullptr;
}

CFastChatItem* CFastChatMenu::GetItemFromScreenCoord(int x, int y) const
{
    return GetItemFromImageCoord(x - m_ScreenRect.left, y - m_ScreenRect.top);
}

int CFastChatMenu::GetItemIndexFromImageCoord(int x, int y) const
{
    CFastChatItem* item = GetItemFromImageCoord(x, y);
    for (int i = 0; item && i < m_nNumItems; ++i)
        if (m_aryItems[i] == item)
            return i;
    return -1;
}

// The middle of the row under the pointer in screen coordinates, used to place a sub-menu and the
// selection bar; false while no row is chosen.
bool CFastChatMenu::GetCursorItemCenterCoord(int& x, int& y) const
{
    if (!m_pCursorItem)
        return false;
    x = (m_pCursorItem->m_Rect.left + m_pCursorItem->m_Rect.right) / 2 + m_ScreenRect.left;
    y = (m_pCursorItem->m_Rect.top + m_pCursorItem->m_Rect.bottom) / 2 + m_ScreenRect.top;
    return true;
}

// Searches in row order and down into sub-menus, and returns the first match. The text belongs to
// the item, so it is valid only until the tree is torn down.
const char* CFastChatMenu::GetChatStringFromID(int id) const
{
    if (id <= 0)
        return nullptr;
    for (int i = 0; i < m_nNumItems; ++i) {
        CFastChatItem* item = m_aryItems[i];
        if (item->GetType() == FASTCHAT_ITEM_STRING) {
            if (static_cast<CFastChatString*>(item)->GetID() == id)
                return static_cast<CFastChatString*>(item)->GetText();
        } else if (const char* t = static_cast<CFastChatMenu*>(item)->GetChatStringFromID(id)) {
            return t;
        }
    }
    return nullptr;
}

// Searches below this menu. The root is nobody's item, so asking for its parent gives null.
CFastChatMenu* CFastChatMenu::GetParentMenu(CFastChatMenu* menu)
{
    for (int i = 0; i < m_nNumItems; ++i) {
        if (m_aryItems[i]->GetType() != FASTCHAT_ITEM_MENU)
            continue;
        CFastChatMenu* sub = static_cast<CFastChatMenu*>(m_aryItems[i]);
        if (sub == menu)
            return this;
        if (CFastChatMenu* found = sub->GetParentMenu(menu))
            return found;
    }
    return nullptr;
}

bool CFastChatMenu::Activate(int x, int y)
{
    m_pCursorItem = nullptr;
    g_FastChatMgr.ClearMenuActivationRequest();
    CFastChatMenu* parent = g_FastChatMgr.GetParentMenu(this);
    // Closes the menus beside this one, and this one too if it was open, so that one branch at
    // most stays open below the parent.
    if (parent)
        parent->CloseSubMenus();
    CImage* picture = GetMenuImage();
    if (!picture || !Shell_IsKezValid())
        return false;
    int w = picture->GetWidth(), h = picture->GetHeight();
    // The root menu opens upwards from the pointer, its lower left corner near it. A click at 300,
    // 600 with a picture of 202 by 100 gives the centre 397, 554 and a rectangle from 296, 504 to
    // 497, 603.
    int ax = x - 4, ay = y + 4;
    if (parent) {
        // A sub-menu overlaps its parent's right edge by 4 pixels, so the pointer can cross
        // without leaving both. Its lower edge is set 22 below the middle of the parent's chosen
        // row, or near the pointer when no row is chosen.
        ax = parent->m_ScreenRect.right - 4;
        int cx, cy;
        ay = parent->GetCursorItemCenterCoord(cx, cy) ? cy + 22 : y + 4;
    }
    int centreX = ax + w / 2, centreY = ay - h / 2;
    int left = centreX - w / 2, top = centreY - h / 2;
    int right = left + w - 1, bottom = top + h - 1;
    // Held on screen: the right edge at 1020 at most, the bottom at 720.
    if (left < 0)
        centreX -= left;
    else if (right > 1019)
        centreX -= right - 1020;
    if (top < 0)
        centreY -= top;
    else if (bottom > 719)
        centreY -= bottom - 720;
    left = centreX - w / 2;
    top = centreY - h / 2;
    // Worked out after the shift, because hit tests subtract this corner from the pointer's
    // position.
    m_ScreenRect = tagRECT { left, top, left + w - 1, top + h - 1 };
    CSprite* s = g_Kez.GetDynamicMgr()->AddSprite(FASTCHAT_MENU_SPRITE_ID, centreX, centreY, kMenuZ, "FastChatMenuLogic", 0);
    if (!s)
        return false;
    s->SetImage(kRootSet, m_nID);
    if (s->GetLogic())
        s->GetLogic()->m_pUser[0] = this;
    m_dwMenuSpriteBrand = s->GetBrand();
    if (m_nNumItems > 0) {
        const tagRECT& first = m_aryItems[0]->m_Rect;
        Utils_LogTrace("Fast chat: menu %d open, first item at %d %d, step %d\n", m_nID,
            left + (first.left + first.right) / 2, top + (first.top + first.bottom) / 2, (int)(first.bottom - first.top));
    }
    return true;
}

bool CFastChatMenu::OnMouseMove(unsigned short flags, int x, int y)
{
    if (!IsActive())
        return false;
    // Open sub-menus are asked first, because they overlap this menu's edge and would otherwise
    // lose the pointer to the rows beneath.
    for (int i = 0; i < m_nNumItems; ++i)
        if (m_aryItems[i]->GetType() == FASTCHAT_ITEM_MENU && m_aryItems[i]->OnMouseMove(flags, x, y))
            return true;
    CFastChatItem* item = GetItemFromScreenCoord(x, y);
    // On the frame between or around the rows the move still counts as taken, which keeps a
    // waiting sub-menu request alive.
    if (!item)
        return InRect(m_ScreenRect, x, y);
    if (item->GetType() == FASTCHAT_ITEM_MENU) {
        CFastChatMenu* sub = static_cast<CFastChatMenu*>(item);
        // While another sub-menu is open, the switch is only requested. If the pointer reaches a
        // phrase in the open one first, the request is dropped and that menu stays.
        if (IsAnySubMenuActive() && !sub->IsActive())
            return g_FastChatMgr.RequestMenuActivation(sub, x, y);
        if (item == m_pCursorItem)
            return true;
        // Set before Activate, which reads it through the parent to find the height at which to
        // open.
        m_pCursorItem = item;
        return sub->Activate(x, y);
    }
    m_pCursorItem = item;
    // A phrase has nothing to open, so pointing at one cancels a waiting request and closes the
    // sub-menus of this menu.
    g_FastChatMgr.ClearMenuActivationRequest();
    item->OnMouseMove(flags, x, y);
    CloseSubMenus();
    return true;
}

bool CFastChatMenu::OnLButtonDown(unsigned short flags, int x, int y)
{
    if (!IsActive())
        return false;
    for (int i = 0; i < m_nNumItems; ++i)
        if (m_aryItems[i]->GetType() == FASTCHAT_ITEM_MENU && m_aryItems[i]->OnLButtonDown(flags, x, y))
            return true;
    CFastChatItem* item = GetItemFromScreenCoord(x, y);
    // Unlike a move, a click on the frame is not taken, and the manager answers an untaken click
    // by closing everything.
    if (!item)
        return false;
    m_pCursorItem = item;
    // Sub-menus open by pointing, so a click on their row is only swallowed, which keeps the menus
    // from closing.
    if (item->GetType() == FASTCHAT_ITEM_MENU)
        return true;
    return item->OnLButtonDown(flags, x, y);
}

// ---- the manager ----

void CFastChatMgr::ClearFields()
{
    m_bMenuOpen = 0;
    m_dwActivateCountdown = 0;
    m_pActivateMenu = nullptr;
    m_nActivateX = m_nActivateY = 0;
    m_nLastX = m_nLastY = 0;
}

bool CFastChatMgr::Init()
{
    Term();
    CImageSet* set = Set(kRootSet);
    // The order matters: Init reads the whole tree with the children's pictures, BuildImage needs
    // the items to choose a width, and DrawImage needs the picture.
    return set && m_Root.Init(set, "Root") && m_Root.BuildImage() && m_Root.DrawImage();
}

void CFastChatMgr::Term()
{
    m_Root.Term();
    ClearFields();
}

bool CFastChatMgr::ActivateRootMenu(int x, int y)
{
    if (Utils_ExistSpriteID(FASTCHAT_MENU_SPRITE_ID))
        return false;
    ClearMenuActivationRequest();
    if (!m_Root.Activate(x, y))
        return false;
    m_bMenuOpen = 1;
    return true;
}

void CFastChatMgr::CloseAllMenus()
{
    // Menu sprites share one id and selection bars another, so two calls remove them at every
    // level.
    Utils_RemoveSpriteID(FASTCHAT_MENU_SPRITE_ID, false);
    Utils_RemoveSpriteID(FASTCHAT_SEL_SPRITE_ID, false);
    // Every menu's brands go too, so a closed sub-menu no longer answers in its old place.
    m_Root.CloseSubMenus();
    m_Root.SetMenuSpriteBrand(0);
    m_Root.SetSelSpriteBrand(0);
    m_bMenuOpen = 0;
}

bool CFastChatMgr::OnMouseMove(unsigned short flags, int x, int y)
{
    if (!m_bMenuOpen)
        return false;
    bool taken = m_Root.OnMouseMove(flags, x, y);
    if (!taken)
        ClearMenuActivationRequest();
    // Stored after the menus have seen the move, because RequestMenuActivation measures the step
    // from the previous position.
    m_nLastX = x;
    m_nLastY = y;
    return taken;
}

bool CFastChatMgr::OnLButtonDown(unsigned short flags, int x, int y)
{
    if (!m_bMenuOpen)
        return false;
    bool taken = m_Root.OnLButtonDown(flags, x, y);
    if (!taken)
        CloseAllMenus();
    return taken;
}

bool CFastChatMgr::RequestMenuActivation(CFastChatMenu* menu, int x, int y)
{
    if (!menu)
        return false;
    // Moving on within the same row does not start the countdown again.
    if (menu == m_pActivateMenu)
        return true;
    m_pActivateMenu = menu;
    m_nActivateX = x;
    m_nActivateY = y;
    int d = y > m_nLastY ? y - m_nLastY : m_nLastY - y;
    // The delay grows with the vertical step since the last move. From y 400, a move to 403 waits
    // 50, one to 406 waits 100 and one to 410 waits 150.
    m_dwActivateCountdown = d >= 9 ? 150 : d < 5 ? 50 : 100;
    return true;
}

void CFastChatMgr::ClearMenuActivationRequest()
{
    m_dwActivateCountdown = 0;
    m_pActivateMenu = nullptr;
    m_nActivateX = m_nActivateY = 0;
}

void CFastChatMgr::Update()
{
    if (!m_pActivateMenu || m_dwActivateCountdown == 0)
        return;
    if (!Utils_UpdateCountdownTimer(m_dwActivateCountdown, 0))
        return;
    // Kept in a local because Activate clears the request, and m_pActivateMenu with it.
    CFastChatMenu* menu = m_pActivateMenu;
    if (menu->Activate(m_nActivateX, m_nActivateY))
        if (CFastChatMenu* parent = GetParentMenu(menu))
            parent->SetCursorItem(menu);
    ClearMenuActivationRequest();
}

int FastChatMenuLogic(CDynamic* object)
{
    CLogic* logic = object ? object->GetLogic() : nullptr;
    CFastChatMenu* menu = logic ? static_cast<CFastChatMenu*>(logic->m_pUser[0]) : nullptr;
    if (!menu) {
        if (object)
            object->Remove();
        return 0;
    }
    // Adds the selection bar on the first run. The state moves to 15 only once the bar has its
    // menu and brand, so a failed add is tried again on the next run.
    if (logic->GetState() == 0) {
        menu->SetMenuSpriteBrand(object->GetBrand());
        CSprite* sel = g_Kez.GetDynamicMgr()->AddSprite(
            FASTCHAT_SEL_SPRITE_ID, 0, 0, object->GetZ(), "FastChatMenuSelLogic", 0);
        if (sel && sel->GetLogic()) {
            sel->GetLogic()->m_pUser[0] = menu;
            // The menu sprite's brand lets the bar notice that its own sprite is gone, even if the
            // same menu has been opened again with a new one.
            sel->GetLogic()->m_nUser[0] = (LONG)object->GetBrand();
            logic->SetState(15);
        }
    }
    return 0;
}

int FastChatMenuSelLogic(CDynamic* object)
{
    CLogic* logic = object ? object->GetLogic() : nullptr;
    CFastChatMenu* menu = logic ? static_cast<CFastChatMenu*>(logic->m_pUser[0]) : nullptr;
    CSprite* self = static_cast<CSprite*>(object);
    // The bar removes itself when its menu sprite can no longer be found by brand.
    if (!menu || !g_Kez.GetDynamicMgr()->GetSpriteFromBrand((DWORD)logic->m_nUser[0])) {
        if (object)
            object->Remove();
        return 0;
    }
    if (logic->GetState() == 0) {
        menu->SetSelSpriteBrand(object->GetBrand());
        if (CImageSet* set = menu->GetSelectionImageSet())
            self->SetImage(set, 4);
        // Hidden at first, since the bar was created at 0, 0 and gets its place on a later run.
        self->SetDrawFlag(kHidden);
        logic->SetState(15);
        return 0;
    }
    int x, y;
    // Follows the chosen row on each later run, and hides again when there is none, as in a menu
    // just opened.
    if (menu->GetCursorItemCenterCoord(x, y)) {
        self->SetX(x);
        self->SetY(y);
        self->ClearDrawFlag(kHidden);
    } else {
        self->SetDrawFlag(kHidden);
    }
    return 0;
}
