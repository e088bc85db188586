// What the play screen's words tell a player against what stands on the screen: every pop-up tip's
// wording names the control its arrow points at, and every how-to-play page of a mode names only
// controls that mode has. The wording is the shipped one (data/art/text-english.txt for the pages,
// data/info/lang-english.qnf for the tips).
#include "shell/PlayTestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSprites.h"
#include "game/shell/GameplayState.h"
#include "game/shell/PopupTipState.h"
#include "lib/info/QorInfo.h"
#include "support/PopupTipTable.h"
#include "game/puzzle/PlayRound.h"

namespace {

using playtest::PlayTest;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "KEY = value" lines of the picture wording.
std::map<std::string, std::string> PictureTexts()
{
    std::map<std::string, std::string> texts;
    std::istringstream in(ReadText(LEX_SOURCE_DIR "/data/art/text-english.txt"));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find(" = ");
        if (!line.empty() && line[0] != '#' && eq != std::string::npos)
            texts[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return texts;
}

struct Control {
    const char* sLabel; // as the button shows it
    int nModes; // bit 0 Classic, bit 1 Strategy, bit 2 Party
};
// The controls a text may send the player to, and the modes whose play screen has them.
const Control kControls[] = {
    { "Submit", 3 },
    { "Guess!", 3 },
    { "Shuffle", 3 },
    { "Buy a vowel", 2 },
    { "Phrase hint", 2 },
    { "Big word", 2 },
    { "Quick chat", 4 },
    { "Play my phrases", 0 }, // a title-screen button, and only with phrase packs
    { "Credit", 0 },
};

class HelpTexts : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        std::string lang = ReadText(LEX_SOURCE_DIR "/data/info/lang-english.qnf");
        ASSERT_TRUE(g_QorInfo.LoadFromBuf(lang.c_str(), (long)lang.size()));
    }
    static std::string Tip(int tip)
    {
        char key[32], text[1024] = "";
        snprintf(key, sizeof key, "QIS_POPUP_TIP_%i", tip);
        QorInfoLoadString(key, text, sizeof text, "");
        return text;
    }
    // The distance from (x, y) to the nearest arrow of the sign on screen, or a large number.
    static int ArrowDistance(int x, int y)
    {
        int best = 100000;
        CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
        for (CSprite* arrow = mgr->GetFirstSprite(); arrow; arrow = mgr->GetNextSprite()) {
            if (arrow->GetID() != SPRITEID_TIPARROW)
                continue;
            CImage* image = arrow->GetImage();
            int hw = image ? image->GetWidth() / 2 : 0, hh = image ? image->GetHeight() / 2 : 0;
            int dx = std::max(0, std::abs(x - arrow->GetX()) - hw);
            int dy = std::max(0, std::abs(y - arrow->GetY()) - hh);
            best = std::min(best, std::max(dx, dy));
        }
        return best;
    }
    // A token button's arrow is clear of the grid and its point is on the button. Without the built
    // pictures (as here) the sprite stands at the arrow's point, and the 48-pixel picture reaches at
    // most 48 from it towards the grid.
    static void ExpectArrowOnTokenButton(int x, int y)
    {
        CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
        int arrows = 0;
        for (CSprite* arrow = mgr->GetFirstSprite(); arrow; arrow = mgr->GetNextSprite()) {
            if (arrow->GetID() != SPRITEID_TIPARROW)
                continue;
            arrows++;
            if (arrow->GetImage())
                continue; // the window test checks the drawn arrow
            int px = arrow->GetX(), py = arrow->GetY();
            EXPECT_GE(px - 48, lextest::kGridRight) << "the arrow at " << px << ", " << py << " covers the grid";
            EXPECT_LE(std::abs(px - x), lextest::kTokenButtonHalfWidth) << "the arrow points beside the button";
            EXPECT_LE(std::abs(py - y), lextest::kTokenButtonHalfHeight) << "the arrow points above or below the button";
        }
        EXPECT_EQ(1, arrows);
    }
};

TEST_F(HelpTexts, EveryTipNamesTheControlItsArrowPointsAt)
{
    int mode = -1;
    for (const lextest::PopupTipRow& row : lextest::kPopupTipRows) {
        if (row.nMode != mode) {
            mode = row.nMode;
            ASSERT_TRUE(StartGame(mode));
            ASSERT_TRUE(RunUntilPlay());
        }
        SCOPED_TRACE("mode " + std::to_string(mode) + ", tip " + std::to_string(row.nTip));
        std::string text = Tip(row.nTip);
        EXPECT_NE(text.find(row.sNames), std::string::npos) << text;
        Utils_RemoveSpriteID(SPRITEID_TIPSIGN, true);
        Utils_RemoveSpriteID(SPRITEID_TIPARROW, true);
        ASSERT_TRUE(CPopupTipState::DoSign(row.nTip));
        if (row.x >= 0) {
            EXPECT_LE(ArrowDistance(row.x, row.y), 45) << "the arrow is not at " << row.x << ", " << row.y;
        }
        if (lextest::IsTokenButtonTip(mode, row.nTip))
            ExpectArrowOnTokenButton(row.x, row.y);
    }
}

TEST_F(HelpTexts, EveryPageAndTipNamesOnlyControlsItsModeHas)
{
    std::map<std::string, std::string> pictures = PictureTexts();
    for (int mode : { PLAYMODE_CLASSIC, PLAYMODE_STRATEGY, PLAYMODE_PARTY }) {
        for (int page = 1; page <= CGameplayState::GetNumPages(mode); page++) {
            int picture = CGameplayState::GetPagePicture(mode, page);
            std::string text = pictures["TIP_PAGE_" + std::to_string(picture)];
            SCOPED_TRACE("mode " + std::to_string(mode) + ", page " + std::to_string(page) + ": " + text);
            ASSERT_EQ(std::count(text.begin(), text.end(), '|'), 2);
            for (const Control& control : kControls)
                if (text.find(control.sLabel) != std::string::npos) {
                    EXPECT_TRUE(control.nModes & (1 << mode)) << "names " << control.sLabel;
                }
            // A Classic page knows no tokens; a Strategy page knows no turns but their absence.
            if (mode == PLAYMODE_CLASSIC) {
                EXPECT_EQ(text.find("token"), std::string::npos);
            }
            if (mode == PLAYMODE_STRATEGY) {
                EXPECT_EQ(text.find(" turn", text.find("no turns") + 8), std::string::npos);
            }
        }
        // Each mode's first page welcomes the player to that mode.
        std::string first = pictures["TIP_PAGE_" + std::to_string(CGameplayState::GetPagePicture(mode, 1))];
        const char* name = mode == PLAYMODE_CLASSIC ? "Classic" : mode == PLAYMODE_STRATEGY ? "Strategy" : "Party";
        EXPECT_EQ(first.rfind(std::string("Welcome to ") + name, 0), 0u) << first;
    }
    // The tips any mode shows (1 to 5, 9, 10, 14, 20 to 22) name what both play screens have.
    for (int tip : { 1, 2, 3, 4, 5, 9, 10, 14, 20, 21, 22 })
        for (const Control& control : kControls)
            if (Tip(tip).find(control.sLabel) != std::string::npos) {
                EXPECT_EQ(control.nModes & 3, 3) << "tip " << tip << " names " << control.sLabel;
            }
}

} // namespace
