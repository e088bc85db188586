// Logic registry, delays and the state-restore rule.
#include <gtest/gtest.h>

#include "KezTestSupport.h"
#include "engine/Prog.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"

namespace {

// Logics are plain functions with no object of their own to count in, so the tally is a global.
// CountingLogic and ReactingLogic add to it, while OtherLogic leaves it alone.
int g_nCalls;
DWORD g_dwSetState; // the state a logic moves to when it sees the state it reacts to
// SetUp does not reset this or g_dwSetState, so a test using ReactingLogic sets the ones it relies
// on before the call.
DWORD g_dwReactTo;

int CountingLogic(CDynamic*)
{
    g_nCalls++;
    return 1;
}

int ReactingLogic(CDynamic* object)
{
    g_nCalls++;
    if (object->GetLogic()->GetState() == g_dwReactTo)
        object->GetLogic()->SetState(g_dwSetState);
    return 1;
}

int OtherLogic(CDynamic*)
{
    return 1;
}

class LogicTest : public ::testing::Test {
protected:
    void SetUp() override { g_nCalls = 0; }
};

TEST_F(LogicTest, RegistryAddsLooksUpAndReplaces)
{
    CObjectsOnlyKez kez;
    CLogicMgr* logics = kez.GetLogicMgr();
    // A null function is refused and takes no place in the registry, so the count stays 0 and the
    // first real logic still gets ID 0.
    EXPECT_EQ(nullptr, logics->AddLogic(nullptr, "Nothing", 0));
    EXPECT_EQ(0, logics->GetNumLogics());

    CLogic* first = logics->AddLogic(CountingLogic, "Count", 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->GetID());
    EXPECT_EQ(KEZTYPE_LOGIC, first->GetType());
    CLogic* second = logics->AddLogic(OtherLogic, "Other", 2);
    EXPECT_EQ(1u, second->GetID());
    EXPECT_EQ(2u, second->GetFlags());
    EXPECT_EQ(first, logics->GetLogic("Count"));
    EXPECT_EQ(nullptr, logics->GetLogic("count")) << "names match exactly";
    EXPECT_EQ(nullptr, logics->GetLogic("Missing"));

    // Binding a used name again replaces its logic instead of adding a third, so the count stays
    // 2. The pointer in first is not used after this.
    CLogic* again = logics->AddLogic(OtherLogic, "Count", 0);
    EXPECT_EQ(again, logics->GetLogic("Count"));
    EXPECT_EQ(2, logics->GetNumLogics());
}

TEST_F(LogicTest, LogicNameFollowsTheFunction)
{
    CObjectsOnlyKez kez;
    CLogicMgr* logics = kez.GetLogicMgr();
    logics->AddLogic(CountingLogic, "Alpha", 0);
    logics->AddLogic(CountingLogic, "Beta", 0);
    logics->AddLogic(OtherLogic, "Other", 0);

    CProg* prog = kez.GetDynamicMgr()->AddProg(1, 0, "Beta", 0);
    ASSERT_NE(nullptr, prog);
    CString name = logics->GetLogicName(prog->GetLogic());
    // Alpha and Beta share CountingLogic and the lookup goes by function, so either name is a
    // right answer even though the object was made with "Beta".
    EXPECT_TRUE(name == "Alpha" || name == "Beta") << (const char*)name;
    EXPECT_STREQ("Other", logics->GetLogicName(logics->GetLogic("Other")));

    // Built directly instead of through AddLogic, around a function that no name in this registry
    // stands for, so the lookup comes back empty.
    CLogic unregistered(&kez, 0, 0);
    unregistered.Init(ReactingLogic, 0);
    EXPECT_TRUE(logics->GetLogicName(&unregistered).IsEmpty());
}

// The length of ran sets how many frames a case lasts, and timeLeft is read with the same index,
// so both lists need the same length.
struct DelayCase {
    const char* what;
    DWORD engineFlags;
    DWORD timeDelay;
    DWORD frameDelay;
    DWORD frameMs;
    std::vector<int> ran; // per frame
    std::vector<DWORD> timeLeft; // the time delay after each frame
};

TEST_F(LogicTest, DelaysHoldTheCallBack)
{
    // Time runs out before frames are counted, and the frame that ends the time delay already uses
    // up one of them: with 50 ms and 2 frames, frames 1 and 2 are held and frame 3 runs. A time
    // delay alone lets the logic run in the very frame that ends it, as 250 does in its third step
    // (150, 50, 0). The capped case takes only 100 off 1000, leaving 900.
    const DelayCase cases[] = {
        { "250 ms at 100 ms a frame", 0, 250, 0, 100, { 0, 0, 1, 1 }, { 150, 50, 0, 0 } },
        { "50 ms then 2 frames", 0, 50, 2, 100, { 0, 0, 1, 1 }, { 0, 0, 0, 0 } },
        { "long frame capped by 0x1000", KEZFLAG_CAPDELAYSTEP, 1000, 0, 5000, { 0 }, { 900 } },
        { "long frame without the cap", 0, 1000, 0, 5000, { 1 }, { 0 } },
        { "frame delay alone skips n frames", 0, 0, 3, 20, { 0, 0, 0, 1 }, { 0, 0, 0, 0 } },
        { "step equal to the delay runs", 0, 100, 0, 100, { 1 }, { 0 } },
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.what);
        host::FakeClock clock(1000);
        CObjectsOnlyKez kez(c.engineFlags);
        kez.GetLogicMgr()->AddLogic(CountingLogic, "Count", 0);
        kez.UpdateObjects(1); // the first update sees the whole time since the clock's origin
        // Added after the settling update, so the clock's first 1000 ms cannot eat into the delays
        // set below.
        CProg* prog = kez.GetDynamicMgr()->AddProg(1, 0, "Count", 0);
        ASSERT_NE(nullptr, prog);
        prog->GetLogic()->SetTimeDelay(c.timeDelay);
        prog->GetLogic()->SetFrameDelay(c.frameDelay);
        // SetUp runs once for the whole test, not once per case, so the tally is cleared here.
        g_nCalls = 0;
        for (size_t i = 0; i < c.ran.size(); i++) {
            int before = g_nCalls;
            clock.Advance(c.frameMs);
            kez.UpdateObjects(1);
            // The frame time is reported in full even when the cap applies: 5000 here, although
            // the delay shrinks by only 100.
            EXPECT_EQ(c.frameMs, CKez::GetDeltaTime());
            EXPECT_EQ(c.ran[i], g_nCalls - before) << "frame " << i + 1;
            EXPECT_EQ(c.timeLeft[i], prog->GetLogic()->GetTimeDelay()) << "frame " << i + 1;
        }
    }
}

TEST_F(LogicTest, UpdateWithoutClockReusesTheLastFrameTime)
{
    host::FakeClock clock(0);
    CObjectsOnlyKez kez;
    kez.GetLogicMgr()->AddLogic(CountingLogic, "Count", 0);
    CProg* prog = kez.GetDynamicMgr()->AddProg(1, 0, "Count", 0);
    clock.Advance(40);
    kez.UpdateObjects(1);
    EXPECT_EQ(40u, CKez::GetDeltaTime());
    prog->GetLogic()->SetTimeDelay(100);
    clock.Advance(500);
    // With 0 the 500 ms just added to the clock are not seen. The earlier 40 ms step is used
    // again, so the delay goes from 100 to 60.
    kez.UpdateObjects(0);
    EXPECT_EQ(40u, CKez::GetDeltaTime());
    EXPECT_EQ(60u, prog->GetLogic()->GetTimeDelay());
    // The single call comes from the first update, before the delay was set; the second update was
    // held back.
    EXPECT_EQ(1, g_nCalls);
}

TEST_F(LogicTest, CallLogicStateRestoresAnUntouchedState)
{
    CObjectsOnlyKez kez;
    kez.GetLogicMgr()->AddLogic(ReactingLogic, "React", 0);
    CProg* prog = kez.GetDynamicMgr()->AddProg(1, 0, "React", 0);
    prog->GetLogic()->SetState(5);

    g_dwReactTo = 81;
    g_dwSetState = 15;
    // The logic runs with state 81 and moves itself to 15. Since the state is no longer the one
    // passed in, the 5 from before the call is not put back.
    EXPECT_EQ(1, prog->CallLogicState(81));
    EXPECT_EQ(15u, prog->GetLogic()->GetState()) << "the function moved on";

    g_dwReactTo = 999; // ignores 83
    // The function leaves 83 as it is, so the call counts as a passing one and 15 returns.
    EXPECT_EQ(1, prog->CallLogicState(83));
    EXPECT_EQ(15u, prog->GetLogic()->GetState()) << "the earlier state comes back";

    g_dwReactTo = 83;
    g_dwSetState = 7;
    prog->CallLogicState(83);
    EXPECT_EQ(7u, prog->GetLogic()->GetState());
    EXPECT_EQ(3, g_nCalls);
}

TEST_F(LogicTest, InitKeepsTheStateAndClearsTheDelays)
{
    CObjectsOnlyKez kez;
    CLogic logic(&kez, 4, 0);
    EXPECT_FALSE(logic.IsValid());
    EXPECT_EQ(0, logic.Init(nullptr, 0));
    // These values are set before the Init that succeeds, to show which of them it wipes and which
    // it keeps.
    logic.SetState(12);
    logic.SetTimeDelay(30);
    logic.SetFrameDelay(2);
    logic.m_nUser[4] = 9;
    logic.m_nUser[5] = 9;
    logic.m_pUser[1] = &logic;
    EXPECT_EQ(1, logic.Init(CountingLogic, 1));
    EXPECT_TRUE(logic.IsValid());
    EXPECT_EQ(12u, logic.GetState());
    EXPECT_EQ(0u, logic.GetTimeDelay());
    EXPECT_EQ(0u, logic.GetFrameDelay());
    EXPECT_EQ(0, logic.m_nUser[4]);
    EXPECT_EQ(9, logic.m_nUser[5]) << "only the first five words are the engine's to clear";
    EXPECT_EQ(nullptr, logic.m_pUser[1]);
    logic.Term();
    EXPECT_FALSE(logic.IsValid());
}

} // namespace
