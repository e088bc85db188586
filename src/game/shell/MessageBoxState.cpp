// The message box: opening, layout, drawing, buttons and the result protocol.
#include "game/shell/MessageBoxState.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsPrefs.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/StringResources.h"
#include "platform/win/WinUtils.h"

namespace {

// Opens, lays out, draws and closes a modal dialog. An open call stores its settings in class-wide
// statics and pushes the message box state; Setup then repaints the covered screen, BuildBox
// composes the box on the back page and AddGuiControls makes the buttons. Each frame the controls
// draw themselves and the page is presented only if something was drawn. Keys are posted as button
// commands; OnCommand records the button, pops the box and posts the result with the box id.
// Finish then puts the settings back, so an opener must set any extra ones before each open call.
struct ButtonRow {
    int nCommand;
    const char* sImageSet;
};

// Row 0 is "no button"; a box stores its buttons as rows.
const ButtonRow s_aryButtons[] = {
    { 0, "" },
    { MB_OK, "GAME_BUTTONS_OK" },
    { MB_CANCEL, "GAME_BUTTONS_CANCEL" },
    { MB_YES, "GAME_BUTTONS_YES" },
    { MB_NO, "GAME_BUTTONS_NO" },
    { MB_NEXT, "GAME_BUTTONS_NEXT" },
    { MB_BACK, "GAME_BUTTONS_BACK" },
    { MB_MOREGAMES, "GAME_BUTTONS_MOREGAMES" },
    { MB_DLGNOTHANKS, "GAME_BUTTONS_DLGNOTHANKS" },
    { MB_DLGSUBMIT, "GAME_BUTTONS_DLGSUBMIT" },
    { MB_ONLINESUPPORT, "GAME_BUTTONS_ONLINESUPPORT" },
    { MB_SEND, "GAME_BUTTONS_SEND" },
    { MB_CONTINUEGAME, "GAME_BUTTONS_CONTINUEGAME" },
    { MB_NEWGAME, "GAME_BUTTONS_NEWGAME" },
};
// Derived from the table, so a new row needs no other count changed. With the 14 rows here, valid
// rows are 0 to 13.
const int kNumButtonRows = (int)(sizeof(s_aryButtons) / sizeof(s_aryButtons[0]));
// Must stay the index of the MB_OK row, as both the initial settings and Finish use it for the
// default single button.
const int kOkRow = 1;

const char kBoxImageSet[] = "GAME_MESSAGEBOXES";
const char kDefaultHeader[] = "GAME_MESSAGEBOXHEADERS_DEFAULT";
// Stands in for a button's width in the layout when its picture cannot be had, so the row is still
// spaced.
const int kDefaultButtonWidth = 108;

// The box's opening sound: the working dialogs have their own, the gameplay tips and the mode
// choice none.
void PlayOpeningCue(UINT id)
{
    if (id == STATE_GAMEPLAY || id == STATE_MODE)
        return;
    // A range test: it holds only as long as the ids of the working dialogs are numbered without a
    // foreign id in between.
    if (id >= STATE_WORKINGADDEMAIL && id <= STATE_WORKINGSENDRECOVERYEMAIL)
        Sounds_WorkingDialog();
    else
        Sounds_DialogPopup();
}

// The stored settings an open call fills.
void StoreBox(int id, const char* title, const char* body, int b1, int b2, int b3, int b4, bool titleIsImage,
    int bodySize, bool darken)
{
    // This is the id handed back with the result, not the id of the state being pushed.
    CMessageBoxState::m_nID = id;
    CMessageBoxState::m_bTitleTextIsImageName = titleIsImage;
    CMessageBoxState::m_nBodyFontSize = bodySize;
    CMessageBoxState::m_bDoDarken = darken;
    // A null text is stored as empty and a long one is cut, the title to 255 characters and the
    // body to 1023.
    snprintf(
        CMessageBoxState::m_sTitleText, sizeof(CMessageBoxState::m_sTitleText), "%s", title ? title : "");
    snprintf(CMessageBoxState::m_sBodyText, sizeof(CMessageBoxState::m_sBodyText), "%s", body ? body : "");
    // Commands become table rows here; a command that is not in the table ends up as row 0, the
    // same as no button.
    CMessageBoxState::m_nButton1 = CMessageBoxState::ButtonTypeToButtonIndex(b1);
    CMessageBoxState::m_nButton2 = CMessageBoxState::ButtonTypeToButtonIndex(b2);
    CMessageBoxState::m_nButton3 = CMessageBoxState::ButtonTypeToButtonIndex(b3);
    CMessageBoxState::m_nButton4 = CMessageBoxState::ButtonTypeToButtonIndex(b4);
}

// The settings go in before the push, because the box takes its title, texts and buttons from the
// statics and not from the push's arguments.
void Open(int id, const char* title, const char* body, int b1, int b2, int b3, int b4, bool titleIsImage,
    int bodySize, bool darken)
{
    StoreBox(id, title, body, b1, b2, b3, b4, titleIsImage, bodySize, darken);
    g_StateMgr.PushState(STATE_MESSAGEBOX, 0, nullptr, 0);
}

// Null without an image manager, so callers test the result before they use its size or surface.
CImage* FrameIfSet(const char* setName, int frame)
{
    return g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage(setName, frame) : nullptr;
}

} // namespace

// The starting values of the id, texts, buttons, box frame, font sizes, click limit and
// adjustments are the ones Finish puts back; a default changed here has to be changed there too.
int CMessageBoxState::m_nID = 0;
int CMessageBoxState::m_nButtonPressed = 0;
char CMessageBoxState::m_sTitleText[256] = "";
bool CMessageBoxState::m_bTitleTextIsImageName = false;
char CMessageBoxState::m_sBodyText[1024] = "";
int CMessageBoxState::m_nButton1 = kOkRow;
int CMessageBoxState::m_nButton2 = 0;
int CMessageBoxState::m_nButton3 = 0;
int CMessageBoxState::m_nButton4 = 0;
int CMessageBoxState::m_nBoxID = 1;
int CMessageBoxState::m_nTitleFontSize = 32;
int CMessageBoxState::m_nBodyFontSize = 21;
bool CMessageBoxState::m_bDoDarken = false;
int CMessageBoxState::m_nNumButtonsLimitForClickToExit = 1;
int CMessageBoxState::m_nTextYAdjust = 0;
int CMessageBoxState::m_nBoxXAdjust = 0;
int CMessageBoxState::m_nBoxYAdjust = 0;
bool CMessageBoxState::m_bDontUpperCaseBodyText = false;
bool CMessageBoxState::m_bDoFades = false;
int CMessageBoxState::m_nFadeTimeMS = 250;
int CMessageBoxState::m_bFadeDarkenLevel = 128;
bool CMessageBoxState::m_bDialogTransitionFade = false;
CMessageBoxDrawQorFontKez32* CMessageBoxState::s_pMBDraw = nullptr;

// --- the controls ---

bool CMessageBoxButtonCtrl::Draw()
{
    // s_pMBDraw is set by Setup and nulled by Finish, so a control asked to draw outside that span
    // does nothing.
    if (!m_pKez || !m_pImageSet || !CMessageBoxState::s_pMBDraw)
        return false;
    return CMessageBoxState::s_pMBDraw->DrawByCenter(GetCenterX(), GetCenterY(), m_pImageSet, GetDrawFrame());
}

bool CMessageBoxRadioCtrl::Draw()
{
    if (!m_pKez || !m_pImageSet || !CMessageBoxState::s_pMBDraw)
        return false;
    // Unlike the engine control, the pointer over it does not highlight it.
    int frame = QORGUI_FRAME_NORMAL;
    // A selected button also drops any flashing, so it does not go on to flash once it is
    // deselected.
    if (GetState()) {
        ClearFlashing();
        frame = QORGUI_FRAME_PRESSED;
    } else if (IsFlashingHilite())
        frame = QORGUI_FRAME_HILITE;
    // Tested last so that it overrides the pressed and highlighted frames.
    if (IsDisabled())
        frame = QORGUI_FRAME_DISABLED;
    return CMessageBoxState::s_pMBDraw->DrawByCenter(GetCenterX(), GetCenterY(), m_pImageSet, frame);
}

bool CMessageBoxSliderCtrl::Draw()
{
    if (!m_pKez || !m_pImageSet || !CMessageBoxState::s_pMBDraw)
        return false;
    if (m_pBackdrop) {
        // The control's whole strip, where the thumb can have been, from the box picture.
        const tagRECT& r = GetRect();
        // Screen coordinates become picture coordinates by taking off the picture's corner, with 2
        // pixels more above and below. A control at 200,300 to 400,320 over a picture at 120,90
        // gives 80,208 to 280,232.
        tagRECT src = { r.left - m_nBackdropLeft, r.top - 2 - m_nBackdropTop, r.right - m_nBackdropLeft,
            r.bottom + 2 - m_nBackdropTop };
        CMessageBoxState::s_pMBDraw->SetSrcRect(&src);
        CMessageBoxState::s_pMBDraw->Draw(m_nBackdropLeft, m_nBackdropTop, m_pBackdrop, m_nBackdropFrame);
        // The source rectangle is state of the renderer the whole box shares, so it is removed
        // before the track, the thumb or anything else is drawn.
        CMessageBoxState::s_pMBDraw->SetSrcRect(nullptr);
    }
    // Track and thumb are two frames of one image set; the track goes first so the thumb lies on
    // top.
    if (m_bDrawTrack)
        CMessageBoxState::s_pMBDraw->DrawByCenter(m_nTrackX, m_nTrackY, m_pImageSet, QORGUI_FRAME_PRESSED);
    return CMessageBoxState::s_pMBDraw->DrawByCenter(
        GetThumbX(), GetThumbY(), m_pImageSet, QORGUI_FRAME_NORMAL);
}

// --- opening ---

void CMessageBoxState::Do(int id, const char* title, const char* body, int b1, int b2, int b3, int b4,
    bool titleIsImage, int bodySize, bool darken)
{
    // Returning before anything is stored also keeps the settings of the dialog that is already
    // open. The other open calls do the same.
    if (g_StateMgr.ExistSaveState())
        return;
    Open(id, title, body, b1, b2, b3, b4, titleIsImage, bodySize, darken);
}

void CMessageBoxState::DoQnf(int id, const char* title, const char* key, int b1, int b2, int b3, int b4,
    bool titleIsImage, int bodySize, bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    char body[1024] = "";
    // The limit is one less than the buffer, which starts zeroed.
    QorInfoLoadString(key, body, 1023, nullptr);
    Open(id, title, body, b1, b2, b3, b4, titleIsImage, bodySize, darken);
}

void CMessageBoxState::Do(int id, const char* title, int bodyString, int b1, int b2, int b3, int b4,
    bool titleIsImage, int bodySize, bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    char body[1024] = "";
    // The buffer starts empty, so if nothing is loaded into it the box opens without body text.
    LoadString(nullptr, (unsigned long)bodyString, body, 1022);
    Open(id, title, body, b1, b2, b3, b4, titleIsImage, bodySize, darken);
}

void CMessageBoxState::Do(int id, int titleString, int bodyString, int b1, int b2, int b3, int b4,
    bool titleIsImage, int bodySize, bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    char title[256] = "", body[1024] = "";
    LoadString(nullptr, (unsigned long)titleString, title, 253);
    LoadString(nullptr, (unsigned long)bodyString, body, 1022);
    Open(id, title, body, b1, b2, b3, b4, titleIsImage, bodySize, darken);
}

// The first matching row wins, and both command 0 and an unknown command give 0. MB_YES gives 3,
// which ButtonIndexToButtonType turns back into MB_YES.
int CMessageBoxState::ButtonTypeToButtonIndex(int command)
{
    for (int i = 0; i < kNumButtonRows; i++)
        if (s_aryButtons[i].nCommand == command)
            return i;
    return 0;
}

int CMessageBoxState::ButtonIndexToButtonType(int index)
{
    return index >= 0 && index < kNumButtonRows ? s_aryButtons[index].nCommand : 0;
}

// --- the state ---

CMessageBoxState::CMessageBoxState()
{
    SetMouseControls(&m_QorGui, MOUSECONTROLS_MOVE | MOUSECONTROLS_LDOWN | MOUSECONTROLS_LUP);
    // Named with its class because a virtual call from a constructor would not reach a derived
    // dialog's Clear anyway; a derived dialog has to set up its own members itself.
    CMessageBoxState::Clear();
}

// The pointer is dropped only if it refers to this box's renderer, which is about to be destroyed;
// one belonging to another box stays.
CMessageBoxState::~CMessageBoxState()
{
    // The state manager has run Term; only what this object still holds goes here.
    if (s_pMBDraw == &m_MBDraw)
        s_pMBDraw = nullptr;
}

// Resets this object's members only, never the class-wide settings, since it also runs while a box
// is opening and those settings are waiting to be used.
void CMessageBoxState::Clear()
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", kBoxImageSet);
    m_nBoxFrame = 1;
    m_nSubState = 0;
    m_dwSubStateTime = 0;
    // With both on MB_OK, a box whose single button is OK is closed by Enter and by Escape alike.
    m_nAcceptID = m_nCancelID = MB_OK;
    m_nBackPageWidth = m_nBackPageHeight = m_nBoxWidth = m_nBoxHeight = 0;
    m_nHalfBackPageWidth = m_nHalfBackPageHeight = m_nHalfBoxWidth = m_nHalfBoxHeight = 0;
    m_nBoxLeft = m_nBoxTop = 0;
    m_bClickToExit = false;
    m_rcBox = { 0, 0, 0, 0 };
    m_bControlsAdded = false;
    m_dwSavedGameTime = 0;
    m_dwShownWrites = 0;
    m_bShown = false;
    CBaseState::Clear();
}

bool CMessageBoxState::Init(UINT id, int param, void* data, UINT flags)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", kBoxImageSet);
    m_nBoxFrame = m_nBoxID;
    // Loads the box frame ahead of the layout, since BuildBoxSetup gives up when it finds no box
    // picture.
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage(m_sBoxImageSet, m_nBoxFrame, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    m_nAcceptID = m_nCancelID = MB_OK;
    // Without pages the box shows nothing new, yet it is current and answers keys and commands.
    Setup(id, param, data, flags);
    return true;
}

bool CMessageBoxState::Setup(UINT id, int param, void* data, UINT flags)
{
    // Kept aside: CBaseState::Init clears this box's members.
    DWORD openedAt = g_dwGameTime;
    // Stored now for the early return below, and once more after CBaseState::Init, whose Clear
    // sets it to zero. Finish restores the clock from it.
    m_dwSavedGameTime = openedAt;
    // Has to be set before BuildBox, as the buttons draw through this pointer.
    s_pMBDraw = &m_MBDraw;
    m_bClickToExit = false;
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    if (!pages || !pages->GetBackPage() || !pages->GetBackPage()->GetSurface()) {
        // The id is still needed for the result protocol.
        CQorGameState::Init(id, param, data, flags);
        return false;
    }
    m_rcBox = *pages->GetBackPage()->GetSurface()->GetRect();
    // The box picture a derived dialog chose before calling Setup survives the base's Clear too.
    char boxImageSet[sizeof(m_sBoxImageSet)];
    memcpy(boxImageSet, m_sBoxImageSet, sizeof(boxImageSet));
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    memcpy(m_sBoxImageSet, boxImageSet, sizeof(boxImageSet));
    m_dwSavedGameTime = openedAt;
    m_nBoxFrame = m_nBoxID;
    // Makes BuildBoxFinish create the buttons for this opening.
    m_bControlsAdded = false;
    // BuildBox copies the work page, so the covered screen is repainted and the engine's dynamic
    // objects are drawn before that. Built earlier, the box would stand over an outdated picture.
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_Kez.DrawDynamicObjects();
    // Blits with the colour key, without the scratch surface and with a copy of the back page
    // kept. It comes before BuildBox, which draws through this renderer.
    m_MBDraw.Init(&g_Kez, true, false, true);
    BuildBox(true);
    PlayOpeningCue(id);
    Qor_ForceShowCursor();
    return true;
}

// Puts a fresh copy of the screen on the back page, which also removes an earlier drawing of the
// box, then works out the layout and draws the bare box. On false the layout members keep their
// former values, and BuildBox stops without adding controls or presenting.
bool CMessageBoxState::BuildBoxSetup(bool fromWorkPage)
{
    if (!g_Kez.IsValid() || !g_Kez.GetPageMgr())
        return false;
    CPageMgr* pages = g_Kez.GetPageMgr();
    if (fromWorkPage)
        pages->CopyWorkPageToBackPage();
    else
        pages->CopyViewPageToBackPage();
    CImage* box = FrameIfSet(m_sBoxImageSet, m_nBoxID);
    CDirectSurf* back = pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
    if (!box || !box->GetSurface() || !back)
        return false;
    m_nBackPageWidth = back->GetWidth();
    m_nBackPageHeight = back->GetHeight();
    m_nBoxWidth = box->GetWidth();
    m_nBoxHeight = box->GetHeight();
    // Halves are truncated. A 640 by 480 page and a 401 by 300 box give halves of 320, 240, 200
    // and 150, so without adjustments the box starts at 120,90.
    m_nHalfBackPageWidth = m_nBackPageWidth / 2;
    m_nHalfBackPageHeight = m_nBackPageHeight / 2;
    m_nHalfBoxWidth = m_nBoxWidth / 2;
    m_nHalfBoxHeight = m_nBoxHeight / 2;
    m_nBoxLeft = m_nHalfBackPageWidth - m_nHalfBoxWidth + m_nBoxXAdjust;
    m_nBoxTop = m_nHalfBackPageHeight - m_nHalfBoxHeight + m_nBoxYAdjust;
    m_MBDraw.Draw(m_nBoxLeft, m_nBoxTop, box->GetSurface(), false);
    // Right and bottom lie one past the last pixel: the 401 by 300 box at 120,90 ends at 521,390.
    m_rcBox = { m_nBoxLeft, m_nBoxTop, m_nBoxLeft + m_nBoxWidth, m_nBoxTop + m_nBoxHeight };
    return true;
}

bool CMessageBoxState::BuildBox(bool fromWorkPage)
{
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    CDirectSurf* back = g_Kez.GetPageMgr()->GetBackPage()->GetSurface();
    int bw = m_nBoxWidth, bh = m_nBoxHeight;
    CImage* titleImage = nullptr;
    // A picture title is looked up by set name, then in the default header set; only when neither
    // set exists is the game's name written instead. The picture is just chosen here and drawn
    // after the body text.
    if (m_bTitleTextIsImageName) {
        CImageMgr* images = g_Kez.GetImageMgr();
        CImageSet* set = images->GetImageSet(m_sTitleText);
        if (!set)
            set = images->GetImageSet(kDefaultHeader);
        if (set)
            titleImage = set->GetImage(m_nBoxID); // a set without the frame shows no title at all
        else {
            char title[256];
            QorInfoLoadString("GAME_TITLE", title, sizeof(title), "Lexitrope 2");
            // The cast matters: toupper is undefined for negative values, which a plain char above
            // 127 can have.
            for (char* p = title; *p; p++)
                *p = (char)toupper((unsigned char)*p);
            m_MBDraw.DrawColorShadowText(back, title, m_nBoxLeft + 50, m_nBoxTop + 41, m_nBoxLeft + bw - 50,
                m_nBoxTop + 41, m_nTitleFontSize, 2, 2, "Cartoon", &g_QorText, 255, 128, 255, 255, 255, 242,
                101, 34);
        }
    } else
        m_MBDraw.DrawColorShadowText(back, m_sTitleText, m_nBoxLeft + 50, m_nBoxTop + 50,
            m_nBoxLeft + bw - 50, m_nBoxTop + 46, m_nTitleFontSize + 6, 2, 2, "Cartoon", &g_QorText, 255, 255,
            255, 255, 255, 0, 0, 0);
    // The wording keeps clear of the body's rounded edges.
    m_MBDraw.DrawColorShadowText(back, m_sBodyText, m_nBoxLeft + 40, m_nBoxTop + m_nTextYAdjust + 74,
        m_nBoxLeft + bw - 40, m_nBoxTop + bh + m_nTextYAdjust - 40, m_nBodyFontSize, 1, 1, "Comic",
        &g_QorText, 255, 200, 255, 255, 255, 0, 0, 0);
    // Drawn last, so it lies over the texts. Its middle comes 48 pixels below the top of an
    // unadjusted box: with a page 480 high, a box 300 high and a title 60 high, y is 240 - 150 -
    // 30 + 48 = 108, and the middle is 138, or 90 + 48.
    if (titleImage && titleImage->GetSurface())
        m_MBDraw.Draw(m_nHalfBackPageWidth - titleImage->GetWidth() / 2 - 2,
            m_nHalfBackPageHeight - m_nHalfBoxHeight - titleImage->GetHeight() / 2 + 48,
            titleImage->GetSurface(), false);
    return BuildBoxFinish(fromWorkPage);
}

bool CMessageBoxState::BuildBoxFinish(bool)
{
    // Controls are made once per opening; a later repaint only draws them again, so their state
    // survives.
    if (!m_bControlsAdded)
        AddGuiControls();
    // The page copy and the box have just covered the old controls, so they are drawn with true
    // here, unlike the false of a normal frame.
    m_QorGui.Draw(true);
    UpdateMBDisplay(true);
    return true;
}

bool CMessageBoxState::AddGuiControls()
{
    // A box without a first button gets no controls from here, and m_bControlsAdded stays false.
    if (m_nButton1 == 0)
        return false;
    // Drops controls left from before, so a second call does not double the buttons.
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int rows[4], count = 0;
    // Empty slots are closed up: rows 1, 0, 2, 0 become two buttons, laid out as a pair. The count
    // is at most 4, which the arrays below rely on.
    for (int row : { m_nButton1, m_nButton2, m_nButton3, m_nButton4 })
        if (row > 0 && row < kNumButtonRows)
            rows[count++] = row;
    int widths[4];
    for (int i = 0; i < count; i++) {
        CImage* image = FrameIfSet(s_aryButtons[rows[i]].sImageSet, 1);
        widths[i] = image ? image->GetWidth() : kDefaultButtonWidth;
    }
    int cx = m_nBoxLeft + m_nBoxWidth / 2, y = m_nBoxTop + m_nBoxHeight - 38;
    int xs[4] = { cx, 0, 0, 0 };
    // The pair is centred as a whole with 20 pixels between. Two buttons 108 wide around cx 320
    // get centres 256 and 384, covering 202 to 310 and 330 to 438.
    if (count == 2) {
        xs[0] = cx - (widths[0] + 20) / 2;
        xs[1] = xs[0] + widths[0] + 20;
    } else if (count == 3) {
        // The outer edges of the first and last button stand 30 pixels inside the box; the middle
        // one is centred whatever its neighbours' widths.
        xs[0] = m_nBoxLeft + 30 + widths[0] / 2;
        xs[1] = cx;
        xs[2] = m_nBoxLeft + m_nBoxWidth - 30 - widths[2] / 2;
    } else if (count == 4) {
        // Here the centres, not the edges, are 16 pixels inside the box. The inner two are
        // measured from opposite ends so that rounding falls in the middle: a box from 120 to 520
        // gives 136, 258, 382 and 504, with gaps of 122, 124 and 122.
        xs[0] = m_nBoxLeft + 16;
        xs[3] = m_nBoxLeft + m_nBoxWidth - 16;
        int d = (xs[3] - xs[0]) / 3;
        xs[1] = xs[0] + d;
        xs[2] = xs[3] - d;
    }
    // With the usual limit of 1, a box with a single button qualifies and one with two does not.
    m_bClickToExit = count <= m_nNumButtonsLimitForClickToExit;
    for (int i = 0; i < count; i++) {
        const ButtonRow& row = s_aryButtons[rows[i]];
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        // A button that fails to initialise or is not taken by the manager is deleted here, and
        // the rest of the row is still made in its planned place.
        if (!button->Init(1, xs[i], y, row.nCommand, &g_Kez, row.sImageSet, 0, 128)
            || !m_QorGui.AddControl(button, true)) {
            delete button;
            continue;
        }
        // Set only for buttons that were really added; if several qualify, the last one wins. A
        // Yes/No box answers Enter with MB_YES and Escape with MB_NO.
        if (row.nCommand == MB_OK || row.nCommand == MB_YES)
            m_nAcceptID = row.nCommand;
        if (row.nCommand == MB_CANCEL || row.nCommand == MB_NO)
            m_nCancelID = row.nCommand;
    }
    m_bControlsAdded = true;
    return true;
}

bool CMessageBoxState::OnEnter(UINT)
{
    return true;
}

bool CMessageBoxState::OnExit(UINT)
{
    return true;
}

// The controls take in their state first and then draw, so a change is on the back page before
// ShowChanges decides whether to present it.
bool CMessageBoxState::OnUpdate()
{
    m_QorGui.Update();
    m_QorGui.Draw(false);
    ShowChanges();
    return true;
}

bool CMessageBoxState::ShowChanges()
{
    // The box stands on the back page; a frame a player would see no change in is not presented.
    bool shown = UpdateMBDisplay(!m_bShown || DDraw_GetWriteCount() != m_dwShownWrites);
    // Read again after presenting, so that writes made by the presentation itself do not count as
    // a change in the next frame.
    m_dwShownWrites = DDraw_GetWriteCount();
    m_bShown = true;
    return shown;
}

// Always presents, then notes the write count so that the next frame does not show the same
// picture again.
bool CMessageBoxState::OnPaint()
{
    UpdateMBDisplay(true);
    m_dwShownWrites = DDraw_GetWriteCount();
    return true;
}

// Follows the order of Setup: covered screen, dynamic objects, then the box on top of the work
// page copy. The controls and the game time kept at opening are left alone.
bool CMessageBoxState::OnRePaint(bool)
{
    if (!g_Kez.IsValid() || !g_Kez.GetPageMgr())
        return false;
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_Kez.DrawDynamicObjects();
    BuildBox(true);
    return true;
}

bool CMessageBoxState::OnCommand(WORD, DWORD id, LPARAM)
{
    bool known = false;
    // Starts at 1, because row 0 holds command 0 and must not pass for a button.
    for (int i = 1; i < kNumButtonRows; i++)
        known = known || s_aryButtons[i].nCommand == (int)id;
    if (!known)
        return false;
    // Kept in a static so that the opener can still read it once the box is gone.
    m_nButtonPressed = (int)id;
    OnUpdate();
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    // The pop destroys this box and Finish resets the id, so it is read first.
    int boxID = m_nID;
    // From here on no member may be touched, only locals and globals.
    g_StateMgr.PopState();
    // Posted rather than called directly, so the opener handles the result after the pop has
    // finished. The box id travels as the message's last parameter, which tells the opener which
    // box was answered.
    PostMessage(g_hWnd, WM_COMMAND, kMessageBoxResultCommand, boxID);
    return true;
}

// Enter and space accept, Escape cancels, and Y and N work only if the box has that button. Every
// key is reported as handled, even one that does nothing.
bool CMessageBoxState::OnKeyDown(int ch, LONG)
{
    int command = 0;
    bool hasYes = false, hasNo = false;
    for (int row : { m_nButton1, m_nButton2, m_nButton3, m_nButton4 }) {
        hasYes = hasYes || ButtonIndexToButtonType(row) == MB_YES;
        hasNo = hasNo || ButtonIndexToButtonType(row) == MB_NO;
    }
    if (ch == 13 || ch == 32)
        command = m_nAcceptID;
    else if (ch == 27)
        command = m_nCancelID;
    else if (ch == 'Y' && hasYes)
        command = m_nAcceptID;
    else if (ch == 'N' && hasNo)
        command = m_nCancelID;
    // Posted because OnCommand destroys this box; calling it from here would leave this method
    // running on a deleted object.
    if (command)
        PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, m_nID);
    return true;
}

bool CMessageBoxState::UpdateMBDisplay(bool force)
{
    return m_MBDraw.UpdateDisplay(force);
}

void CMessageBoxState::SetSubState(int subState)
{
    m_nSubState = subState;
    // Notes the game time of the change, from which the time spent in the step can be measured.
    m_dwSubStateTime = g_dwGameTime;
}

void CMessageBoxState::Term()
{
    Finish();
}

void CMessageBoxState::Finish()
{
    // The id and the saved time are read first, since the base's Term and Clear below wipe them.
    bool wasOpen = GetID() != CQorGameStateMgr::kNoState;
    DWORD saved = m_dwSavedGameTime;
    CBaseState::Term();
    m_QorGui.Term();
    m_MBDraw.Term();
    // A box set up since then has put its own renderer here, and that one must stay.
    if (s_pMBDraw == &m_MBDraw)
        s_pMBDraw = nullptr;
    Clear();
    // A box that was never opened, or is finished a second time, stops here. Otherwise it would
    // set the game clock to the zero left by Clear and wipe settings prepared for another box.
    if (!wasOpen)
        return;
    // Time spent in a box does not count on the game clock.
    g_dwGameTime = saved;
    // The next opener finds the defaults again. m_nButtonPressed is left out, because the result
    // message is handled only after this has run.
    CMessageBoxState::m_sTitleText[0] = '\0';
    CMessageBoxState::m_bTitleTextIsImageName = false;
    CMessageBoxState::m_sBodyText[0] = '\0';
    CMessageBoxState::m_nButton1 = kOkRow;
    CMessageBoxState::m_nButton2 = CMessageBoxState::m_nButton3 = CMessageBoxState::m_nButton4 = 0;
    CMessageBoxState::m_nBoxID = 1;
    CMessageBoxState::m_nID = 0;
    CMessageBoxState::m_nTitleFontSize = 32;
    CMessageBoxState::m_nBodyFontSize = 21;
    CMessageBoxState::m_nNumButtonsLimitForClickToExit = 1;
    CMessageBoxState::m_nTextYAdjust = CMessageBoxState::m_nBoxXAdjust = CMessageBoxState::m_nBoxYAdjust = 0;
}

// The last step of Setup, since the box can be answered with the pointer and the covered screen
// may have hidden it.
void Qor_ForceShowCursor()
{
    ShowCursor(true);
}

void Qor_ForceHideCursor()
{
    ShowCursor(false);
}
