// The front end as a player clicks through it: under a private X server the game goes from the
// title to the mode, options, profile list, profile name, high-score and phrase-creation screens and
// back, each photographed from outside the program; no two of them look alike and the log names no
// resource that failed to load on the way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/GameUnderX.h"
#include "support/XServer.h"

namespace {

class FrontEndTour : public lextest::GameWindowTest {
protected:
    FrontEndTour() : GameWindowTest("tour") {}
};

} // namespace

TEST_F(FrontEndTour, FromTheTitleToEveryScreenAndBack)
{
    // No online high scores: the tour stays on this machine.
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1" }));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots;
    shots.emplace_back("title", m_game.Photo("title"));

    m_game.Click(231, 602); // Play
    shots.emplace_back("mode", m_game.Photo("mode"));
    m_game.Key("Escape");
    m_game.Click(91, 719); // Options
    shots.emplace_back("options", m_game.Photo("options"));
    m_game.Key("Escape");
    m_game.Click(337, 44); // Change player
    shots.emplace_back("profiles", m_game.Photo("profiles"));
    // New, below the list box (460 x 470, centred): the name dialog follows.
    m_game.Click(512 - 112, 384 - 235 + 400);
    shots.emplace_back("profile-name", m_game.Photo("profile-name"));
    m_game.Type("Tourist");
    m_game.Key("Return");
    // Scores: with online scores off the score-name step closes at once. A click during the name box's
    // closing transition is dropped, so it is clicked again until the screen changes.
    m_game.ClickToChange(231, 719);
    shots.emplace_back("scores", m_game.Photo("scores"));
    m_game.Key("Escape");
    m_game.Click(924, 59); // Create phrases
    m_game.Settle(); // keys pressed during the screen's opening transition are dropped
    m_game.Type("a b");
    shots.emplace_back("create", m_game.Photo("create"));
    m_game.Key("Escape");
    shots.emplace_back("title-again", m_game.Photo("title-again"));

    for (size_t i = 0; i + 1 < shots.size(); i++)
        for (size_t j = i + 1; j + 1 < shots.size(); j++)
            EXPECT_GT(lextest::PictureDifferences(shots[i].second, shots[j].second), 100)
                << shots[i].first << " and " << shots[j].first << " look alike";
    // Back on the title, which greets the new profile now: only that line differs.
    EXPECT_LT(lextest::PictureDifferences(shots.front().second, shots.back().second), 400) << "the tour did not come back to the title";

    std::string log = m_game.Log();
    for (const char* bad : { "did not load", "is missing", "failed to load", "Can't load" })
        EXPECT_EQ(log.find(bad), std::string::npos) << bad;
}
