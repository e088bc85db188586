// The play screen's stand-in pictures; see PlayPlaceholders.h.
#include "game/shell/PlayPlaceholders.h"

#include <cstdio>
#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/UtilsDraw.h"
#include "game/shell/Placeholder.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/PictureAhead.h"

namespace {

struct Placeholder {
    const char* sSet;
    int nFirst, nLast; // frames
    int nWidth, nHeight;
};

// Sizes are the pictures' intended sizes, so layouts, hit areas and centring come out right.
const Placeholder s_aryPlaceholders[] = {
    { "PLAY_SCREENS", 1, 1, 1024, 768 },
    { "GAME_LAYOUTS_COMMON_SCORE", 1, 1, 360, 90 },
    { "GAME_LAYOUTS_COMMON_ROUND", 1, 1, 170, 90 },
    { "GAME_LAYOUTS_CLASSIC_TURNS", 1, 1, 170, 90 },
    { "GAME_LAYOUTS_COMMON_LETTERGRID", 1, 1, 490, 510 },
    { "GAME_LAYOUTS_COMMON_GUESSFRAME", 1, 1, 160, 90 },
    { "GAME_LAYOUTS_CLASSIC_SHUFFLEFRAME", 1, 1, 150, 90 },
    { "GAME_LAYOUTS_CLASSIC_MODELABEL", 1, 1, 190, 40 },
    { "GAME_LAYOUTS_STRATEGY_MODELABEL", 1, 1, 190, 40 },
    { "GAME_LAYOUTS_CLASSIC_MODELABEL_ANI", 1, 1, 190, 40 },
    { "GAME_LAYOUTS_STRATEGY_MODELABEL_ANI", 1, 1, 190, 40 },
    { "GAME_LAYOUTS_COMMON_CURRENTWORD", 1, 1, 354, 150 },
    { "GAME_LAYOUTS_COMMON_LOGO", 1, 1, 170, 140 },
    { "GAME_LAYOUTS_STRATEGY_GUESSFRAME", 1, 1, 160, 90 },
    { "GAME_LAYOUTS_STRATEGY_SUBMITWORD", 1, 4, 130, 56 },
    { "GAME_LAYOUTS_STRATEGY_BUTTONFRAME", 1, 2, 140, 100 },
    { "GAME_LAYOUTS_STRATEGY_FRAMENUMBERS", 0, 12, 14, 18 },
    { "GAME_LAYOUTS_STRATEGY_CURRENTWORD", 1, 2, 354, 150 },
    { "GAME_LAYOUTS_STRATEGY_TOKENICON", 1, 12, 48, 48 },
    { "GAME_LAYOUTS_STRATEGY_TOKENNUMBERS", 0, 12, 28, 38 },
    { "GAME_LAYOUTS_STRATEGY_TOKENS", 1, 1, 184, 140 },
    { "GAME_LAYOUTS_CLASSIC_METER", 5, 6, 64, 420 }, // the flash and the frame
    { "GAME_LAYOUTS_CLASSIC_METER", 9, 10, 64, 420 }, // the back and the fill
    { "PLAY_BUTTONS_SUBMIT", 1, 4, 130, 56 },
    { "PLAY_BUTTONS_GUESS", 1, 4, 130, 70 },
    { "PLAY_BUTTONS_SHUFFLE", 1, 4, 130, 56 },
    { "PLAY_BUTTONS_STRATBUYVOWEL", 1, 4, 120, 90 },
    { "PLAY_BUTTONS_STRATPHRASEHINT", 1, 4, 120, 90 },
    { "PLAY_BUTTONS_STRATBIGWORD", 1, 4, 120, 90 },
    { "PLAY_BUTTONS_STRATSHUFFLE", 1, 4, 120, 90 },
    { "PLAY_BUTTONS_QUIT", 1, 4, 120, 36 },
    { "PLAY_BUTTONS_MENU", 1, 4, 120, 36 },
    { "PLAY_BUTTONS_HELP", 1, 4, 120, 36 },
    { "GAME_BUTTONS_ARROWLEFT", 1, 4, 44, 44 },
    { "GAME_BUTTONS_ARROWRIGHT", 1, 4, 44, 44 },
    { "GAME_BUTTONS_PLAYCLOSE", 1, 4, 22, 22 },
    { "GAME_ENDLEVEL", 0, 3, 520, 480 },
    { "GAME_ENDLEVEL_BONUS_CLASSIC_ZOOM", 1, 12, 300, 120 },
    { "GAME_ENDLEVEL_BONUS_STRATEGY_ZOOM", 1, 12, 300, 120 },
    { "GAME_ENDLEVEL_BONUS_CLASSIC_CYCLE", 1, 1, 300, 120 },
    { "GAME_ENDLEVEL_BONUS_STRATEGY_CYCLE", 1, 1, 300, 120 },
    { "GAME_ENDLEVEL_STARS_GOLD", 1, 20, 28, 28 },
    { "GAME_RATINGS", 0, 5, 220, 44 },
    { "GAME_GAMEOVER", 0, 2, 520, 460 },
    { "GAME_GAMEOVER_REASON", 1, 4, 320, 60 },
    { "GAME_POPUPS_SIGN", 0, 1, 384, 190 },
    { "GAME_POPUPS_BUTTONS_OK", 1, 4, 120, 36 },
    { "GAME_POPUPS_BUTTONS_DISABLE", 1, 4, 120, 36 },
    { "GAME_POPUPS_ARROWS_DIR1", 1, 1, 48, 48 },
    { "GAME_POPUPS_ARROWS_DIR3", 1, 1, 48, 48 },
    { "GAME_POPUPS_ARROWS_DIR6", 1, 1, 48, 48 },
    { "GAME_POPUPS_ARROWS_DIR8", 1, 1, 48, 48 },
    { "GAME_POPUPS_ARROWS_DIR9", 1, 1, 48, 48 },
    { "GAME_ERASE_GUESSDIALOG", 1, 1, 520, 44 },
    { "GAME_ERASE_GUESSDIALOG", 2, 2, 80, 44 },
    { "GAME_BUTTONS_RESUMEGAME", 1, 4, 200, 36 },
    { "GAME_BUTTONS_QUITGAME", 1, 4, 200, 36 },
    { "GAME_BUTTONS_REENABLETIPS", 1, 4, 200, 36 },
    { "GAME_BUTTONS_OPTIONS", 1, 4, 200, 36 },
    { "GAME_BUTTONS_ENDGAME", 1, 4, 200, 36 },
    { "GAME_BUTTONS_TIPSRESUME", 1, 4, 120, 36 },
    { "GAME_BUTTONS_TIPSNEXT", 1, 4, 120, 36 },
    { "GAME_BUTTONS_TIPSPREVIOUS", 1, 4, 120, 36 },
    { "GAME_BUTTONS_OK", 1, 4, 108, 36 },
    { "GAME_BUTTONS_CANCEL", 1, 4, 108, 36 },
    { "GAME_BUTTONS_YES", 1, 4, 108, 36 },
    { "GAME_BUTTONS_NO", 1, 4, 108, 36 },
    { "GAME_LETTERS_NUMBERS_BLANK", 1, 1, 46, 58 },
};

// Whether the data holds the frame, asked without decoding it: the screen opens without decoding
// pictures it does not show yet (the level's end, its signs, its boxes), which then wait until shown.
bool Held(const char* setName, int frame)
{
    CImageSet* set = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImageSet(setName) : nullptr;
    return set && set->HasImage(frame);
}

// A grid tile: its letter large on a plain face (cream at rest, amber when selected), the same
// picture in every frame of its turn, so the tile's spin and flip run their course.
int MakeTileFrames(const char* setName, char letter, bool selected, const int* frames, int count)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images || Held(setName, frames[0]))
        return 0;
    CImage* first = images->AddImage(60, 60, setName, frames[0], 0);
    if (!first || !first->GetSurface())
        return 0;
    DWORD face = selected ? 0xFF40B0F0u : 0xFFB0D8E8u; // 0xAABBGGRR
    first->GetSurface()->Fill(0xFF305060u);
    tagRECT inner = { 2, 2, 58, 58 };
    first->GetSurface()->FillRect(&inner, face);
    if (letter) {
        char text[3] = { letter, letter == 'Q' ? 'u' : '\0', '\0' };
        tagRECT rect = { 0, 0, 60, 60 };
        Utils_DrawQorTextToImage(first, text, &rect, "Primary", 0, 2300, 0x202020, 255, 0, 0, 0, 0, 0, 0, 0);
    }
    int made = 1;
    for (int i = 1; i < count; i++)
        if (!images->GetImage(setName, frames[i]))
            if (CImage* copy = images->AddImage(60, 60, setName, frames[i], 0)) {
                Utils_ImageCopy(copy, first, false);
                made++;
            }
    return made;
}

int MakeTilePlaceholders()
{
    int rest[20], made = 0;
    for (int i = 0; i < 20; i++)
        rest[i] = i + 1;
    const int sel[2] = { 1, 20 };
    const int blank[19] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20 };
    char set[48];
    for (char c = 'A'; c <= 'Z'; c++) {
        snprintf(set, sizeof set, "GAME_LETTERS_BIG_LETTER%c", c);
        made += MakeTileFrames(set, c, false, rest, 20);
        snprintf(set, sizeof set, "GAME_LETTERS_BIG_LETTER%c_SEL", c);
        made += MakeTileFrames(set, c, true, sel, 2);
    }
    made += MakeTileFrames("GAME_LETTERS_BIG_BLANK", 0, false, blank, 19);
    made += MakeTileFrames("GAME_LETTERS_BIG_BLANK_SEL", 0, true, sel, 1);
    return made;
}

} // namespace

bool Play_EnsurePicture(const char* setName, int frame, int width, int height)
{
    return Placeholder_Image(setName, frame, width, height) != nullptr;
}

int PlayPlaceholders_Make()
{
    int made = MakeTilePlaceholders();
    for (const Placeholder& p : s_aryPlaceholders)
        for (int frame = p.nFirst; frame <= p.nLast; frame++) {
            if (!Held(p.sSet, frame) && Play_EnsurePicture(p.sSet, frame, p.nWidth, p.nHeight))
                made++;
        }
    for (int digit = 0; digit <= 9; digit++) {
        char set[48];
        snprintf(set, sizeof set, "GAME_LETTERS_NUMBERS_NUMBER%i", digit);
        if (!Held(set, 1) && Play_EnsurePicture(set, 1, 46, 58))
            made++;
    }
    return made;
}

int PlayPlaceholders_DecodeAhead()
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return 0;
    // What an earlier choice left undecided goes first.
    picahead::Clear();
    int queued = 0;
    // The shared pictures on show now: the choice's box gives them back as it closes, the title
    // under it decodes them again to draw itself once more, gives them back as it ends, and the
    // play screen decodes those it shows again: each goes twice.
    for (int pass = 0; pass < 2; pass++)
        queued += images->DecodeAheadDecoded("GAME", "_");
    // The play screen's own folder, whose sets it registers as it opens: its background and buttons.
    if (g_RezMgr.IsOpen())
        queued += CImageMgr::DecodeAheadFolder(g_RezMgr.GetDirFromPath("PLAY"));
    // The title's background, which the title under the box decodes again to draw itself once
    // more as the box closes.
    if (g_RezMgr.IsOpen())
        queued += CImageMgr::DecodeAheadFolder(g_RezMgr.GetDirFromPath("TITLE/IMAGES/SCREENS"));
    // The theme's pictures: the screen puts its theme in place twice as it opens, each time
    // decoding its pictures (and the light laid over them) afresh, so each goes twice.
    if (CSkinItem* skin = g_SkinMgr.GetCurItem())
        for (int pass = 0; pass < 2; pass++) {
            queued += images->DecodeAhead("GAME_LAYOUTS_COMMON_LIGHTMAP", 1, 1);
            queued += CImageMgr::DecodeAheadFolder(g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(skin->GetFolder()) : nullptr);
            for (int i = 0; i < skin->GetNumSprites(); i++)
                queued += CImageMgr::DecodeAheadFolder(g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(skin->GetSprite(i)->GetImageSetName()) : nullptr);
            for (int i = 0; i < skin->GetNumTiles(); i++)
                queued += CImageMgr::DecodeAheadFolder(g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(skin->GetTile(i)->GetImageSetName()) : nullptr);
        }
    // The shared pictures it shows as it opens.
    // A tile's first frame (its turns' others are small and come as the grid spins).
    char set[48];
    for (char c = 'A'; c <= 'Z'; c++) {
        snprintf(set, sizeof set, "GAME_LETTERS_BIG_LETTER%c", c);
        queued += images->DecodeAhead(set, 1, 1);
        snprintf(set, sizeof set, "GAME_LETTERS_BIG_LETTER%c_SEL", c);
        queued += images->DecodeAhead(set, 1, 1);
    }
    queued += images->DecodeAhead("GAME_LETTERS_BIG_BLANK", 1, 1);
    queued += images->DecodeAhead("GAME_LETTERS_BIG_BLANK_SEL", 1, 1);
    // Of the frames PlayPlaceholders_Make names, those the opening shows: the layout's; the level's
    // end, the signs and the boxes are decoded when they first show.
    for (const Placeholder& p : s_aryPlaceholders)
        if (strncmp(p.sSet, "GAME_LAYOUTS_", 13) == 0 || strcmp(p.sSet, "GAME_BUTTONS_ARROWLEFT") == 0
            || strcmp(p.sSet, "GAME_BUTTONS_ARROWRIGHT") == 0 || strcmp(p.sSet, "GAME_BUTTONS_PLAYCLOSE") == 0)
            queued += images->DecodeAhead(p.sSet, p.nFirst, p.nLast);
    for (int digit = 0; digit <= 9; digit++) {
        snprintf(set, sizeof set, "GAME_LETTERS_NUMBERS_NUMBER%i", digit);
        queued += images->DecodeAhead(set, 1, 1);
    }
    return queued;
}

void PlayPlaceholders_DecodedAheadUsed()
{
    picahead::Clear();
}
