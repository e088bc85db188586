// The check boxes, choices and tabs the game's screens show, drawn by the engine from a numbered
// image set (frames off, on, disabled, highlighted) and clicking with the shared button sound: as a
// fixed tile painted when it changes, as a tab a click cannot switch off, or as a long-lived sprite.
#pragma once
#include "lib/gui/QorGuiKez32SpriteCtrl.h"
#include "lib/gui/QorGuiRadioCtrl.h"

class CDynamic;
class CImageSet;
class CKez;
class CSprite;

class CQorGuiKez32RadioCtrl : public CQorGuiRadioCtrl {
public:
    CQorGuiKez32RadioCtrl();
    ~CQorGuiKez32RadioCtrl() override;

    void Term() override;
    void Clear() override;
    bool Draw() override;
    bool PlayGuiSound() override;

    using CQorGuiRadioCtrl::Init;
    // Centred on (x, y), the size of the set's first picture. False without engine, set or picture.
    virtual bool Init(
        int id, int x, int y, int offCommand, int onCommand, CKez* kez, CImageSet* set, int sound, int flags);
    virtual bool Init(int id, int x, int y, int offCommand, int onCommand, CKez* kez, const char* setName,
        int sound, int flags);

    int GetDrawFrame();
    CImageSet* GetImageSet() const { return m_pImageSet; }

protected:
    CKez* m_pKez;
    CImageSet* m_pImageSet;
};

// A tab: a press on it while it is on changes nothing, and the click that follows plays and posts
// its on-command again (the scores screen's tabs re-select their table).
class CQorGuiKez32RadioCtrlNoUp : public CQorGuiKez32RadioCtrl {
public:
    ~CQorGuiKez32RadioCtrlNoUp() override { }
    bool OnLButtonDown(unsigned short keys, int x, int y) override;
};

class CQorGuiKez32SpriteRadioCtrl : public CQorGuiKez32SpriteCtrl<CQorGuiRadioCtrl> {
public:
    bool Draw() override;

    using CQorGuiRadioCtrl::Init;
    virtual bool Init(
        int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez, CImageSet* set, int flags);
    virtual bool Init(int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez,
        const char* setName, int flags);
    // The sprite runs the caller's logic, which must be registered already.
    virtual bool Init(int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez,
        const char* setName, char* logicName, int flags);

protected:
    bool InitSprite(int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez, CImageSet* set,
        const char* logic, int flags);
};

int QorGui_SpriteRadioLogic(CDynamic* object);
