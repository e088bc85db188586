// The game's modal dialog: a box picture drawn over a frozen copy of the current screen, with a
// title (text or a picture), a body text and up to four buttons from a fixed table. It is pushed over
// the current screen, which survives untouched. A button or its key pops the box and then posts
// command 42045 with the box's id; the opener reads the button in m_nButtonPressed. Nearly every
// dialog of the game derives from it and reuses its layout, drawing and result protocol.
#pragma once
#include "game/kit/CommandIds.h"
#include "game/shell/BaseState.h"
#include "game/shell/MessageBoxDrawQorFontKez32.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiKez32RadioCtrl.h"
#include "lib/gui/QorGuiKez32SliderCtrl.h"
#include "lib/gui/QorGuiMgr.h"

// Controls that draw straight onto the box's renderer target instead of queuing engine tiles.
class CMessageBoxButtonCtrl : public CQorGuiKez32ButtonCtrl {
public:
    bool Draw() override;
};
class CMessageBoxRadioCtrl : public CQorGuiKez32RadioCtrl {
public:
    bool Draw() override;
};
class CMessageBoxSliderCtrl : public CQorGuiKez32SliderCtrl {
public:
    bool Draw() override;
    // The box picture (frame of set, its top left at left, top) whose part under the slider is
    // drawn again before the track and thumb, so a thumb dragged away leaves nothing behind.
    void SetBackdrop(CImageSet* set, int frame, int left, int top)
    {
        m_pBackdrop = set;
        m_nBackdropFrame = frame;
        m_nBackdropLeft = left;
        m_nBackdropTop = top;
    }

private:
    CImageSet* m_pBackdrop = nullptr;
    int m_nBackdropFrame = 0, m_nBackdropLeft = 0, m_nBackdropTop = 0;
};

class CMessageBoxState : public CBaseState {
public:
    CMessageBoxState();
    ~CMessageBoxState() override;

    // Opening a box (nothing while a dialog is open): id, title, body, four button command ids (0
    // none), whether the title names an image set, body font size, darken.
    static void Do(int id, const char* title, const char* body, int b1, int b2, int b3, int b4,
        bool titleIsImage, int bodySize, bool darken);
    // The body is the language string of key.
    static void DoQnf(int id, const char* title, const char* key, int b1, int b2, int b3, int b4,
        bool titleIsImage, int bodySize, bool darken);
    // The body, or title and body, are resource strings.
    static void Do(int id, const char* title, int bodyString, int b1, int b2, int b3, int b4,
        bool titleIsImage, int bodySize, bool darken);
    static void Do(int id, int titleString, int bodyString, int b1, int b2, int b3, int b4, bool titleIsImage,
        int bodySize, bool darken);

    // Button table: the row of a command id (0 none) and back.
    static int ButtonTypeToButtonIndex(int command);
    static int ButtonIndexToButtonType(int index);
    static void SetDontUpperCaseBodyText() { m_bDontUpperCaseBodyText = true; }
    static int SetupTransitionFade() { return 0; }

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnEnter(UINT fromId) override;
    bool OnExit(UINT toId) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnPaint() override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnRePaint(bool fromDialog) override;
    virtual bool AddGuiControls();
    // Draws the whole box over a copy of the work page (true) or the view page (false).
    virtual bool BuildBox(bool fromWorkPage);

    // The common opening sequence; derived dialogs call it from their own Init.
    bool Setup(UINT id, int param, void* data, UINT flags);
    bool BuildBoxSetup(bool fromWorkPage);
    bool BuildBoxFinish(bool fromWorkPage);
    bool UpdateMBDisplay(bool force);
    // A frame's update: the box is put in the window again only when something was drawn since it
    // last was (a button lit, a caret blinked, a line of progress), not every frame.
    bool ShowChanges();
    void SetSubState(int subState);
    void Finish();

    CMessageBoxDrawQorFontKez32* GetDraw() { return &m_MBDraw; }
    CQorGuiMgr* GetGuiMgr() { return &m_QorGui; }
    const tagRECT& GetBoxRect() const { return m_rcBox; }
    bool IsClickToExit() const { return m_bClickToExit; }

    // Class-wide settings an open call prepares and Finish restores.
    static int m_nID;
    static int m_nButtonPressed; // never reset: the opener reads it after the result
    static char m_sTitleText[256];
    static bool m_bTitleTextIsImageName;
    static char m_sBodyText[1024];
    static int m_nButton1, m_nButton2, m_nButton3, m_nButton4; // rows of the button table
    static int m_nBoxID; // frame of the box and title pictures
    static int m_nTitleFontSize;
    static int m_nBodyFontSize;
    static bool m_bDoDarken;
    static int m_nNumButtonsLimitForClickToExit;
    static int m_nTextYAdjust, m_nBoxXAdjust, m_nBoxYAdjust;
    static bool m_bDontUpperCaseBodyText;
    static bool m_bDoFades;
    static int m_nFadeTimeMS;
    static int m_bFadeDarkenLevel;
    static bool m_bDialogTransitionFade;
    // The renderer of the box set up last; the box's controls draw through it.
    static CMessageBoxDrawQorFontKez32* s_pMBDraw;

protected:
    char m_sBoxImageSet[64];
    int m_nBoxFrame;
    int m_nSubState;
    DWORD m_dwSubStateTime;
    int m_nAcceptID;
    int m_nCancelID;
    int m_nBackPageWidth, m_nBackPageHeight;
    int m_nBoxWidth, m_nBoxHeight;
    int m_nHalfBackPageWidth, m_nHalfBackPageHeight, m_nHalfBoxWidth, m_nHalfBoxHeight;
    int m_nBoxLeft, m_nBoxTop;
    bool m_bClickToExit;
    tagRECT m_rcBox;
    CMessageBoxDrawQorFontKez32 m_MBDraw;
    CQorGuiMgr m_QorGui;
    bool m_bControlsAdded;
    DWORD m_dwSavedGameTime;
    // What had been drawn into any surface when the box was last put in the window, and whether it
    // has been: a frame in which nothing was drawn since shows nothing again.
    DWORD m_dwShownWrites;
    bool m_bShown;
};

// Shows and hides the mouse pointer on the game's display.
void Qor_ForceShowCursor();
void Qor_ForceHideCursor();
