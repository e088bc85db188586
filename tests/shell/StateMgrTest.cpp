// The screen table and the screen base class: names and classes by id, refused ids, a screen's
// resources loaded from its archive folder under its own prefix and released when it ends (unless
// its flags say otherwise), full-screen backgrounds by type preference, and the engine frame.
#include "ShellTestEnv.h"

#include <string>
#include <vector>

#include "ShellSoundTestSupport.h"
#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/Fades.h"
#include "game/shell/StateMgr.h"
#include "lib/image/JuxTestSupport.h"

using shelltest::Rgb;

namespace {

// Ids far past the table's, so a new screen numbered next after the others takes none of them: one
// only the tests' factory makes, and one nothing makes.
const UINT kTestOnly = 200;
const UINT kNoRow = 201;

// A plain screen the tests make for the TITLE and LOGO ids in place of the game's own.
class CPlainScreen : public CBaseState { };

CQorGameState* MakePlain(UINT id, int, void*, UINT)
{
    return id == STATE_TITLE || id == STATE_LOGO ? new CPlainScreen : nullptr;
}

juxtest::Picture Flat(int w, int h, int r, int g, int b)
{
    juxtest::Picture p(w, h, false);
    for (auto& px : p.px)
        px = juxtest::Rgba { r, g, b, 255 };
    return p;
}

} // namespace

TEST(StateTable, NamesAndClassesById)
{
    struct {
        UINT id;
        const char* name;
        bool made;
    } rows[] = {
        { 1, "LOGO", true },
        { 3, "TITLE", true },
        { 5, "MESSAGEBOX", true },
        { 16, "SELECT", false },
        { 18, "LOADING", true },
        { 34, "JOIN", true },
        { 44, "WORKINGTELLAFRIEND", true },
        { 0, "Unknown", false },
        { 11, "Unknown", false },
        { 15, "Unknown", false },
        { kNoRow, "Unknown", false },
    };
    CStateMgr mgr;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_STREQ(CStateMgr::GetStateName(r.id), r.name);
        CQorGameState* state = mgr.CreateGameState(r.id);
        EXPECT_EQ(state != nullptr, r.made);
        delete state;
    }
    // Refused ids leave the current screen as it was.
    ASSERT_TRUE(g_StateMgr.Init(MakePlain));
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, BASESTATE_NOLOAD));
    for (UINT id : { 16u, 0u, 11u, kNoRow }) {
        EXPECT_FALSE(g_StateMgr.SetState(id, 0, nullptr, 0));
        EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_TITLE);
    }
    EXPECT_STREQ(static_cast<CBaseState*>(g_StateMgr.GetCurState())->GetStateName(), "TITLE");
    g_StateMgr.Term();
}

namespace {

std::vector<std::string> s_order;

// A screen that notes when it is built and when it ends.
class CNotedScreen : public CBaseState {
public:
    explicit CNotedScreen(UINT id)
        : m_nMade(id)
    {
        s_order.push_back("build " + std::to_string(id));
    }
    void Term() override
    {
        if (m_nID != CQorGameStateMgr::kNoState)
            s_order.push_back("end " + std::to_string(m_nMade));
        CBaseState::Term();
    }
    UINT m_nMade;
};

CQorGameState* MakeNoted(UINT id, int, void*, UINT)
{
    return id == STATE_TITLE || id == STATE_LOGO || id == kTestOnly ? new CNotedScreen(id) : nullptr;
}

} // namespace

// A screen of the table is built only after the one it replaces has ended, so nothing the new one
// does on being built can touch what the old one still saves from. An id the table does not know
// is built first, so that a refusal changes nothing.
TEST(StateTable, TheLeavingScreenEndsBeforeTheNextIsBuilt)
{
    s_order.clear();
    ASSERT_TRUE(g_StateMgr.Init(MakeNoted));
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, BASESTATE_NOLOAD));
    ASSERT_TRUE(g_StateMgr.SetState(STATE_LOGO, 0, nullptr, BASESTATE_NOLOAD));
    ASSERT_TRUE(g_StateMgr.SetState(kTestOnly, 0, nullptr, BASESTATE_NOLOAD));
    EXPECT_FALSE(g_StateMgr.SetState(kNoRow, 0, nullptr, 0));
    EXPECT_EQ(g_StateMgr.GetCurStateID(), kTestOnly);
    EXPECT_EQ(g_StateMgr.GetPrevStateID(), (int)STATE_LOGO);
    const std::vector<std::string> expected = { "build 3", "end 3", "build 1", "build " + std::to_string(kTestOnly), "end 1" };
    EXPECT_EQ(s_order, expected);
    g_StateMgr.Term();
}

namespace {

class ScreenResources : public shelltest::ShellKezTest {
protected:
    void SetUp() override
    {
        shelltest::ShellKezTest::SetUp();
        m_archive.Put("TITLE/IMAGES/LOGO/1.PNG", juxtest::EncodePng(Flat(4, 4, 1, 2, 3)));
        m_archive.Put("TITLE/IMAGES/LOGO/2.PNG", juxtest::EncodePng(Flat(4, 4, 1, 2, 3)));
        m_archive.Put("TITLE/IMAGES/BUTTONS/PLAY/1.PNG", juxtest::EncodePng(Flat(4, 4, 1, 2, 3)));
        // The same background as a PNG and as an image script: the PNG is preferred.
        m_archive.Put("TITLE/SCREENS/BG.PNG", juxtest::EncodePng(Flat(kWidth, kHeight, 200, 10, 20)));
        m_archive.Put("TITLE/SCREENS/BG.JUX", std::string("JUX 1.0\nstartsize 1024 768\nfill 0 255 0\n"));
        m_archive.Put(
            "TITLE/SCREENS/ONLYJUX.JUX", std::string("JUX 1.0\nstartsize 1024 768\nfill 0 255 0\n"));
        m_archive.Put("LOGO/README.TXT", std::string("a screen folder without sub-folders"));
        ASSERT_TRUE(m_archive.OpenAsGameArchive());
        ASSERT_TRUE(g_StateMgr.Init(MakePlain));
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_RezMgr.Close();
        shelltest::ShellKezTest::TearDown();
    }
    CBaseState* Cur() { return static_cast<CBaseState*>(g_StateMgr.GetCurState()); }
    CImageSet* Set(const char* name) { return g_Kez.GetImageMgr()->GetImageSet(name); }

    shelltest::CTestArchive m_archive;
};

} // namespace

TEST_F(ScreenResources, AScreenLoadsItsFolderUnderItsNameAndReleasesIt)
{
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0));
    ASSERT_NE(Cur()->GetRezDir(), nullptr);
    ASSERT_NE(Set("TITLE_LOGO"), nullptr);
    EXPECT_EQ(Set("TITLE_LOGO")->GetNumImages(), 3);
    EXPECT_NE(Set("TITLE_BUTTONS_PLAY"), nullptr);
    // Not part of the screen: a set of the same prefix but another separator survives.
    g_Kez.GetImageMgr()->AddImage(2, 2, "TITLEX", 1, 0);
    EXPECT_TRUE(Cur()->OnScreenChange());
    EXPECT_NE(Set("TITLE_LOGO"), nullptr);

    // The next screen has a folder but nothing in it: it still starts.
    ASSERT_TRUE(g_StateMgr.SetState(STATE_LOGO, 0, nullptr, 0));
    EXPECT_NE(Cur()->GetRezDir(), nullptr);
    EXPECT_EQ(Cur()->LoadImages(), 0);
    EXPECT_EQ(Set("TITLE_LOGO"), nullptr);
    EXPECT_EQ(Set("TITLE_BUTTONS_PLAY"), nullptr);
    EXPECT_NE(Set("TITLEX"), nullptr);

    // Flag 1 loads nothing; flag 2 keeps what was loaded.
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, BASESTATE_NOLOAD));
    EXPECT_EQ(Set("TITLE_LOGO"), nullptr);
    EXPECT_TRUE(Cur()->OnScreenChange());
    EXPECT_EQ(Set("TITLE_LOGO"), nullptr);
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, BASESTATE_KEEPRES));
    ASSERT_TRUE(g_StateMgr.SetState(STATE_LOGO, 0, nullptr, 0));
    EXPECT_NE(Set("TITLE_LOGO"), nullptr);
}

TEST_F(ScreenResources, BackgroundsAndTheEngineFrame)
{
    ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0));
    // The title's opening reveal runs over the next frames; these frames are about the pages.
    Fades_StopTransition();
    Back()->Fill(Rgb(0, 0, 0));
    ASSERT_TRUE(Cur()->LoadScreen("BG", 2, false));
    EXPECT_STREQ(Cur()->GetScreenName(), "BG");
    // One engine frame shows the background: the work page starts from the back page.
    EXPECT_TRUE(Cur()->UpdateKez32());
    EXPECT_TRUE(Cur()->UpdateKez32());
    EXPECT_EQ(At(500, 400), Rgb(200, 10, 20));

    EXPECT_FALSE(Cur()->LoadScreen("ONLYJUX", 2, false)) << "no script decoder is registered";
    EXPECT_FALSE(Cur()->LoadScreen("NONE", 2, false));
    EXPECT_FALSE(Cur()->LoadScreen(nullptr, 2, false));
    EXPECT_FALSE(Cur()->LoadScreen(std::string(60, 'B').c_str(), 2, false));
    EXPECT_STREQ(Cur()->GetScreenName(), "BG");

    // Drawing suspended: no frame.
    g_Kez.SetNoDraw();
    EXPECT_FALSE(Cur()->UpdateKez32());
    g_Kez.ClearNoDraw();
    EXPECT_TRUE(Cur()->OnUpdate());
}
