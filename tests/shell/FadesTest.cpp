// Screen transitions on the started engine at 1024 x 768: which rectangles each copies to the
// screen, what they cover together, the checker's cells each once, the pacing on a fake clock
// and the clipping at its edges.
#include <vector>

#include "engine/PageMgr.h"
#include "game/shell/Fades.h"
#include "std/QorRandom.h"
#include "platform/win/Clock.h"
#include "shell/LogicTestSupport.h"

using logictest::LogicTest;

namespace {

std::vector<tagRECT> s_copies;
void Record(const tagRECT& rect)
{
    s_copies.push_back(rect);
}

// How many pixels of the screen the copies cover, and how many they cover more than once.
void Coverage(int* covered, int* twice)
{
    std::vector<unsigned char> hits(1024 * 768, 0);
    *covered = *twice = 0;
    for (const tagRECT& r : s_copies) {
        for (int y = r.top; y < r.bottom; y++) {
            for (int x = r.left; x < r.right; x++) {
                unsigned char& h = hits[y * 1024 + x];
                *covered += h == 0;
                *twice += h == 1;
                h = h < 2 ? h + 1 : 2;
            }
        }
    }
}

class FadesTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        s_copies.clear();
        Fades_SetCopyTap(Record);
    }
    void TearDown() override
    {
        Fades_SetCopyTap(nullptr);
        LogicTest::TearDown();
    }
};

} // namespace

TEST_F(FadesTest, BandAndEdgeTransitionsCoverTheScreenInTheirSteps)
{
    struct Case {
        const char* name;
        void (*run)(DWORD);
        size_t copies;
        int uncovered; // the growing bands stop one short of row 0 or column 0
    } cases[] = {
        { "middle-out", Fades_DoMiddleOutTransition, 193, 1024 },
        { "into-middle", Fades_DoIntoMiddleTransition, 384, 0 },
        { "side-out", Fades_DoSideOutTransition, 257, 768 },
        { "side-in", Fades_DoSideInTransition, 512, 0 },
        // The frame's edges meet after 192 steps; the remaining steps copy nothing and only wait.
        { "all-in", Fades_DoAllInTransition, 192 * 4, 0 },
        { "all-out", Fades_DoAllOutTransition, 257, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_copies.clear();
        c.run(0);
        EXPECT_TRUE(s_copies.empty());
        DWORD before = GetTickCount();
        c.run(650);
        EXPECT_EQ(c.copies, s_copies.size());
        int covered, twice;
        Coverage(&covered, &twice);
        EXPECT_EQ(1024 * 768 - c.uncovered, covered);
        // 650 ms makes a step of 1 ms: the length is the steps' count, not the duration.
        EXPECT_GE(GetTickCount() - before, 192u);
        EXPECT_LT(GetTickCount() - before, 650u * 2);
    }
    // All-out's last rectangle reaches one pixel past the screen and is clipped to it.
    tagRECT last = s_copies.back();
    EXPECT_EQ(0, last.left);
    EXPECT_EQ(0, last.top);
    EXPECT_EQ(1024, last.right);
    EXPECT_EQ(768, last.bottom);
}

TEST_F(FadesTest, CheckerCopiesEveryCellOnceOverItsDuration)
{
    Qor_Randomize(7);
    Fades_DoCheckerTransition(40, 30, 0);
    EXPECT_TRUE(s_copies.empty());
    DWORD before = GetTickCount();
    Fades_DoCheckerTransition(40, 30, 650);
    ASSERT_EQ(625u, s_copies.size());
    int covered, twice;
    Coverage(&covered, &twice);
    EXPECT_EQ(1000 * 750, covered);
    EXPECT_EQ(0, twice);
    DWORD took = GetTickCount() - before;
    EXPECT_GE(took, 100u + 650u - 2);
    EXPECT_LE(took, 100u + 650u + 2);
    // Cells that do not fit the screen make no cells at all.
    s_copies.clear();
    Fades_DoCheckerTransition(2000, 30, 650);
    Fades_DoCheckerTransition(0, 30, 650);
    EXPECT_TRUE(s_copies.empty());
}

TEST_F(FadesTest, AStartedTransitionRevealsMoreEachFrameAndThenShowsWholeFrames)
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    ASSERT_NE(nullptr, pages);
    for (int kind = 1; kind <= 7; kind++) {
        SCOPED_TRACE(kind);
        Fades_StartTransition(kind, 5000);
        ASSERT_TRUE(Fades_IsTransitionRunning());
        host::ClockSleep(50);
        s_copies.clear();
        pages->FullSwap();
        int early, twice;
        Coverage(&early, &twice);
        host::ClockSleep(300);
        s_copies.clear();
        pages->FullSwap();
        int later;
        Coverage(&later, &twice);
        EXPECT_LT(early, later) << "each frame shows what was revealed by then";
        EXPECT_LT(later, 1024 * 768);
        // A stepped transition (as another screen starts) ends it.
        Fades_DoMiddleOutTransition(0);
        Fades_DoRandomTransition(0);
        EXPECT_FALSE(Fades_IsTransitionRunning());
        EXPECT_FALSE(pages->HasFrameShow());
    }
    Fades_StartTransition(6, 20);
    host::ClockSleep(60);
    s_copies.clear();
    pages->FullSwap();
    EXPECT_TRUE(s_copies.empty()) << "past its duration the frame is shown whole, as usual";
    EXPECT_FALSE(Fades_IsTransitionRunning());
    EXPECT_FALSE(pages->HasFrameShow());
}

TEST_F(FadesTest, AStartedTransitionKeepsThePaceOfItsSteppedTransition)
{
    // The title's 750 ms: steps of a millisecond, so the bands and edges take their steps' count and
    // only the checker the whole duration, after its lead.
    struct Case {
        int kind;
        DWORD length; // at 750 ms
        DWORD wholeBy; // when the picture shows whole, the transition still running
    } cases[] = {
        { 1, 256, 256 }, { 2, 513, 192 }, { 3, 256, 256 }, { 4, 256, 256 }, { 5, 192, 192 }, { 6, 192, 192 },
        { 7, 850, 850 },
    };
    CPageMgr* pages = g_Kez.GetPageMgr();
    ASSERT_NE(nullptr, pages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.length, Fades_TransitionLength(c.kind, 750));
        Fades_StartTransition(c.kind, 750);
        DWORD start = m_clock.Now();
        int before = 0;
        for (DWORD at : { c.wholeBy / 4, c.wholeBy / 2, c.wholeBy - 2 }) {
            m_clock.Set(start + at);
            s_copies.clear();
            pages->FullSwap();
            ASSERT_TRUE(Fades_IsTransitionRunning()) << "at " << at << " ms";
            int covered, twice;
            Coverage(&covered, &twice);
            EXPECT_LT(before, covered) << "at " << at << " ms";
            EXPECT_LT(covered, 1024 * 768) << "at " << at << " ms";
            before = covered;
        }
        m_clock.Set(start + c.length - 1);
        pages->FullSwap();
        EXPECT_TRUE(Fades_IsTransitionRunning());
        m_clock.Set(start + c.length);
        s_copies.clear();
        pages->FullSwap();
        EXPECT_FALSE(Fades_IsTransitionRunning());
        EXPECT_TRUE(s_copies.empty()) << "then the frame is shown whole, as usual";
    }
    // The checker shows two cells from its very first frame, as the stepped one copies them at once.
    Fades_StartTransition(7, 750);
    s_copies.clear();
    pages->FullSwap();
    EXPECT_EQ(2u, s_copies.size());
    Fades_StopTransition();
    EXPECT_EQ(750u, Fades_TransitionLength(7, 650));
    EXPECT_EQ(192u * 2, Fades_TransitionLength(6, 800));
    EXPECT_EQ(100u, Fades_TransitionLength(4, 100)) << "steps under a millisecond spread over the duration";
    EXPECT_EQ(0u, Fades_TransitionLength(3, 0));
}
