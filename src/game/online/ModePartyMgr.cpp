// Party mode; see ModePartyMgr.h.
#include "game/online/ModePartyMgr.h"

#include <cstring>

#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/ChatWindow.h"
#include "game/online/FastChatMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "game/puzzle/GridMgr.h"
#include "lib/font/QorText.h"

CModePartyMgr g_ModePartyMgr;

namespace {


CQorGuiMgr* PlayGui()
{
    return g_PlayScreenLink.pGui;
}

// The grid's letters each time it comes to rest with new ones, row by row, with the centre of the
// first cell and the step between cells: a round can be read back from the log.
void LogRestingGrid()
{
    static char s_sLast[CGridMgr::MAX_CELLS + CGridMgr::MAX_ROWS + 1];
    // Only the log reads the line, and this runs every frame.
    if (!g_bUseAppLog)
        return;
    int cols = g_GridMgr.GetNumCols(), rows = g_GridMgr.GetNumRows();
    if (cols < 2 || rows < 2 || g_GridMgr.IsDoingLetterSpinningSequence() || g_GridMgr.AreAnyLettersFlipping())
        return;
    char letters[sizeof(s_sLast)];
    int n = 0;
    for (int row = 0; row < rows; row++) {
        for (int col = 0; col < cols; col++) {
            int code = g_GridMgr.GetLetterAtCow(col, row);
            letters[n++] = LU_IsLetter(code) ? (char)LU_LetterToUpperChar(code) : '.';
        }
        letters[n++] = row + 1 < rows ? '/' : 0;
    }
    if (!strcmp(letters, s_sLast))
        return;
    memcpy(s_sLast, letters, (size_t)n);
    Utils_LogTrace("Party grid: %d %d %d %d %s\n", g_GridMgr.GetItemDrawX(0), g_GridMgr.GetItemDrawY(0),
        g_GridMgr.GetItemDrawX(1) - g_GridMgr.GetItemDrawX(0), g_GridMgr.GetItemDrawY(1) - g_GridMgr.GetItemDrawY(0),
        letters);
}

} // namespace

CModePartyMgr::CModePartyMgr()
{
    Clear();
}

CModePartyMgr::~CModePartyMgr()
{
    Term();
}

bool CModePartyMgr::Init(int mode)
{
    Term();
    // The play screen hands its controls to the chat panel and the mute buttons through its link.
    g_pfnPartyGetPlayGui = PlayGui;
    if (!CModeMgr::Init(mode))
        return false;
    if (g_NetPlayerMgr.Init(&g_JoinLocalPlayer))
        g_ChatWindow.Init(g_bDisablePartyChat);
    else
        Shell_PostCommand(CMD_PARTY_ERROR, 0);
    return true;
}

void CModePartyMgr::Term()
{
    g_NetPlayerMgr.Term();
    g_ChatWindow.Term();
    Clear();
}

void CModePartyMgr::ResetForNewLevel()
{
    g_NetPlayerMgr.ResetLevelStats();
}

void CModePartyMgr::Update()
{
    CModeMgr::Update();
    LogRestingGrid();
    g_NetPlayerMgr.Update();
    g_ChatWindow.Update();
}

void CModePartyMgr::Draw()
{
    CModeMgr::Draw();
    if (!Shell_IsKezValid())
        return;
    g_Kez.GetFixedMgr()->AddTile(763, 450, "GAME_LAYOUTS_COMMON_LETTERGRID", 1, 0);
    g_NetPlayerMgr.Draw();
    g_Kez.GetFixedMgr()->AddTile(938, 92, "GAME_LAYOUTS_PARTY_BUTTONFRAME", 1, 0);
    g_Kez.GetFixedMgr()->AddTile(929, 747, "GAME_LAYOUTS_PARTY_MODELABEL", 1, 0);
    g_ChatWindow.Draw();
}

void CModePartyMgr::AddButtons()
{
    AddButton(GCMD_SUBMIT_WORD, 401, 271, "GAME_LAYOUTS_PARTY_SUBMITWORD");
    AddButton(GCMD_SHUFFLE, 938, 91, "GAME_LAYOUTS_PARTY_SHUFFLE");
}

bool CModePartyMgr::OnGameCommand(int command, int param, int extra)
{
    switch (command) {
    case GCMD_SUBMIT_WORD:
        Shell_PostCommand(CMD_SUBMIT_WORD, 0);
        return true;
    case GCMD_SHUFFLE:
        Shell_PostCommand(CMD_SHUFFLE, 0);
        return true;
    case GCMD_LEVEL_BONUS:
        g_NetPlayerMgr.AwardOwedMedals();
        g_NetPlayerMgr.Draw();
        return true;
    default:
        return CModeMgr::OnGameCommand(command, param, extra);
    }
}

void CModePartyMgr::EraseCurrentWord()
{
    // Party's current-word panel is the strip of the player's own row above Submit, (320, 203)-(476,
    // 249): a patch of that row's own shading goes there, not the other modes' panel, whose place
    // below is where the seats' panels are here.
    if (!Shell_IsKezValid())
        return;
    g_Kez.GetFixedMgr()->AddTile(398, 226, "GAME_LAYOUTS_PARTY_ERASE", 1, 0);
    g_Kez.DrawFixedObjects();
}

namespace {

// A seat's colour as the standings sign shows it: the sign's teal swallows the darker seat colours
// (the second seat's blue above all), so each is taken toward white, the darker ones further, and
// stands on a solid shadow; the hue still tells the seats apart.
uint32_t SignColour(uint32_t colour)
{
    // The seat colours are written blue, green, red from the top byte down.
    int b = (int)(colour >> 16 & 0xFF), g = (int)(colour >> 8 & 0xFF), r = (int)(colour & 0xFF);
    int luma = (r * 299 + g * 587 + b * 114) / 1000;
    int towardWhite = luma < 110 ? 62 : 35; // per cent
    r += (255 - r) * towardWhite / 100;
    g += (255 - g) * towardWhite / 100;
    b += (255 - b) * towardWhite / 100;
    return (uint32_t)(b << 16 | g << 8 | r);
}

} // namespace

void CModePartyMgr::DrawCellStrings(int column, int row, const char* name, const char* value, uint32_t colour)
{
    colour = SignColour(colour);
    if (column < 0 || column > 3 || row < 0 || row > 3 || !name || !value || !Shell_IsKezValid())
        return;
    CImage* image = g_Kez.GetImageMgr()->GetImage("GAME_ENDLEVEL_PARTY", 1);
    if (!image)
        return;
    int x = column * 224 + 169, y = row * 55 + 165;
    // One line in the cell, never wrapped onto the figure under it: smaller for a long name, and
    // cut with "..." where even the smallest size is too wide.
    tagRECT nameRect = { column * 224 + 59, y - 24, column * 224 + 279, y };
    const int sizes[] = { 1600, 1400, 1200, 1000 };
    int size = 1600;
    std::string shown
        = Utils_FitOneLine(name, "Primary", sizes, 4, (int)(nameRect.right - nameRect.left) - 4, &size);
    Utils_DrawQorTextToImage(image, shown.c_str(), &nameRect, "Primary", 0, size, colour, 255, 2, 2, 0, 230, 0,
        QORTEXT_NO_WRAP, 0);
    tagRECT valueRect = { x - 110, y - 2, x + 110, y + 25 };
    Utils_DrawQorTextToImage(image, value, &valueRect, "Primary", 0, 1200, colour, 255, 2, 2, 0, 230, 0, 0, 0);
}

void CModePartyMgr::DrawEndLevel()
{
    if (!IsDoingEndLevel() || !Shell_IsKezValid())
        return;
    CImage* clean = g_Kez.GetImageMgr()->GetImage("GAME_ENDLEVEL_PARTY", 0);
    CImage* table = g_Kez.GetImageMgr()->GetImage("GAME_ENDLEVEL_PARTY", 1);
    if (!clean || !table)
        return;
    Utils_ImageToImageBlit(table, clean, 502, 247);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            char name[32], value[16];
            int slot = 0;
            bool ok = c == 0 ? g_NetPlayerMgr.GetRankedBestWordStrings(r, name, value, &slot)
                : c == 1     ? g_NetPlayerMgr.GetRankedMostPointsStrings(r, name, value, &slot)
                : c == 2     ? g_NetPlayerMgr.GetRankedPhraseLettersStrings(r, name, value, &slot)
                             : g_NetPlayerMgr.GetRankedMostWordsStrings(r, name, value, &slot);
            if (ok && slot >= 0 && slot < 4)
                DrawCellStrings(c, r, name, value, g_aryPartyPlayerColors[slot]);
        }
}

void CModePartyMgr::DrawGameOver()
{
}

bool CModePartyMgr::OnRestore()
{
    CModeMgr::OnRestore();
    g_FastChatMgr.OnRestore();
    return true;
}

bool CModePartyMgr::OnScreenChange()
{
    CModeMgr::OnScreenChange();
    g_FastChatMgr.OnScreenChange();
    return true;
}
