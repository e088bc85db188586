// The party chat panel: its lines, the word filter, chat off and on, its buttons and its drawing.
#include "game/online/ChatWindow.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Fixed.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsPrefs.h"
#include "game/online/FastChatMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "std/TextCopy.h"

// Keeps the last chat lines in a fixed array and paints them into the panel's picture. Player and
// system texts come together in AddRawText, which stores the line and marks the panel dirty;
// Update then redraws once, however many lines arrived since the last pass. Draw works from the
// newest line upwards on a scratch picture and copies the filled part to the visible one.
// Switching chat off or on empties the lines, swaps the buttons and sends a fast-chat code. In
// zero chat, input, updates and drawing stop at the first test.
const uint32_t g_aryPartyPlayerColors[4] = { 0x00B2E6, 0xE87500, 0x0202DC, 0x16B941 };
CChatWindow g_ChatWindow;
CQorGuiMgr* (*g_pfnPartyGetPlayGui)() = nullptr;

namespace {

const int kButtonY = 697;

CQorGuiMgr* PlayGui()
{
    return g_pfnPartyGetPlayGui ? g_pfnPartyGetPlayGui() : nullptr;
}

// The control belongs to this function until AddControl accepts it; a failed Init or AddControl
// deletes it here.
bool AddButton(CQorGuiMgr* gui, int id, int x, const char* set)
{
    if (!Shell_IsKezValid())
        return false;
    CQorGuiKez32SpriteButtonCtrl* b = new (std::nothrow) CQorGuiKez32SpriteButtonCtrl;
    if (!b)
        return false;
    // The chat-on button keeps its own control id but passes the chat-off button's id as the fifth
    // argument, so both hand over the same value there.
    if (!b->Init(id, x, kButtonY, 10, id == CHATWINDOW_BUTTON_YESCHAT ? CHATWINDOW_BUTTON_NOCHAT : id, &g_Kez, set, 128)
        || !gui->AddControl(b, true)) {
        delete b;
        return false;
    }
    return true;
}

void SetEnabled(CQorGuiMgr* gui, int id, bool on)
{
    if (CQorGuiCtrl* c = gui->GetControlFromID(id)) {
        if (on)
            c->ClearDisabled();
        else
            c->SetDisabled();
    }
}

} // namespace

bool CChatText::Init(const char* text, uint32_t colour)
{
    if (!text)
        return false;
    m_dwFontColor = colour;
    Qor_CopyText(m_sText, MAX_CHARS + 1, text);
    return true;
}

void CChatText::Clear()
{
    m_dwFontColor = 0;
    memset(m_sText, 0, sizeof(m_sText));
}

// Leaves m_bZeroChat alone; Init stores that flag after Term has run this.
void CChatWindow::Clear()
{
    m_sEditText[0] = 0;
    for (CChatText& l : m_Lines)
        l.Clear();
    m_nNumLines = 0;
    m_bDirty = m_bDisabled = false;
}

bool CChatWindow::Init(bool zeroChat)
{
    // Starts from closed menus, no lines and chat switched on, also when the panel is set up a
    // second time.
    Term();
    m_bZeroChat = zeroChat;
    if (zeroChat)
        return true;
    CQorGuiMgr* gui = PlayGui();
    if (!gui)
        return false;
    AddButton(gui, CHATWINDOW_BUTTON_CLEAR, 140, "GAME_LAYOUTS_PARTY_CLEARBUTTON");
    AddButton(gui, CHATWINDOW_BUTTON_NOCHAT, 240, "GAME_LAYOUTS_PARTY_NOCHAT");
    AddButton(gui, CHATWINDOW_BUTTON_FASTCHAT, 340, "GAME_LAYOUTS_PARTY_FASTCHATBUTTON");
    g_FastChatMgr.Init();
    m_bDirty = true;
    return true;
}

void CChatWindow::Term()
{
    g_FastChatMgr.Term();
    Clear();
}

bool CChatWindow::ExistChatEditText() const
{
    return m_sEditText[0] != 0;
}

void CChatWindow::Update()
{
    if (m_bZeroChat)
        return;
    // Runs whether or not the panel is dirty, because a delayed sub-menu opening counts down in
    // there.
    g_FastChatMgr.Update();
    if (m_bDirty)
        Draw();
}

bool CChatWindow::OnMouseMove(unsigned short flags, int x, int y)
{
    return !m_bZeroChat && g_FastChatMgr.OnMouseMove(flags, x, y);
}

bool CChatWindow::OnLButtonDown(unsigned short flags, int x, int y)
{
    return !m_bZeroChat && g_FastChatMgr.OnLButtonDown(flags, x, y);
}

bool CChatWindow::DoFastChat()
{
    if (m_bZeroChat || m_bDisabled || g_FastChatMgr.IsMenuOpen())
        return false;
    return g_FastChatMgr.ActivateRootMenu(g_xCursor, g_yCursor);
}

void CChatWindow::ClearChatWindow()
{
    m_sEditText[0] = 0;
    m_nNumLines = 0;
    m_bDirty = true;
}

bool CChatWindow::SetDisabled(bool off)
{
    // Asking for the state already set sends no message and leaves the lines in place.
    if (m_bDisabled == off)
        return true;
    // The new state, the emptied lines and the dirty mark are set before the player and GUI are
    // looked up, so they hold even when the call then returns false.
    m_bDisabled = off;
    m_nNumLines = 0;
    m_sEditText[0] = 0;
    m_bDirty = true;
    CNetPlayer* local = g_NetPlayerMgr.GetLocalPlayer();
    CQorGuiMgr* gui = PlayGui();
    if (!local || !gui)
        return false;
    if (off) {
        gui->RemoveControl(CHATWINDOW_BUTTON_NOCHAT);
        SetEnabled(gui, CHATWINDOW_BUTTON_CLEAR, false);
        SetEnabled(gui, CHATWINDOW_BUTTON_FASTCHAT, false);
        AddButton(gui, CHATWINDOW_BUTTON_YESCHAT, 240, "GAME_LAYOUTS_PARTY_YESCHAT");
        local->SendGameMessage_FastChat(PARTYFASTCHAT_CHAT_OFF);
    } else {
        gui->RemoveControl(CHATWINDOW_BUTTON_YESCHAT);
        SetEnabled(gui, CHATWINDOW_BUTTON_CLEAR, true);
        SetEnabled(gui, CHATWINDOW_BUTTON_FASTCHAT, true);
        AddButton(gui, CHATWINDOW_BUTTON_NOCHAT, 240, "GAME_LAYOUTS_PARTY_NOCHAT");
        local->SendGameMessage_FastChat(PARTYFASTCHAT_CHAT_ON);
    }
    return true;
}

void CChatWindow::AddRawText(const char* text, uint32_t colour)
{
    if (!text)
        return;
    if (m_nNumLines >= CHATWINDOW_MAX_LINES) {
        for (int i = 1; i < CHATWINDOW_MAX_LINES; ++i)
            m_Lines[i - 1].Copy(m_Lines[i]);
        m_nNumLines = CHATWINDOW_MAX_LINES - 1;
    }
    m_Lines[m_nNumLines].Init(text, colour);
    m_nNumLines++;
    m_bDirty = true;
}

void CChatWindow::AddChatText(const char* text, int slot, bool filter)
{
    // The slot indexes the four colours below, so anything outside 0 to 3 is dropped here.
    if (!text || !*text || slot < 0 || slot > 3)
        return;
    char copy[160];
    if (filter)
        ProfanityFilterText(text, copy, sizeof(copy));
    else
        snprintf(copy, sizeof(copy), "%s", text);
    char line[256];
    // With no player in the slot the text is shown without a name, still in the slot's colour.
    if (CNetPlayer* p = g_NetPlayerMgr.GetPlayerFromGoIndex(slot))
        snprintf(line, sizeof(line), "%s: %s", p->GetName(), copy);
    else
        snprintf(line, sizeof(line), "%s", copy);
    AddRawText(line, g_aryPartyPlayerColors[slot]);
}

void CChatWindow::AddSystemChatText(const char* text)
{
    if (text)
        AddRawText(text, CHATWINDOW_SYSTEM_COLOR);
}

void CChatWindow::AddSystemChatTextFromQnfID(const char* key)
{
    char text[128];
    if (QorInfoLoadString(key, text, sizeof(text), nullptr) > 0 && text[0])
        AddSystemChatText(text);
}

void CChatWindow::AddSystemChatTextFromQnfIDWithParam(const char* key, const char* param)
{
    char format[128];
    if (QorInfoLoadString(key, format, sizeof(format), nullptr) <= 0 || !format[0])
        return;
    // The language text is a format with one text in it; anything else in it is shown as it stands.
    char line[256];
    // A format such as "%s has left" gets the name put in by hand. One with a further percent
    // sign, such as "100% %s", fails the test and is shown unchanged, so the language text itself
    // is never used as a printf format.
    const char* at = strstr(format, "%s");
    if (at && !strchr(at + 2, '%') && !memchr(format, '%', (size_t)(at - format)))
        snprintf(line, sizeof(line), "%.*s%s%s", (int)(at - format), format, param ? param : "", at + 2);
    else
        snprintf(line, sizeof(line), "%s", format);
    AddSystemChatText(line);
}

bool CChatWindow::IsAlphaChar(int ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool CChatWindow::ProfanityFilterText(const char* source, char* destination, int size)
{
    if (!source || !destination || size <= 0)
        return false;
    snprintf(destination, (size_t)size, "%s", source);
    int n = (int)strlen(destination);
    if (n <= 2)
        return true;
    for (int i = 0; i < n;) {
        // Only ASCII letters make up a word, so digits, punctuation and bytes above 127 end it.
        // The cast keeps such bytes from turning negative.
        if (!IsAlphaChar((unsigned char)destination[i])) {
            ++i;
            continue;
        }
        int start = i;
        while (i < n && IsAlphaChar((unsigned char)destination[i]))
            ++i;
        // Runs of one or two letters are not looked up. Starring a word keeps its length, so n and
        // i stay right for the rest of the scan.
        if (i - start > 2) {
            char word[160];
            snprintf(word, sizeof(word), "%.*s", i - start, destination + start);
            if (IsProfanityWord(word))
                memset(destination + start, '*', (size_t)(i - start));
        }
    }
    return true;
}

void CChatWindow::Draw()
{
    if (m_bZeroChat)
        return;
    m_bDirty = false;
    if (!Shell_IsKezValid())
        return;
    CImageMgr* images = g_Kez.GetImageMgr();
    tagRECT back = { 12, 568, 492, 724 };
    Utils_ScreenImageToPagesBlit(images->GetImage("PLAY_SCREENS", 1), &back);
    g_Kez.GetFixedMgr()->AddTile(254, 647, "GAME_LAYOUTS_PARTY_CHATWINDOW", 1, 0);
    // The second tile goes over the first, and the return leaves the text area out.
    if (m_bDisabled) {
        g_Kez.GetFixedMgr()->AddTile(254, 647, "GAME_LAYOUTS_PARTY_CHATWINDOW", 2, 0);
        return;
    }
    CImage* out = images->GetImage("GAME_LAYOUTS_PARTY_CHATTEXTAREA", 1);
    CImage* empty = images->GetImage("GAME_LAYOUTS_PARTY_CHATTEXTAREA", 2);
    CImage* scratch = images->GetImage("GAME_LAYOUTS_PARTY_CHATTEXTAREA", 3);
    if (!out || !empty || !scratch)
        return;
    // Wipes the lines of the previous draw from the scratch picture before new ones go in.
    scratch->Copy(empty);
    int bottom = 191;
    // Goes from the newest line up, each text ending where the one below it began. If the newest
    // wraps to two rows, bottom goes from 191 to 157, and a single-row line above it takes it to
    // 140. Lines that would start from 0 or above are not drawn.
    for (int i = m_nNumLines - 1; i >= 0 && bottom > 0; --i) {
        tagRECT r = { 1, 0, 423, bottom };
        Utils_DrawQorTextToImage(scratch, m_Lines[i].GetText(), &r, "Chat", 0, 900, m_Lines[i].GetFontColor(), 255, 1,
            1, 0, 128, 0, 3078, 100);
        // Refers to the text drawn just above, so no other text may be drawn in between. Counting
        // at least one row keeps the loop moving up.
        int lines = g_QorText.GetLastNumLinesDrawn();
        bottom -= 17 * (lines > 0 ? lines : 1);
    }
    // The visible part is at most 85 pixels, five rows of 17. One row gives top 174 and copies 17
    // pixels; six rows give 89, which is moved to 106. With no lines top starts at 0 and also
    // becomes 106, so 85 blank pixels cover the old text.
    int top = m_nNumLines > 0 ? bottom : 0;
    if (191 - top > 86)
        top = 106;
    if (top < 0)
        top = 0;
    tagRECT dst = { 0, 0, 423, 191 - top };
    tagRECT src = { 0, top, 423, 191 };
    Utils_ImageToImageBlit(out, &dst, scratch, &src);
    g_Kez.GetFixedMgr()->AddTile(251, 634, out, 0);
}
