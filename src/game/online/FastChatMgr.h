// Fast chat: players chat by choosing ready-made phrases from cascading pop-up menus. The menu tree
// is read from information files in the archive ("DATA_FASTCHAT_Root" and the files it names); a
// phrase is sent as its number and the receivers turn the number back into text with the same tree.
// Each menu's picture is composed once from three-part frame pictures; open menus are engine sprites
// with a highlight sprite that follows the entry under the pointer.
#pragma once
#include <cstdint>

#include "platform/win/Rect.h"

// One item interface serves both phrases and menus, so a menu can hold either kind in a single
// array and pass drawing, clicks and pointer moves to its entries without knowing which they are.
// Phrase lookups and parent searches start at the manager's root menu and go down the tree.
// Drawing an item also records its rectangle, which ties the picture to later pointer handling.
// The manager keeps one pending activation, made of a menu, a point and a countdown. Menus refer
// to their sprites by brand numbers, not pointers.
class CImage;
class CImageSet;
class CQorInfo;
class CSprite;
class CDynamic;
class CFastChatMenu;

// Item kinds start at 1 because the base class answers 0 from GetType(), meaning neither a menu
// nor a phrase.
enum {
    FASTCHAT_ITEM_MENU = 1,
    FASTCHAT_ITEM_STRING = 2,
    FASTCHAT_MAX_ITEMS = 26,
    FASTCHAT_MENU_SPRITE_ID = 5001,
    FASTCHAT_SEL_SPRITE_ID = 5002,
};

// The defaults describe an inert entry: not valid, type 0, and every input call refused. A derived
// kind overrides what it responds to.
class CFastChatItem {
public:
    // A virtual call in a constructor reaches only this class's Clear(), so derived constructors
    // must reset their own fields themselves.
    CFastChatItem() { Clear(); }
    // Virtual because items are held as CFastChatItem pointers, and deleting one through such a
    // pointer must reach the derived destructor. It does not call Term().
    virtual ~CFastChatItem() { }
    virtual void Term() { Clear(); }
    virtual void Clear() { m_Rect = tagRECT { 0, 0, 0, 0 }; }
    virtual bool IsValid() const { return false; }
    virtual int GetType() const { return 0; }
    virtual bool GetCenterScreenCoord(CSprite* sprite, int& x, int& y);
    virtual bool Draw(CImage*, tagRECT& rect)
    {
        // Until the item is first drawn, the rectangle keeps the empty 0, 0, 0, 0 set by Clear().
        m_Rect = rect;
        return true;
    }
    virtual bool Activate(int, int) { return false; }
    virtual bool OnLButtonDown(unsigned short, int, int) { return false; }
    virtual bool OnMouseMove(unsigned short, int, int) { return false; }

    tagRECT m_Rect; // inside its menu's picture
};

class CFastChatString : public CFastChatItem {
public:
    // 127 characters and a terminator take 128 bytes, which leaves 4 of the 132 spare. Raising
    // MAX_CHARS past 131 would overrun the buffer.
    enum { TEXT_SIZE = 132, MAX_CHARS = 127 };
    CFastChatString() { Clear(); }
    bool Init(int id, const char* text);
    void Clear() override;
    // Validity rests on the text alone, so a phrase with a number but empty text is not valid.
    bool IsValid() const override { return m_sText[0] != 0; }
    int GetType() const override { return FASTCHAT_ITEM_STRING; }
    bool Draw(CImage* image, tagRECT& rect) override;
    bool Activate(int x, int y) override;
    bool OnLButtonDown(unsigned short flags, int x, int y) override;
    // Claims the move without doing anything, where the base class would report it as unhandled.
    bool OnMouseMove(unsigned short, int, int) override { return true; }
    int GetID() const { return m_nID; }
    const char* GetText() const { return m_sText; }

private:
    int m_nID;
    char m_sText[TEXT_SIZE];
};

class CFastChatMenu : public CFastChatItem {
public:
    // A name of 47 characters plus its terminator uses 48 of the 52 bytes.
    enum { NAME_SIZE = 52, MAX_NAME = 47 };
    CFastChatMenu() { ClearFields(); }
    ~CFastChatMenu() override { Term(); }
    // A copy would hold the same item and picture pointers, and both destructors would then run
    // Term() on them.
    CFastChatMenu(const CFastChatMenu&) = delete;
    CFastChatMenu& operator=(const CFastChatMenu&) = delete;

    bool Init(CImageSet* imageSet, const char* fileName);
    void Term() override;
    void Clear() override;
    bool IsValid() const override { return m_pImageSet && m_sName[0]; }
    int GetType() const override { return FASTCHAT_ITEM_MENU; }
    bool Draw(CImage* image, tagRECT& rect) override;
    bool Activate(int x, int y) override;
    bool OnLButtonDown(unsigned short flags, int x, int y) override;
    bool OnMouseMove(unsigned short flags, int x, int y) override;

    // Sizes the menu's picture; the width grows past the file's when a line would not fit whole.
    bool BuildImage();
    bool DrawImage();
    // Whether every item's text fits on one line of a row of the width (1..4).
    bool ItemsFit(int widthId) const;
    bool RebuildMenuImages();
    bool AddSubMenusFromQnf(CQorInfo* info);
    bool AddStringsFromQnf(CQorInfo* info);
    bool AddMenuItem(const char* fileName);
    bool AddStringItem(int id, const char* text);
    bool AddItem(CFastChatItem* item);
    void Close();
    int CloseSubMenus();
    // Brand 0 is reserved for a closed menu, so SetMenuSpriteBrand(0) alone makes this false.
    bool IsActive() const { return m_dwMenuSpriteBrand != 0; }
    bool IsAnySubMenuActive() const;
    int GetID() const { return m_nID; }
    const char* GetName() const { return m_sName; }
    int GetWidthID() const { return m_nWidthID; }
    int GetNumItems() const { return m_nNumItems; }
    CFastChatItem* GetItemAt(int index) const;
    bool IsItemIndexValid(int index) const { return index >= 0 && index < m_nNumItems; }
    CImage* GetMenuImage() const;
    CImageSet* GetSelectionImageSet() const;
    void SetMenuSpriteBrand(uint32_t brand) { m_dwMenuSpriteBrand = brand; }
    void SetSelSpriteBrand(uint32_t brand) { m_dwSelSpriteBrand = brand; }
    uint32_t GetMenuSpriteBrand() const { return m_dwMenuSpriteBrand; }
    void SetCursorItem(CFastChatItem* item) { m_pCursorItem = item; }
    CFastChatItem* GetCursorItem() const { return m_pCursorItem; }
    CFastChatItem* GetItemFromImageCoord(int x, int y) const;
    CFastChatItem* GetItemFromScreenCoord(int x, int y) const;
    int GetItemIndexFromImageCoord(int x, int y) const;
    bool GetCursorItemCenterCoord(int& x, int& y) const;
    const char* GetChatStringFromID(int id) const;
    CFastChatMenu* GetParentMenu(CFastChatMenu* menu);
    const tagRECT& GetScreenRect() const { return m_ScreenRect; }
    // Each entry adds 32 pixels to a fixed 24: 5 entries give 184, and the full 26 give 856.
    int GetPictureHeight() const { return m_nNumItems * 32 + 24; }

private:
    void ClearFields();

    int m_nID;
    char m_sName[NAME_SIZE];
    // Only the first m_nNumItems slots are in use, as IsItemIndexValid() assumes.
    CFastChatItem* m_aryItems[FASTCHAT_MAX_ITEMS];
    int m_nNumItems;
    CImageSet* m_pImageSet;
    CImage* m_pImage;
    int m_nWidthID;
    int m_nPicLeft, m_nPicTop, m_nPicRight, m_nPicBottom;
    tagRECT m_ScreenRect;
    uint32_t m_dwMenuSpriteBrand;
    uint32_t m_dwSelSpriteBrand;
    // Points at one of the entries, so it must be reset before that entry is destroyed.
    CFastChatItem* m_pCursorItem;
};

class CFastChatMgr {
public:
    CFastChatMgr() { ClearFields(); }
    ~CFastChatMgr() { Term(); }
    CFastChatMgr(const CFastChatMgr&) = delete;
    CFastChatMgr& operator=(const CFastChatMgr&) = delete;

    bool Init();
    void Term();
    bool ActivateRootMenu(int x, int y);
    void CloseAllMenus();
    bool OnMouseMove(unsigned short flags, int x, int y);
    bool OnLButtonDown(unsigned short flags, int x, int y);
    void Update();
    bool RequestMenuActivation(CFastChatMenu* menu, int x, int y);
    void ClearMenuActivationRequest();
    // Phrase numbers start at 1; zero and negative numbers give null without a search. Callers
    // must be ready for null.
    const char* GetChatStringFromID(int id) const { return id <= 0 ? nullptr : m_Root.GetChatStringFromID(id); }
    // The root has no parent, so it gives null just as a null menu does.
    CFastChatMenu* GetParentMenu(CFastChatMenu* menu) { return menu && menu != &m_Root ? m_Root.GetParentMenu(menu) : nullptr; }
    bool ActivateSubMenu(CFastChatMenu* menu) { return menu != nullptr; }
    int CloseAllSubMenus(CFastChatMenu* menu) { return menu ? menu->CloseSubMenus() : 0; }
    int OnScreenChange() { m_Root.RebuildMenuImages(); return 1; }
    int OnRestore() { m_Root.RebuildMenuImages(); return 1; }
    bool IsMenuOpen() const { return m_bMenuOpen != 0; }
    CFastChatMenu& GetRoot() { return m_Root; }
    uint32_t GetPendingCountdown() const { return m_dwActivateCountdown; }
    CFastChatMenu* GetPendingMenu() const { return m_pActivateMenu; }

private:
    void ClearFields();

    // Held by value, so the root lives as long as the manager. Its destructor, and with it the
    // menu's own Term(), runs after the manager's Term().
    CFastChatMenu m_Root;
    int m_bMenuOpen;
    uint32_t m_dwActivateCountdown;
    // There is one slot, so at most one menu can be waiting to open. The pointer must be cleared
    // before that menu is destroyed.
    CFastChatMenu* m_pActivateMenu;
    int m_nActivateX, m_nActivateY;
    int m_nLastX, m_nLastY;
};

extern CFastChatMgr g_FastChatMgr;

int FastChatMenuLogic(CDynamic* object);
int FastChatMenuSelLogic(CDynamic* object);
