// The party player panels on the left of the play screen, the life-statistics pop-up, and the mute
// buttons beside the remote players' panels.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/CommandIds.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/ChatWindow.h"
#include "game/online/NetPlayerMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/PatNum.h"
#include "lib/font/QorText.h"
#include "lib/gui/QorGuiKez32RadioCtrl.h"
#include "lib/gui/QorGuiMgr.h"

namespace {

// Panel lines by display slot: name and score top, word top, avatar centre, medal counts centre.
const int kNameTop[4] = { 202, 300, 389, 478 };
// Where a seat's name ends: short of the patch that takes the old score away as the local score
// grows (x 198 to 354) and so of the score's column (245 to 310).
const int kNameRight = 196;
const int kWordTop[4] = { 197, 294, 383, 472 };
const int kAvatarY[4] = { 253, 350, 439, 528 };
const int kMedalY[4] = { 279, 368, 457, 546 };
// A seat's hover band includes both ends, and the gaps between bands, such as 287 to 295, belong
// to no seat.
const int kHoverTop[4] = { 198, 296, 385, 474 };
const int kHoverBottom[4] = { 286, 374, 463, 552 };
// Added to the seat's name top to place the pop-up: slot 0 gives 202 + 39 = 241, slot 3 gives 478
// + 38 = 516.
const int kPopupDy[4] = { 39, 36, 36, 38 };
const int kLifeStatsSprite = 4101;
const int kTooltipSprite = 4002;
// Slot 0 is the local player and gets no mute button; its entry only keeps the table indexed by
// slot.
const int kMuteY[4] = { 0, 338, 427, 515 };
// One timer serves all three mute buttons, and it returns to zero only in a frame of play when the
// cursor is over none of them.
uint32_t s_dwMuteHoverTime = 0;

// Turns a slot outside the four-entry tables into -1, which callers must test for before they
// index with it.
int Slot(int s)
{
    return s >= 0 && s < 4 ? s : -1;
}

void PanelText(const char* text, int l, int t, int r, int b, int size, unsigned flags)
{
    tagRECT rect = { l, t, r, b };
    Utils_DrawQorTextToPages(text, &rect, "Primary", 0, size, 0xFFFFFF, 255, 1, 1, 0, 128, 0, flags, 0);
}

// The text becomes part of the image itself, so the image has to be restored from a clean copy
// before it is written on again.
void ImageText(CImage* image, const char* text, int l, int t, int r, int b, int size)
{
    tagRECT rect = { l, t, r, b };
    Utils_DrawQorTextToImage(image, text, &rect, "Primary", 0, size, 0xFFFFFF, 255, 1, 1, 0, 128, 0, 3088, 0);
}

// Gives null when there is no play screen, no control with that id, or a control of another type,
// so callers have to check the result.
CQorGuiKez32SpriteRadioCtrl* MuteButton(int slot)
{
    CQorGuiMgr* gui = g_pfnPartyGetPlayGui ? g_pfnPartyGetPlayGui() : nullptr;
    return gui ? dynamic_cast<CQorGuiKez32SpriteRadioCtrl*>(gui->GetControlFromID(CMD_SEAT_BASE + slot)) : nullptr;
}

} // namespace

bool Party_IsMuteButtonOn(int slot)
{
    // The slot is checked before the screen is asked for, so slot 0 and out-of-range slots simply
    // read as not muted.
    CQorGuiMgr* gui = g_pfnPartyGetPlayGui && slot >= 1 && slot <= 3 ? g_pfnPartyGetPlayGui() : nullptr;
    CQorGuiRadioCtrl* b = gui ? dynamic_cast<CQorGuiRadioCtrl*>(gui->GetControlFromID(CMD_SEAT_BASE + slot)) : nullptr;
    return b && b->GetState() == 1;
}

void CNetPlayer::Draw()
{
    int s = Slot(m_nGoIndex);
    if (!m_bValid || s < 0 || !Shell_IsKezValid())
        return;
    g_Kez.DrawFixedObjects();
    // The name keeps to its room, so that a score of any figures (the local one is drawn again
    // alone as it grows) never runs into it.
    const int sizes[] = { 1200, 1000, 900, 750 };
    int nameSize = 1200;
    // The room is 196 - 80 = 116 wide. The chosen size comes back in nameSize and has to be used
    // for drawing, since the returned text was fitted at that size.
    std::string name = Utils_FitOneLine(m_sName, "Primary", sizes, 4, kNameRight - 80, &nameSize);
    PanelText(name.c_str(), 80, kNameTop[s], kNameRight, kNameTop[s] + 16, nameSize, 3092);
    char score[40];
    Utils_FormatNumberStringWithCommas64(score, m_GameStats.GetScore(), nullptr);
    // The length includes the commas: "999,999" has 7 characters and keeps the large size, while
    // "1,000,000" has 9 and takes the smaller one.
    PanelText(score, 245, kNameTop[s], 310, kNameTop[s] + 16, strlen(score) >= 8 ? 1000 : 1200, 3096);
    // Only remote seats show their last word and its points here; the text is upper-cased in a
    // local copy, so the stored word keeps its case.
    if (IsRemotePlayer() && m_sCurWord[0]) {
        char word[16];
        snprintf(word, sizeof(word), "%s", m_sCurWord);
        for (char* c = word; *c; ++c)
            *c = (char)toupper((unsigned char)*c);
        // The word and its points use boxes of equal height, the second 20 lower. For slot 1 the
        // word's box runs from 284 to 368 and the points' from 304 to 388.
        PanelText(word, 336, kWordTop[s] - 10, 464, kWordTop[s] + 74, 1200, 3088);
        char points[24];
        Utils_FormatNumberStringWithCommas(points, m_nCurWordPoints, nullptr);
        PanelText(points, 336, kWordTop[s] + 10, 464, kWordTop[s] + 94, 1000, 3088);
    }
    const int medals[4]
        = { m_GameStats.GetBestWords(), m_GameStats.GetMostPoints(), m_GameStats.GetPhraseLetters(), m_GameStats.GetMostWords() };
    // The four counts stand 40 apart, at x 162, 202, 242 and 282, in the same medal order as the
    // pop-up's columns.
    for (int i = 0; i < 4; ++i) {
        CPatNum n;
        if (n.Init("GAME_LAYOUTS_PARTY_NUMBERS", 162 + 40 * i, kMedalY[s], 3, 136)) {
            n.SetNumber(medals[i], true);
            n.Draw();
        }
    }
    g_Kez.GetFixedMgr()->AddTile(96, kAvatarY[s], "GAME_LAYOUTS_PARTY_AVATARS", m_nAvatarIndex, 0);
    m_bDirty = false;
}

void CNetPlayer::DrawLocalScore()
{
    if (!IsLocalPlayer() || !Shell_IsKezValid())
        return;
    // The patch is centred at 276, midway between 198 and 354. It has to be drawn before the new
    // score, or it would cover the figures it makes room for.
    g_Kez.GetFixedMgr()->AddTile(276, 209, "GAME_LAYOUTS_PARTY_ERASE", 2, 0);
    g_Kez.DrawFixedObjects();
    char score[40];
    Utils_FormatNumberStringWithCommas64(score, m_GameStats.GetScore(), nullptr);
    PanelText(score, 245, kNameTop[0], 310, kNameTop[0] + 16, strlen(score) >= 8 ? 1000 : 1200, 1032);
}

void CNetPlayer::UpdateHover()
{
    int s = Slot(m_nGoIndex);
    // All seats share one pop-up sprite id, so while any seat's pop-up is open no other seat
    // counts hover time or opens its own.
    if (s < 0 || ExistLifeStats() || !Play_IsInPlay())
        return;
    bool inside = g_xCursor >= 71 && g_xCursor <= 318 && g_yCursor >= kHoverTop[s] && g_yCursor <= kHoverBottom[s];
    if (!inside) {
        m_dwHoverTime = 0;
        return;
    }
    m_dwHoverTime += g_dwDeltaTime;
    // A click opens the pop-up at once; otherwise the cursor must rest for more than 1200. At 16 a
    // frame, 75 frames make exactly 1200 and it opens on the 76th.
    if (m_dwHoverTime > 1200 || g_bLeftClick) {
        DisplayLifeStats();
        m_dwHoverTime = 0;
    }
}

bool CNetPlayer::ExistLifeStats() const
{
    return Shell_IsKezValid() && Utils_ExistSpriteID(kLifeStatsSprite);
}

void CNetPlayer::RemoveLifeStats()
{
    Utils_RemoveSpriteID(kLifeStatsSprite, false);
}

// Removes any open pop-up, paints the figures into the image for this slot, and only then adds the
// sprite that shows that image. If the painting fails, the old pop-up is gone and no new one
// appears.
bool CNetPlayer::DisplayLifeStats()
{
    int s = Slot(m_nGoIndex);
    if (s < 0 || !Shell_IsKezValid())
        return false;
    RemoveLifeStats();
    if (!DrawLifeStats())
        return false;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(
        kLifeStatsSprite, 251, kNameTop[s] + kPopupDy[s], 2115, "PopupPartyHintLogic", 0);
    if (!sprite)
        return false;
    sprite->SetImage("GAME_LAYOUTS_PARTY_LIFESTATS", s + 1);
    return true;
}

bool CNetPlayer::DrawLifeStats()
{
    int s = Slot(m_nGoIndex);
    if (s < 0 || !Shell_IsKezValid())
        return false;
    // The figures shown are life and session together. They are added up in a copy, so opening the
    // pop-up does not change the seat's own statistics.
    CNetPlayerStats sum = m_LifeStats;
    sum.Add(m_GameStats);
    CImage* image = g_Kez.GetImageMgr()->GetImage("GAME_LAYOUTS_PARTY_LIFESTATS", s + 1);
    CImage* clean = g_Kez.GetImageMgr()->GetImage("GAME_LAYOUTS_PARTY_LIFESTATS_CLEAN", s + 1);
    // Starting from the clean image wipes the text of the previous opening; without it the new
    // figures would be drawn over the old ones.
    if (!image || !clean || !image->Copy(clean))
        return false;
    char format[65], title[160], text[48];
    QorInfoLoadString("QIS_PARTY_LIFE_STATS_TITLE", format, sizeof(format), "%s");
    // The title is a format with the player's name; anything else in it is shown as it stands.
    const char* at = strstr(format, "%s");
    // The text before and after the first %s must hold no other percent sign: "100% %s" fails the
    // test and is printed unchanged. The name is passed as an argument, so a percent sign in it
    // prints as itself.
    if (at && !strchr(at + 2, '%') && !memchr(format, '%', (size_t)(at - format)))
        snprintf(title, sizeof(title), "%.*s%s%s", (int)(at - format), format, m_sName, at + 2);
    else
        snprintf(title, sizeof(title), "%s", format);
    ImageText(image, title, 18, s == 0 ? 6 : 2, 449, 25, 1200);
    // Each figure stands under its caption inside the dark strip (30 to 74): the score, the four
    // medal counts (best word, most points, most phrase letters, most words) and the rounds.
    char captions[160];
    QorInfoLoadString("QIS_PARTY_LIFE_STATS_CAPTIONS", captions, sizeof(captions),
        "Score|Best word|Most points|Letters|Most words|Rounds");
    const char* caption[6] = {};
    char* next = captions;
    // Splits the string in place by turning each bar into a zero. With fewer than six captions the
    // rest stay null and are skipped below, though their figures are still drawn; text after a
    // sixth bar is ignored.
    for (int i = 0; i < 6 && next; i++) {
        caption[i] = next;
        next = strchr(next, '|');
        if (next)
            *next++ = 0;
    }
    // The columns match the caption order. The four medal columns are 58 wide and touch each
    // other, while the score and the rounds have wider ones, which is why their captions can be
    // larger.
    const int left[6] = { 12, 120, 178, 236, 294, 352 }, right[6] = { 116, 178, 236, 294, 352, 458 };
    for (int i = 0; i < 6; i++) {
        if (!caption[i])
            continue;
        tagRECT rect = { left[i], 32, right[i], 48 };
        Utils_DrawQorTextToImage(image, caption[i], &rect, "Primary", 0, i >= 1 && i <= 4 ? 560 : 700, 0xA8D8FF,
            255, 1, 1, 0, 128, 0, 3088, 0);
    }
    Utils_FormatNumberStringWithCommas64(text, sum.GetScore(), nullptr);
    size_t n = strlen(text);
    // The size drops as the score grows, commas counted: "1,234,567" has 9 characters and gets
    // 1200, "12,345,678" has 10 and gets 1000, and "1,000,000,000" has 13 and gets 900.
    ImageText(image, text, left[0], 48, right[0], 72, n > 15 ? 700 : n > 13 ? 800 : n > 11 ? 900 : n > 9 ? 1000 : 1200);
    const int medals[4] = { sum.GetBestWords(), sum.GetMostPoints(), sum.GetPhraseLetters(), sum.GetMostWords() };
    for (int i = 0; i < 4; ++i) {
        Utils_FormatNumberStringWithCommas(text, medals[i], nullptr);
        // Column 0 holds the score, so medal i goes into column i + 1.
        ImageText(image, text, left[i + 1], 48, right[i + 1], 72, 1000);
    }
    Utils_FormatNumberStringWithCommas(text, sum.GetRoundsPlayed(), nullptr);
    ImageText(image, text, left[5], 48, right[5], 72, 1200);
    return true;
}

// Puts the screen's background back over the area of all four panels, then the panel tile. The
// letter chain comes last because the blit paints over whatever part of it lies in that rectangle.
void CNetPlayerMgr::Erase()
{
    if (!Shell_IsKezValid())
        return;
    tagRECT r = { 10, 188, 496, 570 };
    Utils_ScreenImageToPagesBlit(g_Kez.GetImageMgr()->GetImage("PLAY_SCREENS", 1), &r);
    g_Kez.GetFixedMgr()->AddTile(254, 381, "GAME_LAYOUTS_PARTY_PLAYERSTATS", 1, 0);
    g_LetterChain.Draw();
}

void CNetPlayerMgr::Draw()
{
    Erase();
    for (CNetPlayer& p : m_Players)
        p.Draw();
    // A seat that returns early from its own Draw keeps its dirty mark, so the marks are cleared
    // here for every seat once the whole area has been repainted.
    for (CNetPlayer& p : m_Players)
        p.ClearDirty();
}

void CNetPlayerMgr::AddOptionButtons()
{
    CQorGuiMgr* gui = g_pfnPartyGetPlayGui ? g_pfnPartyGetPlayGui() : nullptr;
    if (g_ChatWindow.IsZeroChat() || !gui || !Shell_IsKezValid())
        return;
    CImageSet* set = g_Kez.GetImageMgr()->GetImageSet("GAME_LAYOUTS_PARTY_OPTIONSBUTTON");
    for (int s = 1; s <= 3; ++s) {
        // Buttons that already exist are kept, so calling this again adds only those that are
        // absent.
        if (gui->GetControlFromID(CMD_SEAT_BASE + s))
            continue;
        CQorGuiKez32SpriteRadioCtrl* b = new (std::nothrow) CQorGuiKez32SpriteRadioCtrl;
        if (!b)
            return;
        // A button that could not be set up or added is deleted here. Once it has been added, it
        // is looked up by its command id and no pointer to it is kept.
        if (!set || !b->Init(CMD_SEAT_BASE + s, 46, kMuteY[s], 10, CMD_UNMUTE_FIRST + s, CMD_MUTE_FIRST + s, &g_Kez, set, 128)
            || !gui->AddControl(b, true))
            delete b;
    }
}

void CNetPlayerMgr::UpdateOptionButtons()
{
    CQorGuiMgr* gui = g_pfnPartyGetPlayGui ? g_pfnPartyGetPlayGui() : nullptr;
    if (g_ChatWindow.IsZeroChat() || !gui || !Shell_IsKezValid())
        return;
    for (int s = 1; s <= 3; ++s) {
        CQorGuiKez32SpriteRadioCtrl* b = MuteButton(s);
        if (!b)
            break;
        CSprite* sprite = b->GetSprite();
        // The buttons follow the seats: a taken slot has its button drawn and enabled, and an
        // empty one has draw flag 1 set and the control disabled until a player takes it.
        if (GetPlayerFromGoIndex(s)) {
            if (sprite)
                sprite->ClearDrawFlag(1);
            if (b->IsDisabled())
                b->ClearDisabled();
        } else {
            if (sprite)
                sprite->SetDrawFlag(1);
            b->SetDisabled();
        }
    }
    // The button states above are kept up in every phase, but tooltips are handled only while the
    // board is being played.
    if (g_nPlaySubState != PLAYSUB_PLAY)
        return;
    bool over = false;
    for (int s = 1; s <= 3; ++s) {
        CNetPlayer* p = GetPlayerFromGoIndex(s);
        CQorGuiKez32SpriteRadioCtrl* b = MuteButton(s);
        CSprite* sprite = b ? b->GetSprite() : nullptr;
        if (!p || !sprite || !Utils_IsPointInSprite(sprite, g_xCursor, g_yCursor, 0, 0))
            continue;
        over = true;
        s_dwMuteHoverTime += g_dwDeltaTime;
        // The tooltip appears after more than 800 of hovering, and only if none exists, so a
        // resting cursor does not add another each frame. Its image reflects the mute state at
        // that moment.
        if (s_dwMuteHoverTime > 800 && !Utils_ExistSpriteID(kTooltipSprite)) {
            CSprite* tip = g_Kez.GetDynamicMgr()->AddSprite(
                kTooltipSprite, g_xCursor + 32, g_yCursor + 32, 2120, "PopupStaticHintLogic", 0);
            if (tip)
                tip->SetImage("GAME_TOOLTIPS", p->IsMuted() ? 3 : 2);
        }
    }
    if (!over)
        s_dwMuteHoverTime = 0;
}
