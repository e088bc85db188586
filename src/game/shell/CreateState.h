// The phrase-creation screen: the player writes a phrase of their own and its credit, sees it laid
// out live on the game's phrase board, picks one of fifteen categories and submits it to the phrase
// server. It carries the play screen's theme arrows and music toggle.
#pragma once
#include "core/puzzle/Phrase.h"
#include "game/shell/BaseState.h"
#include "game/shell/BasicEditCtrl.h"
#include "platform/win/Rect.h"

class CQorGuiMgr;

class CQorServerPostTracker;

class CCreateState : public CBaseState {
public:
    enum { PHRASE_FIELD = 101, CREDIT_FIELD = 102, NUM_CATEGORIES = 15 };

    CCreateState();
    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnEnter(UINT fromId) override;
    bool OnExit(UINT toId) override;
    bool OnUpdate() override;
    bool OnPush(UINT pushedId) override;
    bool OnPop(UINT poppedId) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRePaint(bool fromDialog) override;
    bool OnScreenChange();
    bool OnRestore();
    bool OnSurfacesRestored() override { return OnRestore(); }
    bool OnDisplaySwitched() override { return OnScreenChange(); }

    void AddGuiControls();
    void DrawMainObjects();
    void DrawLayout();
    void DrawPhrase();
    void DrawCredit();
    void DrawTop();
    void ShowCredit();
    // The chosen category (a category command, 0 for none), then shown.
    void UpdateCategory(int command);
    // The chosen category on the board, the sample picture and the radio buttons.
    void ShowCategory();
    void UpdateRadioButtons();
    CBasicEditCtrl* GetActiveEditControl();
    CBasicEditCtrl* GetPhraseField() { return &m_PhraseEdit; }
    CBasicEditCtrl* GetCreditField() { return &m_CreditEdit; }
    // The screen's controls.
    static CQorGuiMgr* GetGui();

private:
    void SetLevelMusicLoop();
    void PlayLevelMusicLoop();
    void Redraw();
    void Submit();
    // The sent phrase's answer, polled each frame: the field empties and a box thanks the player
    // once the server has it; a box says so when it never arrived.
    void UpdateSubmit();
    void EndSubmit();
    void DrawField(CBasicEditCtrl* field, int tileY, const tagRECT& rect, unsigned int flags);

    char m_sMusicName[64];
    CQorServerPostTracker* m_pSubmitTracker = nullptr;
    char m_sSubmitted[256] = ""; // the phrase on its way, to clear only if the field still holds it
    char m_sSubmittedCredit[64] = "";
    CBasicEditCtrl m_PhraseEdit;
    CBasicEditCtrl m_CreditEdit;
};

// The phrase being written, valid once a phrase text exists.
extern CPhrase g_CreatePhrase;
// The chosen category's command id (45083..45097), 0 for none.
extern int g_nLastCategory;
// The credit of the last successful submission; the credit field starts with it.
extern char g_sLastCreditName[64];
// The category's name: the language string QIS_CAT_k (two have fixed picture names), "NONE" when
// missing; into a buffer of 64.
void Create_GetCategoryName(int k, char* out);
