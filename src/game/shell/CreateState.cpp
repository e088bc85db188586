// The phrase-creation screen; see CreateState.h.
#include "game/shell/CreateState.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/PlayInput.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/PhraseServer.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "core/web/WebWire.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/Dialogs.h"
#include "game/shell/Fades.h"
#include "game/shell/Placeholder.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/StateMgr.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiKez32RadioCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/win/Clock.h"
#include "platform/win/KeyMap.h"
#include "std/TextCopy.h"

// Runs the screen on which a player types a phrase and a credit, picks a category and sends them
// to the phrase server. OnChar and OnUniChar feed the focused field; a changed phrase is built
// anew in g_CreatePhrase and handed to g_PhraseDisplay for the board, and a changed credit goes
// through ShowCredit. While no phrase is valid, g_sCategory and g_sCredit hold the choices for the
// next one. Submit starts one server post and keeps its tracker, which OnUpdate polls through
// UpdateSubmit until an answer comes; Term cancels a post that still waits.
CPhrase g_CreatePhrase;
int g_nLastCategory = 0;
char g_sLastCreditName[64] = "";

namespace {

CQorGuiMgr s_QorGui;

const int kLogoID = 3701;
// Where a click gives a field the focus: a little larger than the boxes its text is drawn in,
// which run from 546 to 978 across, so a click on the rim counts too.
const tagRECT kPhraseArea = { 539, 353, 986, 434 };
const tagRECT kCreditArea = { 539, 487, 986, 569 };

// Both edges count, right and bottom too.
bool InArea(const tagRECT& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The image set of category k's button is a fixed prefix and the category's loaded name, except
// for 7 and 11, whose set names are written out here and do not depend on that name.
void CategorySet(int k, char* out, int size)
{
    if (k == 7)
        snprintf(out, (size_t)size, "CREATE_BUTTONS_CAT_MILESTONES");
    else if (k == 11)
        snprintf(out, (size_t)size, "CREATE_BUTTONS_CAT_PLANTSANDTREES");
    else {
        char name[64];
        Create_GetCategoryName(k, name);
        snprintf(out, (size_t)size, "CREATE_BUTTONS_CAT_%s", name);
    }
}

} // namespace

// out must have room for 64 bytes. A number without a string gives "NONE", which Submit takes to
// mean that no category is chosen.
void Create_GetCategoryName(int k, char* out)
{
    char key[32];
    snprintf(key, sizeof(key), "QIS_CAT_%i", k);
    if (!QorInfoLoadString(key, out, 64, nullptr) || !*out)
        snprintf(out, 64, "NONE");
}

CQorGuiMgr* CCreateState::GetGui()
{
    return &s_QorGui;
}

CCreateState::CCreateState()
{
    SetMouseControls(&s_QorGui, MOUSECONTROLS_ALL);
    m_sMusicName[0] = 0;
}

bool CCreateState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    g_bInCreateState = true;
    g_bGameActive = true;
    g_sCredit[0] = 0;
    g_sCategory[0] = 0;
    // The credit of the last phrase the server took is offered again, so a player who sends
    // several types it once.
    snprintf(g_sCredit, sizeof(g_sCredit), "%s", g_sLastCreditName);

    Placeholder_Image("CREATE_SCREENS", 1, 1024, 768);
    Placeholder_Image("CREATE_LAYOUT", 1, 1000, 560);
    Placeholder_Image("CREATE_ERASE_EDIT", 1, 450, 44);
    Placeholder_Image("CREATE_ERASE_EDIT", 2, 450, 44);
    for (int f = 0; f < NUM_CATEGORIES; f++)
        Placeholder_Image("CREATE_SAMPLES", f, 440, 130);
    // ShowCategory shows frame k - 1 for category k, and this frame 20 while none is chosen.
    Placeholder_Image("CREATE_SAMPLES", 20, 440, 130);
    char set[96];
    for (int k = 1; k <= NUM_CATEGORIES; k++) {
        CategorySet(k, set, sizeof(set));
        Placeholder_Frames(set, 1, 4, 130, 42);
    }
    for (const char* b : { "CREATE_BUTTONS_MENU", "CREATE_BUTTONS_HELP", "CREATE_BUTTONS_SUBMIT", "CREATE_BUTTONS_CLEAR" })
        Placeholder_Frames(b, 1, 4, 130, 48);
    Placeholder_Frames("GAME_BUTTONS_ARROWLEFT", 1, 4, 44, 44);
    Placeholder_Frames("GAME_BUTTONS_ARROWRIGHT", 1, 4, 44, 44);
    Placeholder_Frames("GAME_BUTTONS_NOMUSIC", 1, 4, 44, 44);
    Placeholder_Image("GAME_LAYOUTS_COMMON_LOGO", 1, 170, 140);
    Placeholder_Image("CREATE_MODELABEL_ANI", 1, 190, 40);
    Placeholder_Image("GAME_LAYOUTS_COMMON_LOCKTHEME", 1, 170, 36);

    g_SkinMgr.ActivateCurItem(500);
    m_PhraseEdit.Init(PHRASE_FIELD, 513, 325, 60, 250);
    m_CreditEdit.Init(CREDIT_FIELD, 513, 445, 50, 250);
    // Focus and text are set after the two Init calls, because Init clears both.
    m_PhraseEdit.SetFocus(true);
    m_CreditEdit.SetText(g_sCredit);
    DrawPhrase();
    DrawCredit();
    g_nLastCategory = 0;

    if (CDynamicMgr* mgr = g_Kez.GetDynamicMgr()) {
        struct {
            const char* set;
            const char* ani;
            int x, y;
        } logos[] = { { "GAME_LAYOUTS_COMMON_LOGO", "GAME_CYCLE50", 92, 76 },
            { "CREATE_MODELABEL_ANI", "GAME_CYCLE100", 912, 747 } };
        for (auto& l : logos)
            if (CSprite* sprite = mgr->AddSprite(kLogoID, l.x, l.y, 10, "AniCycle", 0)) {
                sprite->SetImage(l.set);
                sprite->SetAni(l.ani, 0);
            }
    }
    AddGuiControls();
    // Phrase and board are shared globals, so both are emptied before DrawMainObjects draws from
    // them.
    g_CreatePhrase.Term();
    g_PhraseDisplay.Term();
    SetLevelMusicLoop();
    PlayLevelMusicLoop();
    DrawMainObjects();
    g_Kez.UpdateObjects(1);
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
    Fades_DoRandomTransition(650);
    return true;
}

void CCreateState::AddGuiControls()
{
    // The manager is a static that outlives the screen object; emptying it first keeps a second
    // visit from adding the controls twice.
    s_QorGui.Term();
    s_QorGui.Init(g_hWnd, nullptr);
    char set[96];
    for (int k = 1; k <= NUM_CATEGORIES; k++) {
        CategorySet(k, set, sizeof(set));
        // Three buttons to a row, counted from 0: category 5 falls in row 1, column 1, and so
        // stands at x 270, y 438.
        int row = (k - 1) / 3, column = (k - 1) % 3;
        CQorGuiKez32RadioCtrl* radio = new CQorGuiKez32RadioCtrl;
        // Category 1 gets CMD_CATEGORY_FIRST itself. The same number serves as the control's id,
        // by which UpdateRadioButtons finds it again.
        int command = CMD_CATEGORY_FIRST - 1 + k;
        // A control that fails to start or that the manager refuses is still ours and is deleted
        // here; one it has taken must not be.
        if (!radio->Init(command, 130 + 140 * column, 390 + 48 * row, command, command, &g_Kez, set, 0, 128)
            || !s_QorGui.AddControl(radio, true))
            delete radio;
    }
    struct {
        const char* set;
        int x, y, command, id;
    } buttons[] = { { "CREATE_BUTTONS_MENU", 202, 750, CMD_CREATE_MENU, 0 },
        { "CREATE_BUTTONS_HELP", 342, 750, CMD_HELP, 0 }, { "CREATE_BUTTONS_SUBMIT", 685, 664, CMD_CREATE_SUBMIT, 0 },
        { "CREATE_BUTTONS_CLEAR", 845, 664, CMD_CREATE_CLEAR, 0 },
        { "GAME_BUTTONS_ARROWLEFT", 587, 749, CMD_THEME_PREVIOUS, 2801 },
        { "GAME_BUTTONS_ARROWRIGHT", 713, 749, CMD_THEME_NEXT, 2801 } };
    for (auto& b : buttons) {
        // Id 2801 marks the two theme arrows, which are not made while the skin is locked. The
        // music button then moves from x 492 to 650, between the places they would have had.
        if (b.id == 2801 && g_SkinMgr.IsLocked())
            continue;
        CQorGuiKez32SpriteButtonCtrl* button = new CQorGuiKez32SpriteButtonCtrl;
        if (!button->Init(b.id, b.x, b.y, 10, b.command, &g_Kez, b.set, 128) || !s_QorGui.AddControl(button, true))
            delete button;
    }
    CQorGuiKez32SpriteRadioCtrl* music = new CQorGuiKez32SpriteRadioCtrl;
    if (!music->Init(2806, g_SkinMgr.IsLocked() ? 650 : 492, 749, 10, CMD_MUSIC_ON, CMD_MUSIC_OFF, &g_Kez,
            "GAME_BUTTONS_NOMUSIC", 128)
        || !s_QorGui.AddControl(music, true)) {
        delete music;
        return;
    }
    // State 1 means muted, so the button starts out showing the user's own setting.
    music->SetState(g_User.IsMusicMuted() ? 1 : 0);
}

void CCreateState::DrawMainObjects()
{
    if (CFixedMgr* fixed = g_Kez.GetFixedMgr()) {
        fixed->AddTile(512, 384, "CREATE_SCREENS", 1, 0);
        DrawLayout();
        if (g_SkinMgr.IsLocked())
            fixed->AddTile(650, 747, "GAME_LAYOUTS_COMMON_LOCKTHEME", 1, 0);
    }
    DrawPhrase();
    DrawCredit();
    g_PhraseDisplay.Draw();
    ShowCategory();
    s_QorGui.Draw(true);
    g_SkinMgr.DrawLabel();
}

void CCreateState::DrawLayout()
{
    if (g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(512, 455, "CREATE_LAYOUT", 1, 0);
}

// The erase tile wipes the old text, with frame 1 for the focused field and 2 for the other. A
// field without the focus shows its bare text, so neither its cursor nor a running notice is seen.
void CCreateState::DrawField(CBasicEditCtrl* field, int tileY, const tagRECT& area, unsigned int flags)
{
    if (g_Kez.GetFixedMgr()) {
        g_Kez.GetFixedMgr()->AddTile(763, tileY, "CREATE_ERASE_EDIT", field->IsFocus() ? 1 : 2, 0);
        // The tile has to be on the page before the text; drawn afterwards it would cover it.
        g_Kez.DrawFixedObjects();
    }
    tagRECT rect = area;
    // A text longer than the field shows its end, so it never runs past the field.
    const char* text = field->IsFocus() ? field->GetTextWithCursor() : field->GetText();
    // Measured in the same font and size as the drawing below, or the cut would not match what is
    // drawn. The size is in 1/64 pixel, so 1300 is a little over 20 pixels.
    text = CBasicEditCtrl::TailThatFits(text, "PRIMARY", 1300, (int)(area.right - area.left));
    Utils_DrawQorTextToPages(text, &rect, "PRIMARY", 0,
        1300, field->IsAllSelected() ? (unsigned long)CBasicEditCtrl::SELECTION_ON_LIGHT : field->IsFocus() ? 0x0000FF : 0x000080, 255, 0, 0, 0, 128, 0, flags, 0);
}

void CCreateState::DrawPhrase()
{
    DrawField(&m_PhraseEdit, 404, tagRECT { 546, 394, 978, 414 }, 3092);
}

void CCreateState::DrawCredit()
{
    DrawField(&m_CreditEdit, 538, tagRECT { 546, 527, 978, 549 }, 1028);
}

void CCreateState::DrawTop()
{
    // The field's text is copied on each redraw of the board, which keeps g_sCredit in step with
    // it.
    Qor_CopyText(g_sCredit, m_CreditEdit.GetText());
    g_PhraseDisplay.Draw();
}

void CCreateState::UpdateCategory(int command)
{
    g_nLastCategory = command;
    ShowCategory();
}

void CCreateState::ShowCategory()
{
    const int command = g_nLastCategory;
    // g_nLastCategory holds a command id, or 0 before a choice is made; this turns it into the
    // category number, counted from 1.
    int k = command - (CMD_CATEGORY_FIRST - 1);
    char name[64];
    Create_GetCategoryName(k, name);
    snprintf(g_sCategory, sizeof(g_sCategory), "%s", name);
    // A phrase already typed takes the new category as well, since Submit sends the phrase's own
    // copy and not g_sCategory.
    if (g_CreatePhrase.IsValid())
        Qor_CopyText(g_CreatePhrase.GetCategory(), PHRASE_MAX_CATEGORY + 1, name);
    DrawTop();
    UpdateRadioButtons();
    if (g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(762, 251, "CREATE_SAMPLES", command > 0 ? k - 1 : 20, 0);
}

void CCreateState::UpdateRadioButtons()
{
    // All the buttons are set from the one remembered id, so choosing a category puts the earlier
    // one out, and with 0 none is lit.
    for (int id = CMD_CATEGORY_FIRST; id <= CMD_CATEGORY_LAST; id++)
        if (CQorGuiRadioCtrl* radio = dynamic_cast<CQorGuiRadioCtrl*>(s_QorGui.GetControlFromID(id)))
            radio->SetState(id == g_nLastCategory ? 1 : 0);
}

CBasicEditCtrl* CCreateState::GetActiveEditControl()
{
    // The phrase field is the fallback, so callers get a field without having to test for null.
    return m_CreditEdit.IsFocus() ? &m_CreditEdit : &m_PhraseEdit;
}

bool CCreateState::OnRePaint(bool)
{
    DrawMainObjects();
    g_Kez.UpdateObjects(1);
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
    return true;
}

bool CCreateState::OnScreenChange()
{
    if (!CBaseState::OnScreenChange())
        return false;
    g_SkinMgr.OnScreenChange();
    return true;
}

bool CCreateState::OnRestore()
{
    if (!CBaseState::OnRestore())
        return false;
    g_SkinMgr.OnRestore();
    return true;
}

bool CCreateState::OnUpdate()
{
    if (g_bDevMode && macIsKeyDown(16))
        DrawStatusInfo("");
    s_QorGui.Update();
    s_QorGui.Draw(false);
    UpdateSubmit();
    // A box the server's answer opened stands over the screen now: the fields are drawn again
    // when it closes, never over it.
    if (g_StateMgr.ExistSaveState())
        return true;
    m_PhraseEdit.UpdateCursor();
    m_CreditEdit.UpdateCursor();
    // The dirty flags survive the early return above, so a change made just before a box opened is
    // still drawn on a later update.
    if (m_PhraseEdit.IsDirty()) {
        DrawPhrase();
        m_PhraseEdit.SetDirty(false);
    }
    if (m_CreditEdit.IsDirty()) {
        DrawCredit();
        m_CreditEdit.SetDirty(false);
    }
    UpdateKez32();
    return true;
}

namespace {

// The credit travels escaped (a byte beyond ASCII or a form sign takes four), so what the field
// holds is bounded by the escaped form: a credit that can be typed can be sent.
bool CreditTakes(const CBasicEditCtrl& field, int ch)
{
    // Builds the text as it would stand with ch at its end and escapes it into a buffer of the
    // size the wire allows; the character is taken only if the encoder reports success.
    char text[CBasicEditCtrl::TEXT_SIZE + 4];
    int n = snprintf(text, sizeof text, "%s", field.GetText());
    // Leaves room for the two bytes a character beyond ASCII needs and for the terminator.
    if (n < 0 || n > (int)sizeof text - 3)
        return false;
    if (ch < 0x80) {
        text[n] = (char)ch;
        text[n + 1] = 0;
    } else {
        text[n] = (char)(0xC0 | (ch >> 6));
        text[n + 1] = (char)(0x80 | (ch & 0x3F));
        text[n + 2] = 0;
    }
    char escaped[WIRE_PHRASE_CREATOR_MAX + 1];
    return QorEncodeSpecialHTTPChars(text, escaped, (int)sizeof escaped) == 1;
}

} // namespace

bool CCreateState::OnChar(int ch, LONG)
{
    CBasicEditCtrl* field = GetActiveEditControl();
    bool phrase = field == &m_PhraseEdit;
    bool changed = false;
    if (ch == 8) {
        changed = field->DeleteLastChar();
    } else if (phrase) {
        int upper = toupper(ch), lower = tolower(ch);
        // Letters go into the field in lower case however they were typed, and LU_IsNonAlphaChar
        // decides which signs are taken.
        if ((upper >= 'A' && upper <= 'Z' && ch < 128) || lower == ' ' || LU_IsNonAlphaChar(lower)) {
            bool space = lower == ' ';
            // A character that would push a word off the board, or split one, is refused with the
            // field's notice: the board shows the whole phrase or the phrase does not grow.
            std::string next = (field->IsAllSelected() ? std::string() : std::string(field->GetText())) + (char)lower;
            // A space may neither open the phrase nor follow another space.
            if ((space && (field->GetLength() == 0 || field->GetLastChar() == ' ')) || g_PhraseDisplay.IsFull()) {
                Sounds_BadClick();
            } else if (!g_PhraseDisplay.FitsBoard(next.c_str())) {
                field->ShowFullNotice();
                Sounds_BadClick();
            } else {
                changed = field->AddChar((char)lower);
            }
        }
    } else if (ch >= 32 && ch <= 126) {
        if (field == &m_CreditEdit && !CreditTakes(*field, ch))
            field->ShowFullNotice();
        else
            changed = field->AddChar((char)ch);
    }
    // Refused and unhandled characters end here, so the tick and the rebuilding below come only
    // with a real change.
    if (!changed)
        return true;
    Sounds_Tick();
    // A space at the end does not rebuild the phrase; the next letter does, and brings the space
    // along because the whole field is read again.
    if (phrase && ch != ' ') {
        g_CreatePhrase.Term();
        g_PhraseDisplay.Term();
        // An emptied field gets no new phrase, so g_CreatePhrase stays invalid and Submit asks the
        // player to enter one.
        if (m_PhraseEdit.GetLength() == 0) {
            g_PhraseDisplay.Erase();
            g_PhraseDisplay.DrawCategoryAndCredit();
        } else {
            g_CreatePhrase.Init(0, g_sCategory, m_PhraseEdit.GetText(), m_CreditEdit.GetText(), 0);
            g_PhraseDisplay.Init(&g_CreatePhrase);
            g_PhraseDisplay.Draw();
        }
    } else if (!phrase) {
        ShowCredit();
    }
    return true;
}

// The credit field's text into the phrase being made (or the credit kept for the next one) and onto the
// board.
void CCreateState::ShowCredit()
{
    if (g_CreatePhrase.IsValid())
        Qor_CopyText(g_CreatePhrase.GetCredit(), PHRASE_MAX_CREDIT + 1, m_CreditEdit.GetText());
    else
        Qor_CopyText(g_sCredit, m_CreditEdit.GetText());
    DrawTop();
}

bool CCreateState::OnUniChar(UINT ch, LONG)
{
    // The board holds only A to Z and its signs; the credit also takes the Latin-1 letters.
    CBasicEditCtrl* field = GetActiveEditControl();
    // The test for ch < 128 has to come first: isalpha is defined only for unsigned char values
    // and EOF, while ch can be a far larger code point.
    bool usable = field == &m_PhraseEdit ? ch < 128 && (isalpha((int)ch) || ch == ' ' || LU_IsNonAlphaChar((int)ch))
                                         : CBasicEditCtrl::IsUsableChar(ch);
    // A usable ASCII character passes through all three branches untouched; adding it here as well
    // would put it in twice.
    if (!usable) {
        field->ShowCannotUseNotice();
        Sounds_BadClick();
    } else if (ch >= 0x80 && field == &m_CreditEdit && !CreditTakes(*field, (int)ch)) {
        field->ShowFullNotice();
    } else if (ch >= 0x80 && field == &m_CreditEdit && field->AddLatin1((int)ch)) {
        // The accented letters arrive as typed text only (ASCII with its key, in OnChar).
        Sounds_Tick();
        ShowCredit();
    }
    return true;
}

bool CCreateState::OnLButtonDown(WORD flags, int x, int y)
{
    // The controls are asked first, so a click one of them takes does not move the focus.
    if (ForwardMouse(MOUSECONTROLS_LDOWN, flags, x, y))
        return true;
    // Clicks before this tick count are swallowed. The first one after it resets the mark to 0,
    // which means no waiting, and is then handled as usual.
    if (g_dwIgnoreClickTime) {
        if (GetTickCount() < g_dwIgnoreClickTime)
            return true;
        g_dwIgnoreClickTime = 0;
    }
    if (InArea(kPhraseArea, x, y)) {
        m_PhraseEdit.SetFocus(true);
        m_CreditEdit.SetFocus(false);
    } else if (InArea(kCreditArea, x, y)) {
        m_CreditEdit.SetFocus(true);
        m_PhraseEdit.SetFocus(false);
    }
    return true;
}

bool CCreateState::OnKeyDown(int ch, LONG key)
{
    // Ctrl+A, Home, End and Delete are claimed by the focused field and go no further.
    if (GetActiveEditControl()->OnEditKey(ch, key))
        return true;
    if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, CMD_GOTO_TITLE, 0);
    else if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, CMD_CREATE_SUBMIT, 0);
    else if (ch == 9) {
        // Toggling both fields moves the focus across only because exactly one has it at a time:
        // Init gives it to the phrase, and clicks set both fields together.
        m_PhraseEdit.ToggleFocus();
        m_CreditEdit.ToggleFocus();
    }
    return true;
}

// OnUpdate also polls a running post, so an answer can be handled and its box opened in here,
// before the command that called this goes on.
void CCreateState::Redraw()
{
    OnUpdate();
    OnUpdate();
}

namespace {

void ShowSending(CBasicEditCtrl* field, unsigned long ms)
{
    char text[128];
    if (!QorInfoLoadString("QIS_CREATE_SUBMITTING", text, (int)sizeof(text), nullptr) || !*text)
        snprintf(text, sizeof(text), "%s", "Sending your phrase...");
    field->ShowNotice(text, ms);
}

} // namespace

// The checks run in order: category, phrase, credit, server settings, then a post already under
// way. The first that fails tells the player and returns before anything is sent.
void CCreateState::Submit()
{
    const char* category = g_CreatePhrase.IsValid() ? g_CreatePhrase.GetCategory() : g_sCategory;
    if (!*category || !strcmp(category, "NONE")) {
        Dlg_DoQnfMessage(strcmp(g_sCategory, "NONE") ? "QIS_CREATE_ENTER_PHRASE" : "QIS_CREATE_SELECT_CATEGORY",
            false, BOX_INFO);
        return;
    }
    if (!g_CreatePhrase.IsValid() || !*g_CreatePhrase.GetPhrase()) {
        Dlg_DoQnfMessage("QIS_CREATE_ENTER_PHRASE", false, BOX_INFO);
        Sounds_CreatePhraseFail();
        return;
    }
    // The phrase service keeps no phrase without a credit, and nothing is sent without its settings:
    // the player is told which, rather than left with a failure sound.
    const char* credit = g_CreatePhrase.GetCredit();
    // Spaces are skipped for the test alone, so a credit of nothing but spaces counts as none; the
    // credit is sent with its spaces as typed.
    while (*credit == ' ')
        credit++;
    if (!*credit) {
        Dlg_DoQnfMessage("QIS_CREATE_ENTER_CREDIT", false, BOX_INFO);
        Sounds_CreatePhraseFail();
        return;
    }
    // The settings are loaded only when they are first needed, and tested again afterwards because
    // loading may not have brought them.
    if (!g_sPhraseServerHost[0])
        Service_LoadHosts(WIRE_HOST_PHRASES);
    if (!g_sPhraseServerHost[0] || !g_sPhraseSubmitPassword[0]) {
        Dlg_DoQnfMessage("QIS_CREATE_NO_SERVER", false, BOX_INFO);
        Sounds_CreatePhraseFail();
        return;
    }
    // One phrase travels at a time; the field keeps it until the server has it.
    if (m_pSubmitTracker) {
        ShowSending(&m_PhraseEdit, 3000);
        return;
    }
    if (!PhraseServer_Submit(g_CreatePhrase.GetPhrase(), g_CreatePhrase.GetCategory(), g_CreatePhrase.GetCredit(),
            &m_pSubmitTracker)) {
        // A tracker that is not null means a post is running, so after a failed start it must be
        // null or later submissions would be held back.
        m_pSubmitTracker = nullptr;
        Dlg_DoQnfMessage("QIS_CREATE_SUBMIT_FAILED", false, BOX_INFO);
        Sounds_GuessPhraseFail();
        return;
    }
    // Kept as sent, since the player can go on typing before the answer comes: UpdateSubmit
    // compares the phrase with the one then on the board and remembers the credit.
    snprintf(m_sSubmitted, sizeof(m_sSubmitted), "%s", g_CreatePhrase.GetPhrase());
    snprintf(m_sSubmittedCredit, sizeof(m_sSubmittedCredit), "%s", g_CreatePhrase.GetCredit());
    Utils_LogTrace("Create: a phrase is on its way to the server\n");
    // A minute is the upper bound; the server's answer ends the notice earlier, and so does the
    // next accepted character or deletion.
    ShowSending(&m_PhraseEdit, 60000);
}

void CCreateState::EndSubmit()
{
    if (!m_pSubmitTracker)
        return;
    // Cancelling needs the tracker, so it comes before the release. Term calls this so that the
    // post does not go on without a screen to poll it.
    g_QorServerPost.Cancel(m_pSubmitTracker);
    g_QorServerPost.ReleaseTracker(m_pSubmitTracker);
    m_pSubmitTracker = nullptr;
}

void CCreateState::UpdateSubmit()
{
    if (!m_pSubmitTracker)
        return;
    int state = g_QorServerPost.GetState(m_pSubmitTracker);
    if (state == QORSERVERPOST_STATE_WAITING)
        return;
    // The tracker is given back before any box opens, so one answer is handled once and the player
    // can send again, after a failure too.
    g_QorServerPost.ReleaseTracker(m_pSubmitTracker);
    m_pSubmitTracker = nullptr;
    // An empty notice ends the one about sending and marks the field dirty, so the phrase comes
    // back into view.
    m_PhraseEdit.ShowNotice("", 0);
    // After a failure the phrase and the credit stay in their fields, ready for another try.
    if (state != QORSERVERPOST_STATE_COMPLETED) {
        Utils_LogTrace("Create: the phrase did not reach the server\n");
        Sounds_GuessPhraseFail();
        Dlg_DoQnfMessage("QIS_CREATE_SUBMIT_FAILED", false, BOX_INFO);
        return;
    }
    Utils_LogTrace("Create: the server has the phrase\n");
    snprintf(g_sLastCreditName, sizeof(g_sLastCreditName), "%s", m_sSubmittedCredit);
    Sounds_CreatePhraseGood();
    // The field empties for the next phrase, unless the player has begun another meanwhile.
    if (g_CreatePhrase.IsValid() && !strcmp(g_CreatePhrase.GetPhrase(), m_sSubmitted)) {
        g_PhraseDisplay.Term();
        g_CreatePhrase.Term();
        // Only the phrase is emptied; the credit stays for the next one.
        m_PhraseEdit.RemoveAllChars();
        m_PhraseEdit.SetFocus(true);
        m_CreditEdit.SetFocus(false);
        DrawTop();
    }
    Dlg_DoQnfMessage("QIS_CREATE_SUBMIT_SENT", false, BOX_INFO);
}

// True means the command was dealt with here; false, which CMD_GOTO_TITLE also returns after its
// clearing up, leaves it to the caller.
bool CCreateState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id >= CMD_CATEGORY_FIRST && id <= CMD_CATEGORY_LAST) {
        UpdateCategory((int)id);
        return true;
    }
    switch (id) {
    case CMD_GOTO_TITLE:
        // The board lets go of its cells before anything else moves; the game manager switches.
        g_PhraseDisplay.Term();
        return false;
    case CMD_CREATE_MENU:
        Redraw();
        g_PhraseDisplay.Term();
        g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
        return true;
    case CMD_HELP:
        Dlg_DoQnfMessageWithTitleAndSize("QIS_CREATE_HELP_TITLE", "QIS_CREATE_HELP_BODY", 17, false, BOX_INFO);
        return true;
    case CMD_CREATE_SUBMIT:
        Redraw();
        Submit();
        return true;
    case CMD_CREATE_CLEAR:
        Redraw();
        m_PhraseEdit.RemoveAllChars();
        m_CreditEdit.RemoveAllChars();
        g_PhraseDisplay.Term();
        g_CreatePhrase.Term();
        g_sCredit[0] = 0;
        // Forgotten as well, or the next visit would bring the cleared credit back.
        g_sLastCreditName[0] = 0;
        DrawTop();
        // The chosen category survives clearing: this sets the name, the button and the sample
        // picture again from g_nLastCategory.
        ShowCategory();
        return true;
    case CMD_THEME_NEXT:
        g_SkinMgr.ActivateNextItem(500);
        return true;
    case CMD_THEME_PREVIOUS:
        g_SkinMgr.ActivatePrevItem(500);
        return true;
    case CMD_MUSIC_OFF:
        g_User.SetMusicMuted(true);
        g_SkinMgr.StopMusicItems(250);
        return true;
    case CMD_MUSIC_ON:
        g_User.SetMusicMuted(false);
        g_SkinMgr.PlayCurMusicItem(250);
        return true;
    }
    return false;
}

// Has to run before PlayLevelMusicLoop, which finds the sound by the name stored here.
void CCreateState::SetLevelMusicLoop()
{
    snprintf(m_sMusicName, sizeof(m_sMusicName), "PLAY_MUSIC");
    if (g_Kez.GetSoundMgr())
        g_Kez.GetSoundMgr()->SetTypeFlags(m_sMusicName, 2);
}

void CCreateState::PlayLevelMusicLoop()
{
    CSound* music = g_Kez.GetSoundMgr() ? g_Kez.GetSoundMgr()->GetSound(m_sMusicName) : nullptr;
    // Without a sound manager or the named sound the screen simply stays silent.
    if (!music)
        return;
    if (music->IsBufPlaying())
        music->Stop();
    music->PlayBuf(1, 0, 0, 1);
    music->FadeBufVolume(g_nMusicVolume, 2000, 0);
}

bool CCreateState::OnEnter(UINT)
{
    return true;
}

bool CCreateState::OnPush(UINT)
{
    return true;
}

bool CCreateState::OnPop(UINT)
{
    // OnUpdate leaves the fields undrawn while a box stands over the screen, so the whole picture
    // is drawn again once it has gone.
    return OnRePaint(false);
}

bool CCreateState::OnExit(UINT)
{
    if (g_Kez.IsValid())
        g_SkinMgr.StopMusicItems(1000);
    return true;
}

void CCreateState::Term()
{
    // The post is ended first, while the rest of the screen still stands. g_sLastCreditName is
    // left alone below, since the next Init fills the credit field from it.
    EndSubmit();
    CBaseState::Term();
    g_PhraseDisplay.Term();
    if (g_Kez.IsValid() && g_Kez.GetDynamicMgr())
        g_Kez.GetDynamicMgr()->RemoveAll();
    s_QorGui.Term();
    m_sMusicName[0] = 0;
    g_sCredit[0] = 0;
    g_sCategory[0] = 0;
    g_bInCreateState = false;
}
