// The rules object's shared part; see ModeMgr.h.
#include "game/puzzle/ModeMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/Sounds.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/win/Messages.h"

// Carries what the play modes share: resetting, drawing the screen's fixed layer, posting the
// guess commands, and showing the level-end and game-over signs. Init clears the object, keeps the
// mode, then calls the virtual Draw and AddButtons, so a derived mode's own screen and buttons
// appear through the base. DoEndLevel and DoGameOver add a sprite, and the existence of that
// sprite is the state the sign-drawing methods test. Sign text is written onto frame 1 of a sign's
// set after a clean frame has been copied over it. The link to the play screen starts out null, so
// its users test it first.
PlayScreenLink_struct g_PlayScreenLink = { nullptr, nullptr, nullptr };
CModeMgr* g_pModeMgr = nullptr;
bool CModeMgr::s_bEndedByPlayer = false;
int CModeMgr::s_nGameOverReason = 0;

// Reaches the current mode's override through g_pModeMgr, and does nothing while no mode is set.
void Mode_EraseCurrentWord()
{
    if (g_pModeMgr)
        g_pModeMgr->EraseCurrentWord();
}

namespace {

// Queues the command for the window instead of running it, so the caller finishes its own work
// before the command is handled.
void Post(int command, LPARAM param)
{
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

CImage* Frame(const char* setName, int frame)
{
    return g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage(setName, frame) : nullptr;
}

// Writes white text with a black shadow, shifted equally right and down by shadow. The rectangle
// is copied because the text call takes a pointer to a changeable one.
void DrawSignText(CImage* image, const char* text, const tagRECT& rect, int size, int shadow, int shadowAlpha,
    int flags)
{
    if (!image || !text)
        return;
    QorFontInfo_struct font = {};
    snprintf(font.m_szName, sizeof(font.m_szName), "%s", "Primary");
    font.m_nSizeX = 0;
    font.m_nSizeY = size;
    font.m_dwColour = 0xFFFFFF;
    font.m_nAlpha = 255;
    font.m_nShadowDx = shadow;
    font.m_nShadowDy = shadow;
    font.m_dwShadowColour = 0;
    font.m_nShadowAlpha = shadowAlpha;
    font.m_uFlags = (unsigned int)flags;
    tagRECT r = rect;
    Utils_DrawQorTextToImage(image, text, &r, &font, 0);
}

} // namespace

CModeMgr::CModeMgr()
{
    m_nPlayMode = 0;
    m_bSignBonusGiven = m_bLevelBonusGiven = false;
}

bool CModeMgr::Init(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    // Term leads to Clear, which zeroes m_nPlayMode, so the mode must be stored after it and
    // before Draw and AddButtons.
    Term();
    m_nPlayMode = mode;
    Draw();
    AddButtons();
    return true;
}

void CModeMgr::Term()
{
    Clear();
}

void CModeMgr::Clear()
{
    m_nPlayMode = 0;
    ClearEndLevelBonuses();
}

// A command that is neither bonus counts as already given, so a caller that tests this first pays
// nothing for it.
bool CModeMgr::IsBonusGiven(int command) const
{
    return command == GCMD_BONUS_SIGN ? m_bSignBonusGiven : command == GCMD_LEVEL_BONUS ? m_bLevelBonusGiven : true;
}

void CModeMgr::NoteBonusGiven(int command)
{
    if (command == GCMD_BONUS_SIGN)
        m_bSignBonusGiven = true;
    else if (command == GCMD_LEVEL_BONUS)
        m_bLevelBonusGiven = true;
}

void CModeMgr::Update()
{
    g_GridMgr.Update();
    g_LetterChain.Update();
    g_GuessMeter.Update();
    g_LetterTracker.Update();
}

void CModeMgr::Draw()
{
    // The background tile goes in before the label, grid, chain and the rest, which would
    // otherwise be covered by it.
    if (Shell_IsKezValid())
        g_Kez.GetFixedMgr()->AddTile(512, 384, "PLAY_SCREENS", 1, 0);
    g_SkinMgr.DrawLabel();
    g_GridMgr.Draw();
    g_LetterChain.Draw();
    g_PhraseDisplay.Draw();
    g_GuessMeter.Draw(false);
    g_LetterTracker.Draw();
}

bool CModeMgr::OnGameCommand(int command, int, int)
{
    switch (command) {
    case GCMD_GUESS:
        Post(CMD_OPEN_GUESS, 0);
        return true;
    case GCMD_FINAL_GUESS:
        Post(CMD_FINAL_GUESS, 0);
        return true;
    }
    return false;
}

unsigned char* CModeMgr::Save(unsigned char* out)
{
    if (!out)
        return nullptr;
    return PutInt32(out, m_nPlayMode);
}

unsigned char* CModeMgr::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    m_nPlayMode = GetInt32(in);
    return in + 4;
}

// Adding the sprite is what starts the level-end state: IsDoingEndLevel looks for this sprite id,
// and DrawEndLevel writes nothing until it is found.
void CModeMgr::DoEndLevel()
{
    if (Shell_IsKezValid())
        g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_LEVELENDSIGN, 0, 0, 3000, "LevelEndSignLogic", 0);
}

void CModeMgr::DrawEndLevel()
{
    if (IsDoingEndLevel())
        PrepareSign("GAME_ENDLEVEL", 0);
}

bool CModeMgr::IsDoingEndLevel()
{
    return Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN);
}

void CModeMgr::DrawEndLevelText(CImage* image, const char* text, const tagRECT& rect, int size, int flags)
{
    DrawSignText(image, text, rect, size, 2, 75, flags);
}

void CModeMgr::DoGameOver()
{
    if (Shell_IsKezValid())
        g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_GAMEOVERSIGN, 0, 0, 3000, "GameOverSignLogic", 0);
}

void CModeMgr::DrawGameOver()
{
    if (IsDoingGameOver())
        PrepareSign("GAME_GAMEOVER", 0);
}

bool CModeMgr::IsDoingGameOver()
{
    return Utils_ExistSpriteID(SPRITEID_GAMEOVERSIGN);
}

void CModeMgr::DrawGameOverText(CImage* image, const char* text, const tagRECT& rect, int flags)
{
    DrawSignText(image, text, rect, 1500, 1, 128, flags);
}

// The signs' text lives in image frames, so it is written again once the skin has been restored.
// Each draw call does nothing unless its own sign's sprite exists.
bool CModeMgr::OnRestore()
{
    g_SkinMgr.OnRestore();
    DrawEndLevel();
    DrawGameOver();
    return true;
}

bool CModeMgr::OnScreenChange()
{
    g_SkinMgr.OnScreenChange();
    DrawEndLevel();
    DrawGameOver();
    return true;
}

void CModeMgr::AddButton(int command, int x, int y, const char* setName)
{
    CQorGuiMgr* gui = g_PlayScreenLink.pGui;
    if (!gui || !Shell_IsKezValid())
        return;
    // The command number is passed twice, and Strategy's UpdateButton later finds the control by
    // that number. Once AddControl succeeds the play screen's controls own the button; if Init or
    // AddControl fails it is deleted here.
    CQorGuiKez32SpriteButtonCtrl* button = new CQorGuiKez32SpriteButtonCtrl;
    if (!button->Init(command, x, y, 10, command, &g_Kez, setName, 128) || !gui->AddControl(button, true))
        delete button;
}

// Copying the clean frame over frame 1 wipes earlier writing, so a sign can be redrawn without
// text piling up on it.
CImage* CModeMgr::PrepareSign(const char* setName, int fromFrame)
{
    CImage* clean = Frame(setName, fromFrame);
    CImage* sign = Frame(setName, 1);
    if (!clean || !sign)
        return nullptr;
    Utils_ImageCopy(sign, clean, true);
    return sign;
}

void CModeMgr::AddLayoutTiles(const ModeLayoutTile_struct* tiles, int count)
{
    if (!Shell_IsKezValid())
        return;
    for (int i = 0; i < count; i++)
        g_Kez.GetFixedMgr()->AddTile(tiles[i].x, tiles[i].y, tiles[i].sSet, 1, 0);
}

CImage* CModeMgr::DrawEndLevelBestWord(int fromFrame, bool* wide)
{
    if (!IsDoingEndLevel())
        return nullptr;
    CImage* sign = PrepareSign("GAME_ENDLEVEL", fromFrame);
    if (!sign)
        return nullptr;
    char text[512];
    snprintf(text, sizeof text, "%s", g_LetterChain.GetBestWordString());
    for (char* p = text; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    *wide = strlen(text) > 5;
    // A six-letter word such as PLANET gets the box from 275 to 455; a five-letter one stays
    // within 275 to 350. The caller's wide is set only once the sign is ready, so callers must
    // give it a starting value.
    tagRECT rect = { 275, 167, *wide ? 455 : 350, 187 };
    DrawEndLevelText(sign, text, rect, 1600, *wide ? 4 : 8);
    Utils_FormatNumberStringWithCommas(text, g_LetterChain.GetBestWordPoints(), nullptr);
    rect = { 275, 207, 350, 227 };
    DrawEndLevelText(sign, text, rect, 1600, 8);
    return sign;
}

void CModeMgr::DrawGameOverReason(int reasonFrame)
{
    if (!IsDoingGameOver())
        return;
    // A game the player ended from the menu was not lost to a guess or to the counters.
    if (s_bEndedByPlayer)
        reasonFrame = 4;
    // Recorded before the pictures are looked up, so GetGameOverReason is right even when the
    // sign's frames are missing.
    s_nGameOverReason = reasonFrame;
    CImage* sign = PrepareSign("GAME_GAMEOVER", 0);
    if (!sign)
        return;
    if (CImage* reason = g_Kez.GetImageMgr()->GetImage("GAME_GAMEOVER_REASON", reasonFrame))
        Utils_ImageToImageBlit(sign, reason, 260, 348);
}

void CModeMgr::ErasePanel(const char* setName, int frame)
{
    if (!Shell_IsKezValid())
        return;
    // The panel's picture is 354 x 150 from (25, 387); its dark inset holds the word and, under it,
    // the points line with the shadow and descenders. The patch of background is the picture's whole
    // place, so the picture (and everything either line drew) is replaced, nothing left below it.
    if (CImage* background = Frame("PLAY_SCREENS", 1)) {
        // The picture covers rows 387 up to 537, and the patch starts one row above it. It must be
        // blitted before the panel tile is added, or it would cover the panel.
        tagRECT rect = { 25, 386, 379, 537 };
        Utils_ScreenImageToPagesBlit(background, &rect);
    }
    // Tiles are placed by their centre: 25 + 354 / 2 = 202 and 387 + 150 / 2 = 462.
    g_Kez.GetFixedMgr()->AddTile(202, 462, setName, frame, 0);
    g_Kez.DrawFixedObjects();
}
