// The push buttons the game's screens show, drawn by the engine from a numbered image set (frames
// normal, pressed, disabled, highlighted) and clicking with the shared button sound: one painted
// as a fixed tile whenever it changes, one shown as a long-lived sprite whose frame is switched.
#pragma once
#include "lib/gui/QorGuiButtonCtrl.h"
#include "lib/gui/QorGuiKez32SpriteCtrl.h"

class CDynamic;
class CImageSet;
class CKez;
class CSprite;

class CQorGuiKez32ButtonCtrl : public CQorGuiButtonCtrl {
public:
    CQorGuiKez32ButtonCtrl();
    ~CQorGuiKez32ButtonCtrl() override;

    void Term() override;
    void Clear() override;
    bool Draw() override;
    bool PlayGuiSound() override;

    using CQorGuiButtonCtrl::Init;
    // Centred on (x, y), the size of the set's first picture. False without engine, set or picture.
    virtual bool Init(int id, int x, int y, int command, CKez* kez, CImageSet* set, int sound, int flags);
    virtual bool Init(
        int id, int x, int y, int command, CKez* kez, const char* setName, int sound, int flags);

    // The frame the button's look asks for now.
    int GetDrawFrame();
    CImageSet* GetImageSet() const { return m_pImageSet; }

protected:
    CKez* m_pKez;
    CImageSet* m_pImageSet;
};

class CQorGuiKez32SpriteButtonCtrl : public CQorGuiKez32SpriteCtrl<CQorGuiButtonCtrl> {
public:
    bool Draw() override;

    using CQorGuiButtonCtrl::Init;
    // A sprite of id at (x, y) and draw order z runs the built-in do-nothing logic.
    virtual bool Init(int id, int x, int y, int z, int command, CKez* kez, CImageSet* set, int flags);
    virtual bool Init(int id, int x, int y, int z, int command, CKez* kez, const char* setName, int flags);
    // The sprite runs the caller's logic, which must be registered already.
    virtual bool Init(
        int id, int x, int y, int z, int command, CKez* kez, const char* setName, char* logicName, int flags);

protected:
    bool InitSprite(
        int id, int x, int y, int z, int command, CKez* kez, CImageSet* set, const char* logic, int flags);
};

// The sprite buttons' logic: the sprite only shows the frame the button sets.
int QorGui_SpriteButtonLogic(CDynamic* object);
