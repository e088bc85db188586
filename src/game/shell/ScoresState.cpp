// The high-score tables screen; see ScoresState.h.
#include "game/shell/ScoresState.h"

#include "game/kit/UtilsSystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/Fades.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/MusicLoader.h"
#include "game/shell/Placeholder.h"
#include "game/kit/QorDrawTextQorFontDirSurf.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/shell/UtilsScores.h"
#include "game/kit/UtilsSprites.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "std/TextCopy.h"

namespace {

// A best word as the game shows a word everywhere, in capitals (a row from the server may hold any
// case); the mark of a game without one stays as it is stored.
std::string ShownBestWord(const char* word)
{
    // A null word becomes an empty string, so the caller can pass the entry's best word on without
    // a test.
    std::string shown = word ? word : "";
    // The test is exact and comes before the capitals, so only the lower-case mark escapes them;
    // after the loop it could no longer be told from a word.
    if (shown == "none")
        return shown;
    // The cast matters for bytes above 127: toupper takes an unsigned char value or EOF, and a
    // negative char would be outside its range.
    for (char& c : shown)
        c = (char)toupper((unsigned char)c);
    return shown;
}

// One control manager serves the screen: the constructor registers it for mouse input,
// AddGuiControls refills it and Term empties it.
CQorGuiMgr s_QorGui;
// Tabs count from 1, so entry 0 of each array is unused. Tabs 1 to 3 are Classic local, daily and
// all-time, 4 to 6 the same for Strategy, 7 and 8 Party daily and all-time. Init overwrites
// entries 1 and 4 when the online tabs are removed.
int s_aryTab1X[CScoresState::NUM_TABS + 1] = { 0, 23, 146, 269, 392, 515, 638, 761, 884 };
int s_aryTab1Y[CScoresState::NUM_TABS + 1] = { 0, 91, 91, 91, 91, 91, 91, 91, 91 };
int s_aryTab1W[CScoresState::NUM_TABS + 1] = { 0, 115, 115, 115, 115, 115, 115, 115, 115 };
int s_aryTab1H[CScoresState::NUM_TABS + 1] = { 0, 55, 55, 55, 55, 55, 55, 55, 55 };
// The highlight sprites, found again by brand (the engine may have deleted them).
DWORD s_aryTabSprites1[CScoresState::NUM_TABS + 1];
// False while Init builds the screen. DisplayScores then brings the page in with a transition
// instead of a plain swap, and OnRePaint draws no table yet.
bool s_bUiAdded = false;

const char kMusic[] = "MUSIC_SCREENLOOP";
const DWORD kCellColour = 0xFFC1C1C1;
// Party tables share these columns under other meanings: kColRound holds the rounds played,
// kColBest the best-word medals, and kColMedal1 to kColMedal3 the most points, phrase letters and
// most words. They leave kColAverage empty; the Classic and Strategy tables leave the three medal
// columns empty.
enum { kColRank, kColName, kColRound, kColBest, kColAverage, kColScore, kColMedal1, kColMedal2, kColMedal3 };

// Null when the engine has no sprite manager or when Init made no sprite for the tab (brand 0), so
// callers must test the result.
CSprite* TabSprite(int tab)
{
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    return mgr && s_aryTabSprites1[tab] ? mgr->GetSpriteFromBrand(s_aryTabSprites1[tab]) : nullptr;
}

// The rank a kind of table gave the last game: 1 local, 2 daily, 3 all-time.
int LastRank(int kind)
{
    // Callers take a rank of 0 or less to mean that the table did not rank the game.
    return kind == 1 ? g_nLastGameLocalRank : (kind == 2 ? g_nLastGameDailyRank : g_nLastGameAllTimeRank);
}

// Whether text stands on one line of width pixels in the table's font.
bool FitsCell(const char* text, int width)
{
    // The box is 1000 high so that only the width can be exceeded. The font name and the two
    // numbers after it must match the call in DrawString, or the measure would not hold for the
    // text really drawn.
    int left = 0, top = 0, right = width, bottom = 1000;
    g_QorText.Draw((CDirectSurf*)nullptr, text, left, top, right, bottom, "tahoma", 0, 1152, 0, 255, 0, 0, 0, 0, 0,
        QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP | QORTEXT_FACE_BOX, 0);
    // The answer belongs to the latest draw of the shared text object, so no other drawing may
    // come between the two calls.
    return !g_QorText.DidLastDrawExceedMaxX();
}

// A name too wide for its cell (31 capitals are) ends in "..." after its last whole word that fits,
// or after its last whole character when not even the first word does: never cut through a letter.
std::string FitCell(const char* text, int width)
{
    if (FitsCell(text, width))
        return text;
    // The name is shortened from the end, measured with its dots each time. If "ANNA MARIA LO..."
    // is the first that fits "ANNA MARIA LONGNAME", it is kept in byChars and the loop goes on to
    // "ANNA MARIA", which a space follows in the full text, and returns "ANNA MARIA...".
    std::string cut = text;
    std::string byChars;
    while (!cut.empty()) {
        // The loop ends only because this shortens the string on each pass. It drops a whole
        // character, since a name may hold characters of several bytes.
        Utils_DropLastChar(&cut);
        if (cut.empty() || !FitsCell((cut + "...").c_str(), width))
            continue;
        // Only the first fit is kept: the text just gets shorter, so the first one is also the
        // longest.
        if (byChars.empty())
            byChars = cut + "...";
        // The index is that of the first character dropped from the full text; a space there means
        // the cut ends exactly on a word.
        if (text[cut.size()] == ' ')
            return cut + "...";
    }
    // With nothing kept, not even one character fitted beside the dots, and the dots stand alone.
    return byChars.empty() ? std::string("...") : byChars;
}

} // namespace

void DrawImage(const char* setName, int frame, int x, int y, bool)
{
    CImage* image = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage(setName, frame) : nullptr;
    CPageMgr* pages = g_Kez.GetPageMgr();
    if (!image || !image->GetSurface() || !pages)
        return;
    // The picture goes to both pages, while the table text is drawn on the back page alone and
    // reaches the work page by the copy in DisplayScores. A page without a surface ends the whole
    // call.
    for (CVirtPage* page : { pages->GetWorkPage(), pages->GetBackPage() }) {
        if (!page || !page->GetSurface())
            return;
        // The target is exactly as large as the picture, so it is not scaled.
        tagRECT dst = { x, y, x + image->GetWidth(), y + image->GetHeight() };
        page->GetSurface()->Blt(&dst, image->GetSurface(), nullptr, 0x1008000, nullptr);
    }
}

CScoresState::CScoresState()
{
    SetMouseControls(&s_QorGui, MOUSECONTROLS_MOVE | MOUSECONTROLS_LDOWN | MOUSECONTROLS_LUP);
    m_nCurTab = 1;
    m_nViewMode = 0;
    memset(m_sCells, 0, sizeof(m_sCells));
    memset(m_bRowHighlighted, 0, sizeof(m_bRowHighlighted));
    m_sEmptyLine[0] = 0;
}

// The highlight sprites and the controls are made before the first DisplayScores call, which draws
// the controls. The tab, the view mode and the local rank must be settled by then too, because the
// drawing reads all three.
bool CScoresState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    // With the online tables off, only tabs 1 and 4 remain, and they move to the places these
    // globals give. CheckTab1Pos passes over the other tabs.
    if (g_bRemoveInternetHighScoreTabs) {
        s_aryTab1X[1] = g_nLocalClassicScoresTabX;
        s_aryTab1Y[1] = g_nLocalClassicScoresTabY;
        s_aryTab1W[1] = g_nLocalClassicScoresTabW;
        s_aryTab1H[1] = g_nLocalClassicScoresTabH;
        s_aryTab1X[4] = g_nLocalStrategyScoresTabX;
        s_aryTab1Y[4] = g_nLocalStrategyScoresTabY;
        s_aryTab1W[4] = g_nLocalStrategyScoresTabW;
        s_aryTab1H[4] = g_nLocalStrategyScoresTabH;
    }
    Placeholder_Image("SCORES_BACKGROUND", 1, 1024, 768);
    Placeholder_Image("SCORES_TABS", 1, 984, 55);
    for (int f = 1; f <= 3; f++) {
        Placeholder_Image("SCORES_SCOREPANELS_CLASSIC", f, 970, 560);
        Placeholder_Image("SCORES_SCOREPANELS_STRATEGY", f, 970, 560);
    }
    Placeholder_Image("SCORES_SCOREPANELS_PARTY", 1, 970, 560);
    Placeholder_Image("SCORES_SCOREPANELS_PARTY", 2, 970, 560);
    Placeholder_Frames("SCORES_BUTTONS_MENU", 1, 4, 150, 48);

    m_nCurTab = 1;
    CImageMgr* images = g_Kez.GetImageMgr();
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    for (int i = 1; i <= NUM_TABS; i++) {
        // Cleared first, so that a tab whose sprite cannot be made does not keep a brand from an
        // earlier opening of the screen.
        s_aryTabSprites1[i] = 0;
        CImage* frame = images ? images->GetImage("SCORES_TABHIGHLIGHTS", i) : nullptr;
        if (!frame || !mgr)
            continue;
        // Half the frame size is added to 27, 93, the corner where DisplayScores draws the tab
        // strip, as suits a sprite placed by its centre. A frame of 984 by 55 would go to 519,
        // 120.
        CSprite* sprite = mgr->AddSprite(HIGHLIGHT_SPRITE_ID, frame->GetWidth() / 2 + 27, frame->GetHeight() / 2 + 93,
            1000, "DoNothing", 0);
        if (!sprite)
            continue;
        sprite->SetImage("SCORES_TABHIGHLIGHTS", i);
        // The highlights start hidden; OnMouseMove shows the one under the pointer.
        sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        s_aryTabSprites1[i] = sprite->GetBrand();
    }
    s_bUiAdded = false;
    Qor_ForceShowCursor();
    AddGuiControls();

    if (CSound* music = g_MusicLoader.LoadMusicFromRez(kMusic, kMusic))
        music->PlayBuf(g_nMusicVolume, 0, 0, 1);

    // Picks the table to open on: all-time if the last game stands in its first 20, else daily on
    // the same terms, else the mode's local table if it has rows, else daily. Ranks beyond 20 do
    // not count, because the screen lists 20 rows. An all-time rank of 0 with a daily rank of 7
    // gives kind 2.
    int kind;
    if (g_bRemoveInternetHighScoreTabs)
        kind = 1;
    else if (g_nLastGameAllTimeRank >= 1 && g_nLastGameAllTimeRank <= 20)
        kind = 3;
    else if (g_nLastGameDailyRank >= 1 && g_nLastGameDailyRank <= 20)
        kind = 2;
    else if (g_nPlayMode != PLAYMODE_PARTY
        && g_aryHighScoresLocal[g_nPlayMode == PLAYMODE_STRATEGY ? 1 : 0].GetNumEntries() > 0)
        kind = 1; // the mode's own table on this computer
    else
        kind = 2;
    m_nViewMode = g_nPlayMode;
    // The local rank is found once, as the screen opens: drawing a tab only reads it.
    g_nLastGameLocalRank = Utils_FindLastGameLocalRank(g_nPlayMode);
    // The Classic view and tab 1 are set together, because DisplayScoresNormal works out the table
    // from both.
    if (g_bRemoveInternetHighScoreTabs && g_nPlayMode == PLAYMODE_PARTY) {
        // Party has no local tab; with the online tabs gone the Classic table is the one left.
        m_nViewMode = PLAYMODE_CLASSIC;
        m_nCurTab = 1;
    } else {
        // Strategy adds 3 and Party 5 to the kind: Strategy local is 1 + 3 = 4, Party daily 2 + 3
        // + 2 = 7, Party all-time 8. Kind 1 cannot meet Party here, since the choice above gives
        // Party the local kind only when the online tabs are removed, and that case took the other
        // branch.
        m_nCurTab = kind + (g_nPlayMode != PLAYMODE_CLASSIC ? 3 : 0) + (g_nPlayMode == PLAYMODE_PARTY ? 2 : 0);
    }
    DisplayScores();
    // Set only after the first drawing, so that the opening gets the transition and every later
    // drawing a swap.
    s_bUiAdded = true;
    // The tabs are places on the picture, not controls: a test that clicks them reads them here.
    char line[512] = "Scores tabs:";
    for (int tab = 1; tab <= NUM_TABS; tab++) {
        if (g_bRemoveInternetHighScoreTabs && tab != 1 && tab != 4)
            continue;
        // Each tab is appended at the end of the line so far, as left, top, right, bottom. With
        // the built-in places, tab 1 reads " 1@23,91,138,146".
        size_t used = strlen(line);
        snprintf(line + used, sizeof(line) - used, " %d@%d,%d,%d,%d", tab, s_aryTab1X[tab], s_aryTab1Y[tab],
            s_aryTab1X[tab] + s_aryTab1W[tab], s_aryTab1Y[tab] + s_aryTab1H[tab]);
    }
    Utils_LogTrace("%s\n", line);
    return true;
}

void CScoresState::AddGuiControls()
{
    // Emptying the manager first lets this run again without leaving a second menu button behind.
    s_QorGui.Term();
    s_QorGui.Init(g_hWnd, nullptr);
    CQorGuiKez32ButtonCtrl* menu = new CQorGuiKez32ButtonCtrl;
    // The button is deleted here only when it could not be set up or added; once added, it is no
    // longer this method's to delete. Without it the screen still opens, and the keys in OnKeyDown
    // still lead back to the title.
    if (!menu->Init(1, 518, 732, CMD_SCORES_MENU, &g_Kez, "SCORES_BUTTONS_MENU", 0, 128) || !s_QorGui.AddControl(menu, true)) {
        delete menu;
        return;
    }
    menu->SetFlashing(7777, 300);
}

// Returns 0 when no tab is hit. Each tab is widened by 2 pixels on every side; in the built-in
// layout tab 1 then spans 21 to 140 and tab 2 starts at 144, so neighbours do not overlap.
int CScoresState::CheckTab1Pos(int x, int y) const
{
    for (int tab = 1; tab <= NUM_TABS; tab++) {
        if (g_bRemoveInternetHighScoreTabs && tab != 1 && tab != 4)
            continue;
        if (x >= s_aryTab1X[tab] - 2 && x <= s_aryTab1X[tab] + s_aryTab1W[tab] + 2 && y >= s_aryTab1Y[tab] - 2
            && y <= s_aryTab1Y[tab] + s_aryTab1H[tab] + 2)
            return tab;
    }
    return 0;
}

bool CScoresState::OnLButtonDown(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_LDOWN, flags, x, y);
    int tab = CheckTab1Pos(x, y);
    if (tab && tab != m_nCurTab) {
        // Must be set before SetViewTab1, which draws at once from it. The numbers 1 and 0 are
        // compared elsewhere with the PLAYMODE values and must keep matching them. Party tabs also
        // get 1, which does no harm to the choice of table, as DisplayScores sends tabs above 6 to
        // the Party drawing by number.
        m_nViewMode = tab > 3 ? 1 : 0;
        SetViewTab1(tab);
        // Works the highlights out again for the new current tab, so that the one just clicked
        // loses its highlight without waiting for the mouse to move.
        OnMouseMove(0, x, y);
    }
    return true;
}

void CScoresState::SetViewTab1(int tab)
{
    // Asking for the tab already shown does nothing, which spares a full redraw.
    if (tab < 1 || tab > NUM_TABS || tab == m_nCurTab)
        return;
    m_nCurTab = tab;
    Utils_LogTrace("Scores tab %d shows\n", tab);
    DisplayScores();
}

bool CScoresState::OnMouseMove(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_MOVE, flags, x, y);
    int over = CheckTab1Pos(x, y);
    for (int tab = 1; tab <= NUM_TABS; tab++)
        if (CSprite* sprite = TabSprite(tab)) {
            // Only the tab under the pointer is lit, and not if it is the current one. All the
            // others are hidden on each move, so no highlight stays behind when the pointer
            // leaves.
            if (tab == over && tab != m_nCurTab)
                sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
            else
                sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
        }
    return true;
}

const char* CScoresState::GetCellText(int row, int column) const
{
    // The pointer leads into the screen's own cells, whose text changes with the next
    // DisplayScores; a caller that needs it longer must copy it.
    if (row < 0 || row >= NUM_ROWS || column < 0 || column >= NUM_COLUMNS)
        return "";
    return m_sCells[row][column];
}

void CScoresState::DrawString(CDirectSurf* surface, int row, int column, const char* text, int left, int top,
    int right, int bottom, unsigned int flags, bool highlighted)
{
    // The text is recorded before the surface is tested, so GetCellText and the log still have the
    // table when there is no page to draw on. In that case the cell keeps the text before FitCell
    // shortens it.
    Qor_CopyText(m_sCells[row][column], CELL_TEXT, text);
    if (!surface)
        return;
    tagRECT cell = { left, top, right, bottom };
    // The cell is painted over even for an empty text, so nothing drawn there before shows
    // through.
    surface->FillRect(&cell, kCellColour);
    if (!text || !*text)
        return;
    // Both sides move left by 1, so the width stays that of the cell: a name cell from 154 to 489
    // gives FitCell 335 pixels.
    tagRECT rect = { left - 1, top - 4, right - 1, bottom - 2 };
    // The cell keeps what the player reads.
    std::string shown = FitCell(text, (int)(rect.right - rect.left));
    Qor_CopyText(m_sCells[row][column], CELL_TEXT, shown.c_str());
    QorDrawText(surface, shown.c_str(), rect, "tahoma", 0, 1152, highlighted ? 0xF56723 : 0x323232, 255, 0, 0, 0, 63, 0,
        flags | 0x1C01, 0);
}

void CScoresState::DrawNum(CDirectSurf* surface, int row, int column, int value, int left, int top, int right,
    int bottom, unsigned int flags, bool highlighted)
{
    char text[64];
    Utils_FormatNumberStringWithCommas(text, value, nullptr);
    DrawString(surface, row, column, text, left, top, right, bottom, flags, highlighted);
}

void CScoresState::DrawNumHundredths(CDirectSurf* surface, int row, int column, int value, int left, int top,
    int right, int bottom, unsigned int flags, bool highlighted)
{
    char whole[64], text[80];
    Utils_FormatNumberStringWithCommas(whole, value / 100, nullptr);
    // The value counts hundredths: 425 shows as 4.25, and the two-digit form keeps 405 as 4.05
    // instead of 4.5. The remainder is taken from the positive value, so no minus sign can land
    // behind the point.
    snprintf(text, sizeof(text), "%s.%02i", whole, (value < 0 ? -value : value) % 100);
    DrawString(surface, row, column, text, left, top, right, bottom, flags, highlighted);
}

// The 64-bit form of DrawNum, used for Party scores.
void CScoresState::DrawNum64(CDirectSurf* surface, int row, int column, long long value, int left, int top,
    int right, int bottom, unsigned int flags, bool highlighted)
{
    char text[64];
    Utils_FormatNumberStringWithCommas64(text, value, nullptr);
    DrawString(surface, row, column, text, left, top, right, bottom, flags, highlighted);
}

void CScoresState::DisplayScores()
{
    // Everything is cleared first, because a shorter table writes fewer rows and the old tab's
    // text would otherwise remain readable in the rest.
    memset(m_sCells, 0, sizeof(m_sCells));
    memset(m_bRowHighlighted, 0, sizeof(m_bRowHighlighted));
    m_sEmptyLine[0] = 0;
    CPageMgr* pages = g_Kez.GetPageMgr();
    DrawImage("SCORES_BACKGROUND", 1, 0, 0, false);
    s_QorGui.Draw(true);
    // Each mode has three panel frames in the order local, daily, all-time: tab 5 gives (5 - 1) %
    // 3 + 1 = 2, the Strategy daily panel. Party has two, so tabs 7 and 8 become frames 1 and 2.
    if (m_nCurTab >= 1 && m_nCurTab <= 6)
        DrawImage(m_nCurTab <= 3 ? "SCORES_SCOREPANELS_CLASSIC" : "SCORES_SCOREPANELS_STRATEGY",
            (m_nCurTab - 1) % 3 + 1, 27, 141, false);
    else if (m_nCurTab == 7 || m_nCurTab == 8)
        DrawImage("SCORES_SCOREPANELS_PARTY", m_nCurTab - 6, 27, 141, false);
    DrawImage("SCORES_TABS", 1, 27, 93, false);
    DrawImage("SCORES_TABCHOSEN", m_nCurTab, 27, 93, false);
    // May be null; the table methods then fill the cells without drawing.
    CDirectSurf* back = pages && pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
    if (m_nCurTab > 6)
        DisplayScoresParty(back);
    else
        DisplayScoresNormal(back);
    // The table's rows as they read, for a driver that follows the game from outside.
    for (int row = 0; row < NUM_ROWS; row++)
        if (m_sCells[row][kColName][0])
            Utils_LogTrace("Scores tab %d, row %d: %s|%s|%s|%s\n", m_nCurTab, row, m_sCells[row][kColName],
                m_sCells[row][kColRound], m_sCells[row][kColBest], m_sCells[row][kColScore]);
    if (!pages)
        return;
    // The copy must follow the table text, which is only on the back page so far, and precede the
    // controls and fixed objects, which it would otherwise paint over.
    pages->CopyBackPageToWorkPage();
    s_QorGui.Draw(false);
    g_Kez.DrawFixedObjects();
    if (s_bUiAdded)
        g_Kez.Swap();
    else
        Fades_DoRandomTransition(650);
}

void CScoresState::DisplayScoresNormal(CDirectSurf* surface)
{
    if (m_nCurTab < 1 || m_nCurTab > 6)
        return;
    // Brings the tab to 1, 2 or 3 within its mode: Strategy tab 5 gives 2, daily. A tab that does
    // not belong to the view mode, such as 5 under Classic, falls outside the range and is refused
    // below.
    int kind = m_nViewMode == PLAYMODE_CLASSIC ? m_nCurTab : m_nCurTab - 3;
    int mode = m_nViewMode == PLAYMODE_CLASSIC ? 0 : 1;
    if (kind < 1 || kind > 3)
        return;
    CHighScoreMgr* table = kind == 1 ? &g_aryHighScoresLocal[mode]
                                     : (kind == 2 ? &g_aryHighScoresDaily[mode] : &g_aryHighScoresAllTime[mode]);
    // The last game is listed only under its own mode. Entries of type 2 are kept out because
    // static_cast makes no check at run time.
    CHighScoreEntry* last = g_pLastGameEntry && m_nViewMode == g_nPlayMode && g_pLastGameEntry->GetType() != 2
        ? static_cast<CHighScoreEntry*>(g_pLastGameEntry)
        : nullptr;
    int rank = LastRank(kind);
    // The last game is listed once: lit in the table when the table holds it, else on its own row above.
    int listedAt = 0;
    // Rows are matched by name, score and round, as the table has no other link to the last game.
    // The search accepts no row above the rank, so of two equal rows at 3 and 5 with a rank of 5,
    // the newer one at 5 is lit and not the older one.
    for (int i = 1; last && i <= 20 && i <= table->GetNumEntries(); i++) {
        CHighScoreEntry* entry = table->GetEntryAtIndex(i - 1);
        if (entry && i >= rank && !strcmp(entry->GetName(), last->GetName()) && entry->GetScore() == last->GetScore()
            && entry->GetRound() == last->GetRound()) {
            listedAt = i;
            break;
        }
    }
    int shown = 0;
    // Row 0 is the last game's own line above the table; rows 1 to 20 show table entries 0 to 19.
    // A missing entry leaves its row empty.
    for (int i = 0; i <= 20; i++) {
        // A table that did not rank the game does not list it.
        CHighScoreEntry* entry = i == 0 ? (listedAt || rank <= 0 ? nullptr : last)
                                        : (i <= table->GetNumEntries() ? table->GetEntryAtIndex(i - 1) : nullptr);
        if (!entry)
            continue;
        shown++;
        bool lit = i == 0 || i == listedAt;
        m_bRowHighlighted[i] = lit;
        // Row 0 stands apart at 198; the rest are 21 pixels apart, from 237 for row 1 to 636 for
        // row 20.
        int top = i == 0 ? 198 : 216 + 21 * i, bottom = top + 16;
        char rankText[16] = "";
        // The separate line shows the rank the table gave, which may lie far beyond 20, and leaves
        // it blank for a score of 0.
        if (i > 0)
            snprintf(rankText, sizeof(rankText), "%i", i);
        else if (entry->GetScore() > 0 && rank > 0)
            snprintf(rankText, sizeof(rankText), "%i", rank);
        DrawString(surface, i, kColRank, rankText, 102, top, 148, bottom, 24, lit);
        DrawString(surface, i, kColName, entry->GetName(), 154, top, 489, bottom, 20, lit);
        DrawNum(surface, i, kColRound, entry->GetRound(), 492, top, 555, bottom, 24, lit);
        DrawString(surface, i, kColBest, ShownBestWord(entry->GetBestWord()).c_str(), 561, top, 695, bottom, 20, lit);
        // The average word length is stored in hundredths, hence the separate method.
        DrawNumHundredths(surface, i, kColAverage, entry->GetAvgWordLen(), 698, top, 762, bottom, 24, lit);
        DrawNum(surface, i, kColScore, entry->GetScore(), 765, top, 919, bottom, 24, lit);
    }
    // Row 0 counts as shown too, so the message appears only when neither the table nor the last
    // game gave a line.
    if (!shown)
        DrawEmptyLine(surface);
}

void CScoresState::DrawEmptyLine(CDirectSurf* surface)
{
    char text[128];
    QorInfoLoadString("SCORES_NONE_YET", text, sizeof text, "No scores yet");
    // Kept before the surface is tested, like the cells, so the message can be read even when it
    // cannot be drawn.
    snprintf(m_sEmptyLine, sizeof m_sEmptyLine, "%s", text);
    if (!surface)
        return;
    tagRECT rect = { 47, 380, 977, 420 };
    QorDrawText(surface, text, rect, "tahoma", 0, 1600, 0x323232, 255, 0, 0, 0, 63, 0, 0x1C10, 0);
}

void CScoresState::DisplayScoresParty(CDirectSurf* surface)
{
    int kind = m_nCurTab == 7 ? 2 : 3;
    // The array is indexed by kind less one, so this screen uses index 1 for daily and 2 for
    // all-time.
    CHighScorePartyMgr* table = &g_aryHighScoreMgrsParty[kind - 1];
    // Party keeps a separate new entry for each of the two tables. They count only while the flag
    // is set, and Term clears it, so a later visit does not list the game as new.
    CHighScorePartyEntry* last = g_bJustFinishedPartyGame ? (kind == 2 ? &g_newPartyEntryDaily : &g_newPartyEntryAllTime)
                                                          : nullptr;
    int rank = LastRank(kind);
    int listedAt = 0;
    // The same search as in DisplayScoresNormal, with the rounds played in place of the round
    // reached.
    for (int i = 1; last && i <= 20 && i <= table->GetNumEntries(); i++) {
        CHighScorePartyEntry* entry = table->GetEntryAtIndex(i - 1);
        if (entry && i >= rank && !strcmp(entry->GetName(), last->GetName()) && entry->GetScore() == last->GetScore()
            && entry->GetRoundsPlayed() == last->GetRoundsPlayed()) {
            listedAt = i;
            break;
        }
    }
    int shown = 0;
    for (int i = 0; i <= 20; i++) {
        CHighScorePartyEntry* entry = i == 0 ? (listedAt || rank <= 0 ? nullptr : last)
                                             : (i <= table->GetNumEntries() ? table->GetEntryAtIndex(i - 1) : nullptr);
        if (!entry)
            continue;
        shown++;
        bool lit = i == 0 || i == listedAt;
        m_bRowHighlighted[i] = lit;
        int top = i == 0 ? 207 : 224 + 21 * i, bottom = top + 16;
        char rankText[16] = "";
        if (i > 0)
            snprintf(rankText, sizeof(rankText), "%i", i);
        else if (entry->GetScore() > 0 && rank > 0)
            snprintf(rankText, sizeof(rankText), "%i", rank);
        DrawString(surface, i, kColRank, rankText, 74, top, 120, bottom, 24, lit);
        DrawString(surface, i, kColName, entry->GetName(), 126, top, 461, bottom, 20, lit);
        DrawNum(surface, i, kColRound, entry->GetRoundsPlayed(), 464, top, 527, bottom, 24, lit);
        DrawNum(surface, i, kColBest, entry->GetBestWordMedals(), 530, top, 593, bottom, 24, lit);
        DrawNum(surface, i, kColMedal1, entry->GetMostPoints(), 596, top, 659, bottom, 24, lit);
        DrawNum(surface, i, kColMedal2, entry->GetPhraseLetters(), 662, top, 725, bottom, 24, lit);
        DrawNum(surface, i, kColMedal3, entry->GetMostWords(), 728, top, 791, bottom, 24, lit);
        DrawNum64(surface, i, kColScore, entry->GetScore(), 794, top, 948, bottom, 24, lit);
    }
    if (!shown)
        DrawEmptyLine(surface);
}

bool CScoresState::OnKeyDown(int ch, LONG)
{
    // Enter, Escape and Space return to the title; other keys are swallowed, as the method returns
    // true for them as well.
    if (ch == 13 || ch == 27 || ch == 32)
        g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
    return true;
}

bool CScoresState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id != CMD_SCORES_MENU)
        return false;
    // Both updates run before the state changes, so the controls are handled and drawn twice more
    // while this screen is still the current one.
    OnUpdate();
    OnUpdate();
    g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
    return true;
}

bool CScoresState::OnUpdate()
{
    s_QorGui.Update();
    s_QorGui.Draw(false);
    return UpdateKez32();
}

bool CScoresState::OnRePaint(bool fromDialog)
{
    if (!g_Kez.IsValid() || !g_Kez.GetPageMgr())
        return false;
    // Until Init has finished its first drawing there is no table to restore, and drawing here
    // would start the opening transition early.
    if (s_bUiAdded)
        DisplayScores();
    // When a dialog asks for the repaint, the page is prepared but not displayed from here.
    if (!fromDialog)
        g_Kez.GetPageMgr()->DisplayPage(1);
    return true;
}

bool CScoresState::OnPop(UINT)
{
    // When a state above this one goes away, the whole screen is drawn again and displayed.
    return OnRePaint(false);
}

bool CScoresState::OnExit(UINT)
{
    g_MusicLoader.FadeOutAndUnload(kMusic, 1500);
    return true;
}

void CScoresState::Term()
{
    CBaseState::Term();
    // The sprites can be removed only while the engine is still valid. All the tab highlights
    // share one ID, so a single call covers them.
    if (g_Kez.IsValid())
        Utils_RemoveSpriteID(HIGHLIGHT_SPRITE_ID, true);
    s_QorGui.Term();
    // Both flags describe the game just finished and are dropped with the screen, so they do not
    // carry over to the next one.
    g_bCheater = false;
    g_bJustFinishedPartyGame = false;
}
